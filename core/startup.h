// The start-up order: machine, settings, serial port, screen, controller; then the
// main loop.
#pragma once

#include <cstdint>

struct ProgramState {
  uint8_t startupVideoMode = 3;  // the text mode found at start, given back at the end
};
extern ProgramState program;

void DetectVideoSegment();
void ShowBanner();
// The start-up sequence from the cleared screen to the controller in host mode.
void StartUp();
// Wakes the controller until it signs on, sends the configured command lines and the
// clock, and puts it into host mode. Again (a wake-up after the start's): the first
// wake-up already takes a controller left in host mode out of it (every later one
// does), and the command lines are those read at the start.
void BringControllerUp(bool again);
// The entry point: start-up, then the main loop; ends only through the program end.
int TelvaraMain();
