// The flow control the serial port is opened with.
#pragma once

// 'H' (RTS and CTS, as the PK-232 asks for in host mode) on a cable with its handshake
// lines; 'K' (none) on a three-wire cable, as the machine's setup says.
char PortFlow();
