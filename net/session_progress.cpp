#include "net/session_progress.h"

namespace qvl_session {

namespace {

// A sample of what was taken is kept about this often.
constexpr double kSampleMs = 1000;
// A connection that held no sender back for this long no longer holds
// senders back "in a row": a hold that comes after starts again.
constexpr double kHoldGapMs = 1000;

}  // namespace

void Progress::start(double now) {
  caught_up_at_ = now;
  samples_.assign(1, Sample{now, 0});
}

void Progress::update(double now, int64_t socket_held, bool queue_empty) {
  taken_ = written_ - socket_held;
  if (queue_empty && socket_held == 0) {
    waiting_since_ = -1;
    caught_up_at_ = now;
  } else if (waiting_since_ < 0) {
    waiting_since_ = now;
  }
  if (now - samples_.back().at >= kSampleMs) samples_.push_back(Sample{now, taken_});
  // The oldest kept is the last one at least the window old.
  while (samples_.size() > 1 && samples_[1].at <= now - kTakeWindowMs) samples_.pop_front();
  if (holding_since_ >= 0 && now - held_at_ > kHoldGapMs) holding_since_ = -1;
}

void Progress::held_a_sender(double now) {
  if (holding_since_ < 0) holding_since_ = now;
  held_at_ = now;
}

int64_t Progress::taken_since(double t) const {
  int64_t before = samples_.front().taken;
  for (const Sample& s : samples_) {
    if (s.at > t) break;
    before = s.taken;
  }
  return taken_ - before;
}

}  // namespace qvl_session
