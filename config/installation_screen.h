// The installation screen: every setting on one screen, changed one at a time by its
// item letter "a" to "y"; the colour editor and the save are items too. The serial port
// is closed while a choice is awaited and opened again after each one, so that a
// changed port or line takes effect at once.
#pragma once

struct InstallationState {
  bool coloursChanged = false;  // the colour editor was used since the screen opened
};
extern InstallationState installation;
void ResetInstallation();

// The whole screen; returns when Esc is pressed with a present port (and, with none,
// asks whether to end the program).
void InstallationScreen();
// The value of one item at its place (the letter in either case); letters without a
// value do nothing.
void ShowInstallationValue(char letter);
// The screen for a controller that does not answer, and the terminal screen's frame
// drawn again when new colours cleared the panes.
void ConfigureSilentController();
// ALT-C in the main loop: the screen, only in standby.
void ConfigureKey();
