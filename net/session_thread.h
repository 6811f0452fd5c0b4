// The session thread's own state, shared by its two files:
// session_thread.cpp (the passes: reading, handling, writing, accepting)
// and session_bounds.cpp (what it may hold, whose reading it holds back
// and whom it drops).
#pragma once

#include <cstdint>
#include <map>
#include <vector>

#include "net/net_session.h"
#include "net/session_dispatch.h"
#include "net/session_progress.h"

namespace qvl_session {

constexpr int kMaxJoined = 128;
// Bytes a pass queues for the joined connections before it reads no more
// and a text to everybody waits for the next pass. Past kJoinedTotal a
// pass queues only what is left of the total and one budget.
constexpr int kPassBudget = 1 << 20;
// What the host holds for one joined connection (its queue, counted with
// kPacketCost a packet): past it, every connection with packets in that
// queue is not read until the machine has taken some, so what a peer
// sends faster than its receivers take slows that peer down, through
// TCP's own flow control, and drops nobody.
constexpr int64_t kJoinedAmount = 16 << 20;
// What the host holds for all joined connections together: past it, each
// connection whose packets fill the queues above an equal share of it
// (among the connections with packets in them), less what one pass may
// add, is not read either.
constexpr int64_t kJoinedTotal = 128 << 20;
// No queue but the host's own ever holds more than this, whatever one
// pass brings: the bounds are looked at before the reads, so a queue at
// its amount when a pass begins can take that pass's budget and a packet.
constexpr int64_t kQueueHardLimit = kJoinedAmount + kPassBudget + 2 * kPacketMaxWire;
// The bytes that may wait unsent in a joined connection's socket: the rest
// waits in the host's queue, where it is counted, and what the machine
// took is told by what left the socket.
constexpr int kSocketUnsentLimit = 64 << 10;
// A joined connection that has held senders back this long in a row while
// the other machines the host sent to meanwhile took, at the median, at
// least kLaggardRatio times what it took (and kTakeBytes) does not keep up,
// and is dropped. A machine that took everything it was sent at some time
// in that window took all it could be given: it counts as taking that
// much, once it took kTakeBytes.
constexpr int kLaggardHoldMs = 10000;
constexpr int kLaggardRatio = 2;
// A joined connection that took less than this in the last kTakeWindowMs,
// while something waited for it all that time, is dropped.
constexpr int64_t kTakeBytes = 16 << 10;
// A joined connection that has had no player for this long (from when it
// came, or since its last player left), or that has held the start of a
// packet this long without a packet coming whole, is closed once nothing
// more waits in its socket (what the host has not read yet is no fault of
// the peer's), so that it cannot hold a place.
constexpr int kPlayerlessLimitMs = 5000;
constexpr int kUnfinishedLimitMs = 5000;
// The joined connections one address may hold at once (the host's own is
// not counted); an IPv6 address counts by its /64 network.
constexpr int kConnectionsPerAddress = 16;
// The new ids one address may take: this many at once, then this many a
// second (the host's own connection takes as many as it likes).
constexpr int kIdBurst = 512;
constexpr int kIdsPerSecond = 8;

// Sources: what the thread holds is answerable to the connection whose
// packet made it. 0 is this machine's program (its sends, announcements),
// 1 the client connection (the host's word); joined connections get 2, 3,
// ... in the order they come, never twice.
constexpr uint32_t kProgramSource = 0;
constexpr uint32_t kClientSource = 1;

struct AddressKey {
  int32_t family = 0;
  uint8_t bytes[16] = {};
  bool operator<(const AddressKey& other) const;
};

// What the host keeps per address: its connections and its budget of new
// ids.
class AddressBook {
 public:
  static AddressKey key_of(const NetAddress& address);
  bool may_connect(const AddressKey& key) const;
  void connected(const AddressKey& key, double now);
  void disconnected(const AddressKey& key);
  // Takes one new id from the address's budget; false when it is spent.
  bool take_id(const AddressKey& key, double now);

 private:
  struct State {
    int connections = 0;
    double ids = kIdBurst;  // new ids it may take now
    double counted_at = 0;  // when ids was last brought up to date
  };
  void refill(State& state, double now) const;
  std::map<AddressKey, State> states_;
};

// Where a connection's reading stands between passes.
enum class Reading : uint8_t {
  open,     // read as a pass reaches it
  waiting,  // packets wait in `in`, or a text to everybody in `fan`, for
            // the next pass's budget
  doomed,   // dropped at the end of the pass (closed, broken, stalled,
            // without a player, or not keeping up); it gets nothing more
};

struct Connection {
  int slot = -1;
  uint32_t source = 0;
  // On the host: the accepted end of its own client connection.
  bool own = false;
  // Counted among its address's connections.
  bool counted = false;
  AddressKey address;
  PacketAssembler in;
  PacketQueue out;
  FanOut fan;
  Reading reading = Reading::open;
  // Since when the connection has had no player (when it came, or when
  // its last player left).
  double playerless_since = 0;
  // Since when part of a packet has waited in `in` with no packet coming
  // whole; -1 while none waits.
  double unfinished_since = -1;
  // What a joined connection took of what the host wrote to it.
  Progress progress;

