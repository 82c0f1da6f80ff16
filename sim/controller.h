// The stand-in PK-232 as a state machine: bytes from the line go in with the time they
// arrived, bytes for the line come out when they are due. It keeps no clock of its own,
// so a test drives it with any time it likes and the sim's loop with the real one.
//
// Command mode: a line editor with echo, the sign-on, parameters, the clock, the maildrop
// check, converse mode, XON/XOFF, "host on". The line format (AWLEN, PARITY) changes at a
// restart. Host mode: every command frame answered in an 'O' frame with an error byte,
// the other blocks sent unasked or only when polled (HPOLL), data frames taken into a
// transmit buffer that the air drains at the mode's rate and acknowledged when taken,
// the ARQ link with its simulated partner or with a linked stand-in, listening and
// unproto/FEC.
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

#include "sim/air_event.h"
#include "sim/clock.h"
#include "sim/frames.h"
#include "sim/host_errors.h"
#include "sim/line_format.h"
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
  int64_t answerMs = 0;        // a host command until its answer
};

struct SimConfig {
  Timing timing;
  bool ackData = true;           // answer each data frame with the '_' frame "XX" LF
  uint32_t seed = 1;             // garbage bytes and monitored lines
  int64_t clockSeconds = 0;      // the controller clock at time 0, until "DAY" sets it
  bool startInHostMode = false;  // as left by a program that was killed or lost power
  bool factorySettings = false;  // a new unit: AWLEN 7, even parity (else 8 bits, none)
  bool startConverse = false;    // left in converse mode: what comes goes on the air
  bool startXoff = false;        // held by an XOFF: silent until XON
  int airRate = 0;               // characters a second on the air; 0: the mode's own
  size_t bufferBytes = 4096;     // transmit buffer; full, the computer is held off
  size_t ackThreshold = 512;     // data acknowledgements wait while the backlog is above
  bool peerChannel = false;      // calls and the air go to linked stand-ins, not the partner
  int blockErrorPercent = 0;     // chance that a block sent in a link must be repeated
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
  // Bytes the controller takes from the line now: 0 while its transmit buffer is full
  // and it holds the computer off.
  size_t InputRoom() const;
  // Everything put on the air so far, in order.
  const std::string& OnTheAir() const { return aired_; }

  // The channel to linked stand-ins: what this one has put on it since the last call,
  // what it hears there, and a station that left it (its MYCALL).
  std::deque<AirEvent> TakeTransmitted();
  void Hear(int64_t now, const AirEvent& event);
  void PeerGone(int64_t now, std::string_view station);

 private:
  struct Chunk {
    int64_t due;
    std::string bytes;
  };

  // controller.cpp: output, faults, timers.
  void SendFrame(int64_t now, char control, std::string_view body, int64_t delay = 0);
  void SendText(int64_t now, std::string_view text);
  void Queue(int64_t due, std::string_view bytes);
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
  bool FlowByte(char b);
  void CommandByte(int64_t now, char b);
  void ConverseByte(int64_t now, char b);
  void CommandLine(int64_t now, std::string_view line);
  std::string CommandAnswer(int64_t now, std::string_view word, std::string_view arg);
  std::string MaildropAnswer(int64_t now, std::string_view word, std::string_view arg);
  std::string ParameterAnswer(std::string_view name, std::string_view arg);
  std::string DayAnswer(int64_t now, std::string_view arg);
  void Restart(int64_t now);
  LineFormat StoredFormat() const;
  void RestartDone(int64_t now);
  void SignOn(int64_t now);
  void EnterHostMode(int64_t now);
  std::string OwnCall() const;

  // host_mode.cpp
  void HostByte(int64_t now, char b);
  void HostFrame(int64_t now, const Frame& frame);
  void HostCommand(int64_t now, std::string_view body);
  HostError Refusal(std::string_view name, std::string_view arg) const;
  void HostAction(int64_t now, std::string_view name, std::string_view arg);
  std::string QueryAnswer(std::string_view name) const;
  void Answer(int64_t now, std::string_view body);
  void SendBlock(int64_t now, char control, std::string_view body);
  void Poll(int64_t now);
  void SetHpoll(int64_t now, bool on);
  void HostData(int64_t now, const Frame& frame);
  void SetMode(int64_t now, std::string_view mode);
  void LeaveHostMode(int64_t now);
  std::string StatusBody(int64_t now) const;
  char ArqDigit(int64_t now) const;
  bool Amtor() const;
  bool Listening() const;
  bool Unproto() const;

