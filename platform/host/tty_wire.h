// A UART's wire on a Linux tty: a USB-serial adapter, a built-in port or a
// pseudo-terminal. Opening takes the device for this program alone (flock, TIOCEXCL
// and a UUCP lock, as other serial programs expect) and keeps its termios as found;
// the line is raw, at the rate and framing the UART is programmed with. Closing, on
// every way out of the program, drains the output and puts the termios back. A device
// that hangs up (an adapter pulled out) is closed at once and the UART reads absent.
// A terminal in use (some process's controlling terminal, or this program's own) is
// never opened: it reads as absent, with a notice that says why.
// Received characters reach the UART at the line's own pace (line_pace.h); what the
// host delivered ahead of it waits here, and past kReceiveLimit in the kernel. RTS low
// holds the device off: nothing is read or handed over until it rises, so the kernel's
// buffer (and on a real line the controller, through CRTSCTS) holds what comes. A byte
// the device does not take at once (its buffer full, CTS low) waits in the transmitter
// and CTS reads low until it has gone; a pseudo-terminal, which has no modem lines,
// has no other CTS.
#pragma once

#include <termios.h>

#include <cstdint>
#include <deque>
#include <optional>
#include <string>
#include <utility>

#include "platform/host/line_pace.h"
#include "platform/host/uucp_lock.h"
#include "platform/pc/wire.h"

namespace platform {

// Makes t the raw mode of line (data bits, parity, stop bits; the rate aside), keeping
// the fields raw mode leaves alone; hardwareFlow sets CRTSCTS.
void ApplyFraming(termios& t, const LineSettings& line, bool hardwareFlow);

class TtyWire : public Wire {
 public:
  // label names the port in notices ("COM1"); path may be a symlink
  // (/dev/serial/by-id/...). hardwareFlow: the cable has RTS and CTS, and the kernel
  // holds output while CTS is low (CRTSCTS).
  TtyWire(std::string label, std::string path, std::string lockDir = kUucpLockDir,
          bool hardwareFlow = false);
  ~TtyWire() override;

  bool Open() override;
  void Close() override;
  bool IsOpen() const override { return fd_ >= 0; }
  void Send(uint8_t byte) override;
  void SetLine(const LineSettings& line) override;
  void SetModemLines(bool dtr, bool rts) override;
  ModemInputs ReadModemInputs() override;
  bool Receive(uint8_t& byte) override;
  uint32_t TakeLostBytes() override { return std::exchange(lost_, 0); }
  std::string Notice() const override { return notice_; }
  std::string Device() const override { return device_.empty() ? path_ : device_; }

  int PollFd() const override;
  std::optional<uint64_t> DueMs() const override;
  void Service(short revents) override;
  std::optional<uint64_t> CatchUpDueMs() const override;
  bool Streaming() const override { return rts_ && (streaming_ || Unreleased() > 0); }

 private:
  bool InUseAsTerminal();
  bool Refuse(int fd, int error);
  bool ApplyLine();
  void Hangup();
  bool WritePending(int waitMs);
  ModemInputs LineInputs();
  void Look(short revents);
  void EndWatchedRun();
  std::optional<uint64_t> NextChunkDueUs(uint64_t lastReadUs, size_t count, uint64_t nowUs) const;
  size_t ReadDevice(short revents);
  size_t Unreleased() const { return received_.size() - released_; }

  std::string label_, path_, lockDir_;
  std::string device_;  // the path resolved
  bool hardwareFlow_;
  int fd_ = -1;
  termios original_{};
  bool rts_ = false;
  std::optional<uint8_t> pending_;  // a byte the device has not taken yet
  uint32_t lost_ = 0;
  bool modemLines_ = false;  // the device answers TIOCMGET (a pseudo-terminal does not)
  ModemInputs lineInputs_;
  std::optional<uint64_t> lineInputsMs_;  // when they were read: at most once a ms
  LineSettings line_;
  UucpLock lock_;
  std::deque<uint8_t> received_;
  size_t released_ = 0;  // characters at the front of received_ that the line has brought
  LinePace pace_;
  // The last look found bytes: a stream is coming in, and the device is looked at again
  // a step later (at lookUs_) rather than watched, where each byte would wake the machine.
  bool streaming_ = false;
  // The bytes held came in one read after a quiet line, or as a chunk of a stream that
  // comes in chunks; the device is still watched.
  bool watchedRun_ = false;
  // A stream that comes in chunks (a USB adapter's latency timer): when its next chunk
  // is late, and the stream over.
  std::optional<uint64_t> chunkDueUs_;
  size_t chunkBytes_ = 0;  // what the last look read
  uint64_t lookUs_ = 0;
  uint64_t lookedUs_ = 0;  // the last look
  std::optional<uint64_t> lastReadUs_;  // the last read that found bytes
  std::string notice_;
};

}  // namespace platform
