// The pace as a state of times: nothing here reads a clock, so the tests hand it the
// times of a stream and of a burst and read when each frame falls due.
#include "platform/host/render_pace.h"

#include <algorithm>

namespace platform {

void RenderPace::Look(uint64_t nowMs, bool streaming, std::optional<ScreenSeen> seen) {
  if (streaming && !streaming_) Began(nowMs);
  if (streaming_ && !streaming) {
    streamEnded_ = true;
    endMs_ = nowMs;
  }
  streaming_ = streaming;
  if (seen) {
    deferred_ = *seen != ScreenSeen::kShown;
    if (*seen == ScreenSeen::kChanged) changedMs_ = nowMs;
    if (*seen == ScreenSeen::kChanged && typed_ && !echoDueMs_) echoDueMs_ = nowMs;
  }
  // A stream's end matters only to a frame it holds back.
  if (!deferred_) streamEnded_ = false;
}

// A stream that begins soon after the last one's end is its next chunk: it takes up
// the stream again, and the time between their beginnings is the chunks' period.
void RenderPace::Began(uint64_t nowMs) {
  const bool chunk = endMs_ && nowMs <= *endMs_ + kChunkGapMs;
  periodMs_ = chunk ? std::optional<uint64_t>(nowMs - startMs_) : std::nullopt;
  startMs_ = nowMs;
  streamEnded_ = false;
}

void RenderPace::Typed() {
  typed_ = true;
  echoDueMs_.reset();
}

void RenderPace::Rendered(uint64_t nowMs) {
  lastRenderMs_ = nowMs;
  deferred_ = false;
  streamEnded_ = false;
  if (echoDueMs_) typed_ = false;
  echoDueMs_.reset();
}

std::optional<uint64_t> RenderPace::DueMs() const {
  if (!deferred_) return std::nullopt;
  const uint64_t bound = lastRenderMs_ + kStreamingMs;
  uint64_t due = 0;
  if (streamEnded_ && periodMs_) {
    // The next chunk's time and a little: a chunk that does not come ends the stream.
    due = std::max(changedMs_, std::min(startMs_ + *periodMs_ + kChunkLateMs, bound));
  } else if (streamEnded_) {
    due = changedMs_;
  } else if (streaming_ && periodMs_) {
    due = std::max(changedMs_, bound);
  } else if (streaming_) {
    // The bound is kept at the look that brings text, not by a wakeup of its own.
    due = changedMs_ >= bound ? changedMs_ : changedMs_ + kStreamQuietMs;
  } else {
    due = std::min(changedMs_ + kQuietMs, bound);
  }
  if (echoDueMs_) due = std::min(due, *echoDueMs_);
  return std::max(due, lastRenderMs_ + kRenderIntervalMs);
}

}  // namespace platform
