// The control channel: a FIFO that takes text lines ("garbage", "connect DL1ABC", ...).
// The sim holds a writer of its own open, so the channel never reads as ended when a
// writer such as `echo cut > FIFO` goes away.
#pragma once

#include <string>
#include <vector>

namespace pk232sim {

struct ControlFifo {
  int reader = -1;
  int writer = -1;
  std::string path;
  bool created = false;  // made here, so removed here
  std::string partial;   // a line still without its end
};

// Makes the FIFO unless one is there already.
bool OpenControlFifo(ControlFifo& fifo, const std::string& path, std::string& error);
// The complete lines that have arrived, without their line ends.
std::vector<std::string> ReadControlLines(ControlFifo& fifo);
void CloseControlFifo(ControlFifo& fifo);

}  // namespace pk232sim
