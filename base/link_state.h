// The controller's link as its status answers give it: the byte of each state is the
// one the program has always kept, so a state reads back as its letter.
#pragma once

enum class LinkState : char {
  kNone = 0,  // no status yet
  kStandby = 'S',
  kListen = 'L',
  kUnproto = 'U',  // unproto or FEC
  kCalling = 'C',
  kConnected = 'K',
};
