// The stand-in PK-232 as a state machine: bytes from the line go in with the time they
// arrived, bytes for the line come out when they are due. It keeps no clock of its own,
// so a test drives it with any time it likes and the sim's loop with the real one.
//
// Command mode: a line editor with echo, the sign-on, parameters, the clock, the maildrop
// check, "host on". Host mode: command frames answered in 'O' frames, data frames taken
// and acknowledged, the ARQ link with its simulated partner, listening and unproto/FEC.
// Faults, switched by control lines, change what goes out.
#pragma once

#include <cstdint>
#include <deque>
#include <limits>
#include <map>
#include <optional>
#include <random>
#include <string>
#include <string_view>

#include "sim/clock.h"
#include "sim/frames.h"
#include "sim/partner.h"
#include "sim/transcript.h"

namespace pk232sim {

inline constexpr int64_t kNever = std::numeric_limits<int64_t>::max();

struct Timing {
  int64_t restartMs = 300;     // "restart" until the sign-on; input meanwhile is lost
  int64_t connectMs = 3000;    // a call until the link stands
  int64_t incomingMs = 1000;   // phasing of a call made by the partner
  int64_t overMs = 600;        // a changeover in progress (status digit 2)
  int64_t lineMs = 700;        // between the partner's lines
  int64_t disconnectMs = 800;  // data 04h until the link is down
  int64_t trafficMs = 1500;    // status digit 4 after the operator's last data
  int64_t monitorMs = 6000;    // mean gap between monitored lines while listening
  int64_t garbageMs = 2500;    // mean gap between garbage bursts
};

struct SimConfig {
  Timing timing;
  bool ackData = true;           // answer each data frame with the '_' frame "XX" LF
  uint32_t seed = 1;             // garbage bytes and monitored lines
  int64_t clockSeconds = 0;      // the controller clock at time 0, until "DAY" sets it
  bool startInHostMode = false;  // as left by a program that was killed or lost power
};

struct Faults {
  bool silent = false;       // nothing goes out
  bool wrongSignon = false;  // a sign-on without the controller's name
  bool garbage = false;      // random bytes between frames now and then
  bool cutNext = false;      // the next frame loses its second half and its ETB
  int64_t pauseNextMs = 0;   // the next frame stops this long in its middle
  int burstBytes = 0;        // text bytes to send in one go once in host mode
  size_t noiseBytes = 0;     // line noise still to come, at about the line rate
};

enum class LinkPhase {
  None,           // no ARQ link: standby, listen, unproto or FEC
  Calling,        // our call, phasing
  Incoming,       // the partner's call, phasing
  OwnTurn,        // linked, we are the sending side
  OverToPartner,  // our changeover in progress
  PartnerTurn,    // linked, the partner is sending its lines
  OverToUs,       // the partner's changeover (or our break-in) in progress
  Disconnecting,
};

class Controller {
 public:
  Controller(SimConfig config, Transcript& transcript);

  void Receive(int64_t now, std::string_view bytes);
  // A control line: a fault, "normal", "connect CALL" or "disconnect". False when the
  // line means nothing; it is then ignored.
  bool Control(int64_t now, std::string_view line);
  // Runs what is due by now and returns the bytes due on the line.
  std::string Take(int64_t now);
  // The time of the next thing to do (kNever when nothing is scheduled).
  int64_t NextDue() const;

 private:
  struct Chunk {
    int64_t due;
    std::string bytes;
  };

  // controller.cpp: output, faults, timers.
  void SendFrame(int64_t now, char control, std::string_view body);
  void SendText(int64_t now, std::string_view text);
  void FlushEcho(int64_t now);
  void Advance(int64_t now);
  std::string Noise(size_t count);
  void GarbageTimer(int64_t now);
  void NoiseTimer(int64_t now);
  void BurstTimer(int64_t now);
  void ScheduleGarbage(int64_t now);
  int64_t AfterAbout(int64_t now, int64_t gap);
  bool FaultLine(int64_t now, std::string_view word, std::string_view arg);

  // command_mode.cpp
  void ResetParameters();
  void CommandByte(int64_t now, char b);
  void CommandLine(int64_t now, std::string_view line);
  std::string CommandAnswer(int64_t now, std::string_view word, std::string_view arg);
  std::string MaildropAnswer(int64_t now, std::string_view word, std::string_view arg);
  std::string ParameterAnswer(std::string_view name, std::string_view arg);
  std::string DayAnswer(int64_t now, std::string_view arg);
  void Restart(int64_t now);
  void SignOn(int64_t now);
  void EnterHostMode(int64_t now);
  std::string OwnCall() const;

  // host_mode.cpp
  void HostByte(int64_t now, char b);
  void HostFrame(int64_t now, const Frame& frame);
  void HostCommand(int64_t now, std::string_view body);
  void HostData(int64_t now, const Frame& frame);
  void UnprotoData(int64_t now, std::string_view body);
  void SetMode(int64_t now, std::string_view mode);
  void LeaveHostMode(int64_t now);
  std::string StatusBody(int64_t now) const;
  char ArqDigit(int64_t now) const;
  bool Amtor() const;
  bool Listening() const;
  bool Unproto() const;

  // link.cpp
  void StartCall(int64_t now, std::string_view mode, std::string_view call);
  void IncomingCall(int64_t now, std::string_view call);
  void LinkTimer(int64_t now);
  void LinkData(int64_t now, char b);
  void Changeover(int64_t now);
  void BreakIn(int64_t now);
  void StartPartnerTurn(int64_t now);
  void BeginDisconnect(int64_t now);
  void EndLink(int64_t now, bool announce);
  void MonitorTimer(int64_t now);
  bool Linked() const;

  SimConfig config_;
  Transcript& transcript_;
  std::mt19937 random_;
  std::deque<Chunk> output_;
  Faults faults_;

  // Command mode.
  std::map<std::string, std::string> parameters_;
  ControllerClock clock_;
  std::string line_;
  std::string echo_;  // echo of the bytes of one Receive call, sent as one piece
  bool maildrop_ = false;
  int64_t signOnDue_ = kNever;

  // Host mode.
  bool hostMode_ = false;
  FrameParser parser_;
  std::string mode_ = "Pt";
  bool maildropOn_ = false;

  // The link.
  LinkPhase phase_ = LinkPhase::None;
  int64_t linkDue_ = kNever;
  bool sending_ = false;
  int64_t lastDataMs_ = -1;
  bool heldPlus_ = false;  // a '+' that may begin the over signal "+?"
  std::optional<Partner> partner_;
  std::deque<std::string> partnerLines_;

  int64_t monitorDue_ = kNever;
  int64_t garbageDue_ = kNever;
  int64_t burstDue_ = kNever;
  int64_t noiseDue_ = kNever;
};

}  // namespace pk232sim