  // air.cpp
  void TakeForAir(int64_t now, std::string_view text);
  void AirTimer(int64_t now);
  void ScheduleAir(int64_t now);
  void AirByte(int64_t now, char b, std::string& aired);
  void PutOnAir(int64_t now, std::string_view text);
  void ReleaseAcks(int64_t now);
  void DropBacklog(int64_t now);
  bool Airing() const;

  // peer_link.cpp
  void Transmit(AirKind kind, std::string arg = {}, std::string text = {});
  char Family() const;
  bool FromFarStation(const AirEvent& event) const;
  void HearCall(int64_t now, const AirEvent& event);
  void HearAccept(int64_t now, const AirEvent& event);
  void HearText(int64_t now, const AirEvent& event);
  void HearOver(int64_t now);
  void HearBreakIn(int64_t now);
  void HearEnd(int64_t now);
  void HearUnproto(int64_t now, const AirEvent& event);
  bool BlockFails();
  void RepeatBlock(int64_t now, int64_t cycleMs);
  void LinkLost(int64_t now);
  void LossTimer(int64_t now);
  int64_t CycleMs() const;

  // link.cpp
  void StartCall(int64_t now, std::string_view mode, std::string_view call);
  bool IncomingCall(int64_t now, std::string_view call);
  void LinkTimer(int64_t now);
  void LinkByte(int64_t now, char b, std::string& aired);
  bool ConnectedMessage() const;
  void Changeover(int64_t now);
  void BreakIn(int64_t now);
  void StartPartnerTurn(int64_t now);
  void BeginDisconnect(int64_t now);
  void EndLink(int64_t now, bool announce);
  void AbandonLink(int64_t now, bool announce);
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
  bool converse_ = false;
  bool heldByXoff_ = false;
  int64_t signOnDue_ = kNever;
  LineFormat format_;

  // Host mode.
  bool hostMode_ = false;
  bool hostModeLeft_ = false;  // command mode after host mode: a dumb terminal reads it
  FrameParser parser_;
  std::string mode_ = "Pt";
  bool maildropOn_ = false;
  std::deque<std::pair<char, std::string>> polled_;  // blocks waiting for a poll (HPOLL ON)

  // The transmit buffer and the air.
  std::string backlog_;
  std::string aired_;
  int64_t airDue_ = kNever;
  int64_t nextAirSlot_ = 0;
  int64_t lastAiredMs_ = -1;
  int acksOwed_ = 0;
  bool heldOff_ = false;  // the buffer is full and the computer held off

  // The link.
  LinkPhase phase_ = LinkPhase::None;
  int64_t linkDue_ = kNever;
  bool sending_ = false;
  bool heldPlus_ = false;  // a '+' that may begin the over signal "+?"
  std::optional<Partner> partner_;
  std::deque<std::string> partnerLines_;

  int64_t monitorDue_ = kNever;
  int64_t garbageDue_ = kNever;
  int64_t burstDue_ = kNever;
  int64_t noiseDue_ = kNever;
  int64_t fadeUntil_ = -1;   // the link fades: errors and repeat requests until then
  int64_t repeatUntil_ = -1; // a block being repeated
  int retries_ = 0;          // blocks repeated in a row

  // The channel to linked stand-ins.
  std::deque<AirEvent> transmitted_;
  std::string farStation_;    // MYCALL of the stand-in at the other end of the link
  bool farAnswered_ = false;  // our call was answered
  int64_t lastHeardMs_ = -1;
  int64_t lossDue_ = kNever;  // the far station went silent: the link drops then
  int64_t syncUntil_ = -1;   // listening: in step with a station just heard
};

}  // namespace pk232sim