  bool doomed() const { return reading == Reading::doomed; }
  void doom() { reading = Reading::doomed; }
};

// What one pass of the thread decides and finds, made new for each pass.
struct Pass {
  double now = 0;
  // Decided before the look: whose reading waits in this pass. A joined
  // machine holds back its reading of the host (client_held) while it
  // holds all it may for itself.
  bool client_held = false;
  bool held[kMaxJoined] = {};
  // What the look saw: readable (data, a close, a failure), room to write,
  // the host's connection reset or failed.
  bool woken = false;
  bool client_readable = false;
  bool client_writable = true;
  bool client_failed = false;
  bool server_readable = false;
  int looked_at = 0;  // the joined connections the look covered
  bool readable[kMaxJoined] = {};
  bool writable[kMaxJoined] = {};
  // What it did: the bytes it may queue for joined connections and those
  // it queued, the bytes written to the own connection and not yet read
  // back, and whether the machine's own memory reached its bound while it
  // read.
  int64_t budget = kPassBudget;
  int64_t queued = 0;
  int own_sent = 0;
  bool memory_full = false;
  bool active = false;
};

struct ReadResult {
  bool active = false;  // bytes came
  bool closed = false;  // the peer closed, or its stream broke
};

class SessionThread;

// The dispatch's view of the thread.
class ThreadSender : public SessionSender {
 public:
  explicit ThreadSender(SessionThread& thread) : thread_(thread) {}
  int send(int slot, const NetPacket& packet, uint32_t source) override;
  void to_host(const NetPacket& packet) override;
  int64_t budget() override;
  bool take_new_id(int slot) override;
  bool reads(const NetPlayer& player) override;

 private:
  SessionThread& thread_;
};

class SessionThread {
 public:
  explicit SessionThread(NetSession& s);
  void run();

  // For ThreadSender.
  int queue_for(int slot, const NetPacket& packet, uint32_t source);
  void queue_for_host(const NetPacket& packet) { client_.out.push(packet, kProgramSource); }
  int64_t budget() const { return pass_.budget - pass_.queued; }
  bool take_new_id(int slot);
  // With the lock held.
  bool reads(const NetPlayer& player) const;

 private:
  // session_thread.cpp
  void open_wake();
  bool pass();
  void take_outbox_and_announce();
  void look(int server, bool accept, int timeout_ms);
  ReadResult read(Connection& c, int max_reads, bool budgeted);
  bool handle_waiting(Connection& c, bool budgeted);
  bool accept_all(int server, bool accept);
  bool serve_joined(int server, bool accept);
  int write(Connection& c, bool& may_write);
  bool write_all();
  bool drain_own();
  void publish();
  void add_joined(int slot, bool own, const AddressKey& key);
  bool drop_doomed();
  void drop(int index);
  void doom(int slot);
  int index_of(int slot) const;
  void flush_client(int limit_ms);
  void end(bool flush);

  // session_bounds.cpp
  bool bound_texts();
  void choose_reads(bool memory_full);
  void note_holds(const std::vector<uint32_t>& held, bool total_passed);
  bool read_within(const NetPlayer& p, double clock) const;
  int64_t own_memory_locked() const;
  int64_t trim_unread_locked(int64_t total, double clock);
  bool check_bounds();
  bool lags(int index) const;
  bool has_to_send(const Connection& c) const;
  int64_t queues_held() const;  // without the texts, so without the lock
  int64_t held_total();
  void note_held();
  void give_back();

  NetSession& s_;
  ThreadSender sender_;
  Pass pass_;
  Connection client_;
  Connection joined_[kMaxJoined];
  int joined_count_ = 0;
  int16_t index_of_[kSocketSlots];  // a slot's place in joined_, -1 for none
  int own_ = -1;                    // the place of the host's own connection
  NetAddress client_local_ = net_none_address;
  AddressBook addresses_;
  int next_read_ = 0;  // where the reads of the joined connections start
  uint32_t next_source_ = kClientSource + 1;
  // When the host last took something of what waits for it on the client
  // connection (or its queue filled from empty).
  double client_moved_at_ = 0;
  bool idle_ = false;           // the last pass found nothing to do
  bool client_failed_ = false;  // a send to the host failed
  // The most the thread held since it last gave memory back to the
  // system, and when that was.
  int64_t held_high_ = 0;
  double released_at_ = 0;
  bool stop_asked_ = false;
  bool hosting_ = false;
  int wake_fd_ = -1;
  NetMessage message_;  // the packet being handled
  std::vector<int> broken_;
};

}  // namespace qvl_session
