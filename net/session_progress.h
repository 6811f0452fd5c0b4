// What a joined connection takes: the bytes that left the host for it
// (written to its socket, less what the socket still holds unacknowledged),
// counted over the last seconds, with the times the host's rules about
// takers ask for (net/session_bounds.cpp). A plain record of numbers, kept
// by the session thread.
#pragma once

#include <cstdint>
#include <deque>

namespace qvl_session {

// How far back what a connection took is known: the longest window a rule
// looks at (kTakeWindowMs) and one sample more.
constexpr int kTakeWindowMs = 15000;

class Progress {
 public:
  // The connection came: nothing written, nothing taken.
  void start(double now);
  // Bytes went into the socket.
  void wrote(int bytes) { written_ += bytes; }
  // Whether the socket may still hold bytes the peer has not taken.
  bool outstanding() const { return written_ > taken_; }
  // Brings the count up to date: the socket holds socket_held bytes the
  // peer has not taken, and the host's queue for it is empty or not.
  void update(double now, int64_t socket_held, bool queue_empty);
  // A packet was queued for the connection.
  void queued(double now) { queued_at_ = now; }
  // A sender with something to send was held back in this pass for what
  // waits for this connection.
  void held_a_sender(double now);

  int64_t taken() const { return taken_; }
  // What it took from about time t until now (counted from the last sample
  // at or before t, so up to a second more).
  int64_t taken_since(double t) const;
  // Since when something has waited for it without a break (its queue or
  // its socket held something); -1 while nothing waits.
  double waiting_since() const { return waiting_since_; }
  // When nothing last waited for it: it had taken everything it was sent.
  double caught_up_at() const { return caught_up_at_; }
  // When the host last queued a packet for it; -1 for never.
  double queued_at() const { return queued_at_; }
  // Since when it has held senders back, with no gap of more than a
  // second; -1 while it does not.
  double holding_since() const { return holding_since_; }

 private:
  struct Sample {
    double at;
    int64_t taken;
  };
  int64_t written_ = 0;
  int64_t taken_ = 0;
  double waiting_since_ = -1;
  double caught_up_at_ = 0;
  double queued_at_ = -1;
  double holding_since_ = -1;
  double held_at_ = -1;
  std::deque<Sample> samples_;  // about one a second, oldest first
};

}  // namespace qvl_session
