// The start-up order: machine, settings, serial port, screen, controller; then the
// main loop.
#pragma once

void DetectVideoSegment();
void ShowBanner();
// The start-up sequence from the cleared screen to the controller in host mode.
void StartUp();
// The entry point: every subsystem at its start (ResetProgram), start-up, then the main
// loop; ends only through the program end.
int TelvaraMain();
