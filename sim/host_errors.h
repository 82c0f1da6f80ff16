// The error byte that ends a command's answer in host mode: the answer is the command's
// two-letter mnemonic and 00h when the command was taken, or the reason it was refused.
// The reasons are the command-mode error messages the operating manual lists, numbered
// as the host-mode error table numbers them.
#pragma once

namespace pk232sim {

enum class HostError : char {
  Taken = 0x00,
  Bad = 0x01,               // "?bad": an argument that cannot be read
  Callsign = 0x06,          // "?callsign": not a call sign (or SELCALL) the controller takes
  Unknown = 0x07,           // "?What?": no such command
  NotWhileConnected = 0x09, // "?not while connected": a call while a link stands or phases
};

}  // namespace pk232sim
