// When the renderer draws. A screen asked to show without waiting for it is drawn once it
// has stayed the same for kQuietMs (the end of a burst, a typed echo), or with the first
// change seen kStreamingMs after the last frame while text keeps coming, and never twice
// within kRenderIntervalMs. Each frame costs the terminal its scroll region, cursor moves
// and colour changes besides the cells (about 80 bytes, a row's worth), and a quarter
// of the program's time in a stream goes to drawing, so text at the line rate is drawn
// a few lines at a time: a row drawn before its text is whole costs its blanks first
// (one byte a cell without background-colour erase) and then the text over them. While
// a line streams (in the line's hand-over steps, or in an adapter's chunks) its text is
// drawn at the kStreamingMs bound, by the look that brings it rather than by a wakeup
// of its own, or kStreamQuietMs after its text stopped coming (longer than a chunk's
// period and the pause a host-mode frame's head costs, so that a steady stream is drawn
// by its own looks); the look that finds the line quiet ends the stream, and its last
// text is drawn then, with no quiet time after it. Once the program takes a key, the
// first change a look finds is drawn at once, whatever streams: the operator sees the
// echo of a key as soon as the program has made it.
//
// The pace holds times and facts only: the renderer tells it what each look at the
// screen found and when it drew, and asks when the frame held back is due.
#pragma once

#include <cstdint>
#include <optional>

namespace platform {

inline constexpr uint64_t kRenderIntervalMs = 10;
inline constexpr uint64_t kQuietMs = 6;
inline constexpr uint64_t kStreamQuietMs = 50;
inline constexpr uint64_t kStreamingMs = 200;

// What a look at the screen found, against the terminal and the looks before.
enum class ScreenSeen {
  kShown,    // the terminal shows it, or shows the notice, which only a resize changes
  kWaiting,  // not shown, and as the last look that found it not shown saw it
  kChanged,  // not shown, and changed since that look
};

class RenderPace {
 public:
  // A render asked for without force, at nowMs: whether a line streams now, and what the
  // look at the screen found; none when nothing was written and the cursor stands still
  // since the last look, so that what that look found holds without comparing cells.
  void Look(uint64_t nowMs, bool streaming, std::optional<ScreenSeen> seen);
  // The program took a key: the renderer has looked at the screen just before, so that
  // what changes next is the key's doing.
  void Typed();
  // A frame was drawn at nowMs, or found to need nothing: the pace counts from it.
  void Rendered(uint64_t nowMs);
  // When the frame held back is due; none while nothing waits to be drawn.
  std::optional<uint64_t> DueMs() const;

 private:
  uint64_t lastRenderMs_ = 0;
  uint64_t changedMs_ = 0;    // when a look found the screen changed
  bool deferred_ = false;     // something changed that is not drawn yet
  bool streaming_ = false;    // a line streamed at the last look
  bool streamEnded_ = false;  // and was quiet at a later one
  bool typed_ = false;        // a key was taken since the frame that showed one
  std::optional<uint64_t> echoDueMs_;  // when what a key changed is due
};

}  // namespace platform
