// The pace as a state of times: nothing here reads a clock, so the tests hand it the
// times of a stream and of a burst and read when each frame falls due.
#include "platform/host/render_pace.h"

#include <algorithm>

namespace platform {

void RenderPace::Look(uint64_t nowMs, bool streaming, std::optional<ScreenSeen> seen) {
  if (streaming && !streaming_) streamEnded_ = false;
  if (streaming_ && !streaming) streamEnded_ = true;
  streaming_ = streaming;
  if (seen) {
    deferred_ = *seen != ScreenSeen::kShown;
    if (*seen == ScreenSeen::kChanged) changedMs_ = nowMs;
    if (*seen == ScreenSeen::kChanged && typed_ && !echoDueMs_) echoDueMs_ = nowMs;
  }
  // A stream's end matters only to a frame it holds back.
  if (!deferred_) streamEnded_ = false;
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
  if (streamEnded_) {
    due = changedMs_;
  } else if (streaming_) {
    due = changedMs_ >= bound ? changedMs_ : changedMs_ + kStreamQuietMs;
  } else {
    due = std::min(changedMs_ + kQuietMs, bound);
  }
  if (echoDueMs_) due = std::min(due, *echoDueMs_);
  return std::max(due, lastRenderMs_ + kRenderIntervalMs);
}

}  // namespace platform
