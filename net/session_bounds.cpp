// What the session thread may hold, whose reading it holds back, and whom
// it drops.
//
// A machine is dropped only for what it does itself. What a peer sends
// faster than its receivers take slows that peer down: the host holds up
// to kJoinedAmount for each joined connection, within kJoinedTotal for
// all of them, so a receiver that falls behind for a while catches up
// without slowing anybody. Past a connection's amount, every connection
// with packets in its queue is not read; past the total, every connection
// whose packets fill the queues above an equal share of it (less what one
// pass may add), and a pass queues no more than a budget past the total.
// Their sockets fill and TCP's flow control slows their senders; nobody is
// dropped for sending.
//
// What a receiver takes is what left the host for it: the bytes written
// to its socket less what the socket still holds (at most
// kSocketUnsentLimit of them unsent), never how long a packet waited. A
// receiver is dropped only when it does not keep up: when it has held
// senders back for kLaggardHoldMs in a row while the other machines the
// host sent to took, at the median, kLaggardRatio times what it took and
// at least kTakeBytes (or took all they were sent); or when it took less
// than kTakeBytes in the last kTakeWindowMs while something waited for it
// all that time. Once it is gone, what held its senders back is gone with
// it. A dropped connection is reset, so the machine learns at once.
//
// The texts for this machine's players: a player its program read within
// kPlayerUnreadMs (not counting the time the program waited inside the
// session's calls) gets every text, bounded only by what the machine may
// hold for itself, kSessionMemoryLimit: past that, a joined machine reads
// no more of its host, and the host no more of the joined machines, until
// the program has read some. A player not read for that long keeps its
// newest texts up to its bound, and nothing else happens; past the
// machine's bound such players lose their oldest texts first.
//
// Besides, a connection that has had no player for kPlayerlessLimitMs, or
// that holds part of a packet kUnfinishedLimitMs without a packet coming
// whole, is closed, once nothing more waits in its socket.
#include <malloc.h>

#include <algorithm>
#include <cstring>

#include "net/session_thread.h"
#include "net/sockets.h"

namespace qvl_session {

namespace {

// Bytes held that must have gone since the last look before the
// allocator is asked to give its free memory back.
constexpr int64_t kGiveBackBytes = 1 << 20;
// Addresses remembered at most; past it those without a connection are
// forgotten (their budgets start again).
constexpr size_t kAddressesKept = 1024;

}  // namespace

// --- Addresses ---------------------------------------------------------------------

bool AddressKey::operator<(const AddressKey& other) const {
  if (family != other.family) return family < other.family;
  return std::memcmp(bytes, other.bytes, sizeof bytes) < 0;
}

AddressKey AddressBook::key_of(const NetAddress& address) {
  AddressKey key;
  key.family = address.family;
  // An IPv6 host usually has a whole /64 network to take addresses from.
  std::memcpy(key.bytes, address.address, address.family == kNetFamilyIpv6 ? 8 : 4);
  return key;
}

bool AddressBook::may_connect(const AddressKey& key) const {
  auto it = states_.find(key);
  return it == states_.end() || it->second.connections < kConnectionsPerAddress;
}

void AddressBook::connected(const AddressKey& key, double now) {
  if (states_.size() >= kAddressesKept && !states_.count(key)) {
    for (auto it = states_.begin(); it != states_.end();)
      it = it->second.connections == 0 ? states_.erase(it) : std::next(it);
  }
  auto [it, added] = states_.try_emplace(key);
  if (added) it->second.counted_at = now;
  ++it->second.connections;
}

void AddressBook::disconnected(const AddressKey& key) {
  auto it = states_.find(key);
  if (it != states_.end() && it->second.connections > 0) --it->second.connections;
}

void AddressBook::refill(State& state, double now) const {
  const double earned = (now - state.counted_at) / 1000 * kIdsPerSecond;
  state.ids = std::min<double>(kIdBurst, state.ids + earned);
  state.counted_at = now;
}

bool AddressBook::take_id(const AddressKey& key, double now) {
  auto it = states_.find(key);
  if (it == states_.end()) return true;
  refill(it->second, now);
  if (it->second.ids < 1) return false;
  it->second.ids -= 1;
  return true;
}

// --- This machine's players -----------------------------------------------------------

bool SessionThread::read_within(const NetPlayer& p, double clock) const {
  return clock - p.read_at < kPlayerUnreadMs;
}

bool SessionThread::reads(const NetPlayer& p) const {
  return read_within(p, s_.program_clock(pass_.now));
}

// With the lock held: the players' texts, what waits for the host and, on
// the host, on its connection to itself.
int64_t SessionThread::own_memory_locked() const {
  int64_t total = s_.local_text_cost + client_.out.held();
  if (own_ >= 0) total += joined_[own_].out.held();
  return total;
}

// With the lock held: past the memory bound, the players not read lose
// their oldest texts, the one holding most first. What is held then.
int64_t SessionThread::trim_unread_locked(int64_t total, double clock) {
  while (total > kSessionMemoryLimit) {
    NetPlayer* most = nullptr;
    for (ChainNode<NetPlayer>* n = s_.local_players.head; n; n = n->next) {
      NetPlayer& p = n->payload;
      if (!read_within(p, clock) && !p.messages.empty() &&
          (!most || p.messages.cost() > most->messages.cost()))
        most = &p;
    }
    if (!most) return total;
    // Down to half its texts at a time, so the look over the players is
    // made a few times only.
    const int64_t keep = most->messages.cost() / 2;
    while (!most->messages.empty() && most->messages.cost() > keep) {
      const int64_t freed = most->messages.pop();
      s_.local_text_cost -= freed;
      total -= freed;
    }
  }
  return total;
}

// Before the look: the players not read keep their newest texts up to
// their bound, and past the machine's bound lose their oldest first.
// Whether the machine still holds all it may for itself.
bool SessionThread::bound_texts() {
  SessionLock hold(s_);
  const double clock = s_.program_clock(pass_.now);
  for (ChainNode<NetPlayer>* n = s_.local_players.head; n; n = n->next) {
    NetPlayer& p = n->payload;
    if (read_within(p, clock)) continue;
    while (p.messages.count() > kPlayerTextLimit || p.messages.cost() > kPlayerTextBytes)
      s_.local_text_cost -= p.messages.pop();
  }
  // Under the same lock the texts' cost cannot change between the count
  // and the trim, so the trim's remainder is what is held after.
  int64_t total = own_memory_locked();
  if (total > kSessionMemoryLimit) total = trim_unread_locked(total, clock);
  return total > kSessionMemoryLimit;
}

// --- Holding back -------------------------------------------------------------------

namespace {

bool contains(const std::vector<uint32_t>& sources, uint32_t source) {
  return std::find(sources.begin(), sources.end(), source) != sources.end();
}

}  // namespace

// Decides, before the look, which connections this pass reads.
void SessionThread::choose_reads(bool memory_full) {
  // A joined machine at its bound holds back its reading of the host; the
  // host holds back every joined machine but its own connection.
  pass_.client_held = !hosting_ && memory_full;
  if (!hosting_) return;
  int64_t total = 0;
  bool past_amount = false;
  for (int i = 0; i < joined_count_; ++i) {
    const Connection& c = joined_[i];
    if (c.own || c.doomed()) continue;
    total += c.out.held();
    past_amount |= c.out.held() > kJoinedAmount;
  }
  // The connections with packets in a queue past its amount, and past the
  // total those whose packets fill the queues above an equal share; and
  // past it, the pass queues no more than the total and one budget.
  std::vector<uint32_t> held;
  const bool total_passed = total > kJoinedTotal;
  if (total_passed) pass_.budget = std::max<int64_t>(0, kJoinedTotal + kPassBudget - total);
  if (past_amount || total_passed) {
    SourceTally tally;
    for (int i = 0; i < joined_count_; ++i) {
      const Connection& c = joined_[i];
      if (c.own || c.doomed()) continue;
      const bool past = c.out.held() > kJoinedAmount;
      for (const auto& [source, bytes] : c.out.by_source()) {
        tally[source] += bytes;
        if (past && !contains(held, source)) held.push_back(source);
      }
    }
    if (total_passed) {
      // Less a pass's budget, which one pass may add: so no source ends a
      // pass above its share.
      const int64_t share = kJoinedTotal / static_cast<int64_t>(tally.size()) - kPassBudget;
      for (const auto& [source, bytes] : tally)
        if (bytes > share && !contains(held, source)) held.push_back(source);
    }
  }
  for (int i = 0; i < joined_count_; ++i)
    pass_.held[i] = (memory_full && !joined_[i].own) || contains(held, joined_[i].source);
  if (!held.empty()) note_holds(held, total_passed);
}

// Whether a connection has something to send: bytes in its socket, or
// packets waiting in the thread for a pass's budget.
bool SessionThread::has_to_send(const Connection& c) const {
  return c.reading == Reading::waiting || qvl_net_pending(c.slot) > 0;
}

// Each receiver past its amount (past the total: past an equal share of it
// among the receivers with something waiting) holds back the senders in
// its queue; it counts as holding them while one of them has something to
// send.
void SessionThread::note_holds(const std::vector<uint32_t>& held, bool total_passed) {
  std::vector<uint32_t> waiting;  // held back with something to send
  for (int j = 0; j < joined_count_; ++j)
    if (contains(held, joined_[j].source) && has_to_send(joined_[j]))
      waiting.push_back(joined_[j].source);
  if (waiting.empty()) return;
  int64_t limit = kJoinedAmount;
  if (total_passed) {
    int receivers = 0;
    for (int i = 0; i < joined_count_; ++i)
      receivers += !joined_[i].own && !joined_[i].doomed() && !joined_[i].out.empty();
    limit = std::min<int64_t>(limit, kJoinedTotal / std::max(receivers, 1));
  }
  for (int i = 0; i < joined_count_; ++i) {
    Connection& c = joined_[i];
    if (c.own || c.doomed() || c.out.held() <= limit) continue;
    for (uint32_t source : waiting) {
      if (c.out.by_source().count(source)) {
        c.progress.held_a_sender(pass_.now);
        break;
      }
    }
  }
}

// --- The bounds ----------------------------------------------------------------------

int64_t SessionThread::queues_held() const {
  int64_t total = client_.out.held();
  for (int i = 0; i < joined_count_; ++i)
    if (!joined_[i].doomed()) total += joined_[i].out.held();
  return total;
}

int64_t SessionThread::held_total() {
  const int64_t total = queues_held();
  SessionLock hold(s_);
  return total + s_.local_text_cost;
}

void SessionThread::note_held() {
  const int64_t total = held_total();
  if (total > held_high_) held_high_ = total;
  SessionLock hold(s_);
  if (total > s_.held_peak) s_.held_peak = total;
}

// The queues give their blocks back as they drain, and a dropped
// connection all of it, but the allocator keeps freed memory for itself:
// once several MiB went, at most once a second, it is asked to hand its
// free pages back to the system.
void SessionThread::give_back() {
  const int64_t total = held_total();
  if (held_high_ - total < kGiveBackBytes || pass_.now - released_at_ < 1000) return;
  malloc_trim(0);
  released_at_ = pass_.now;
  held_high_ = total;
}

// Whether the joined connection at index has held senders back long
// enough while the others took at least twice as much: it does not keep
// up. The others are the machines the host sent something to in that
// time; one that took everything it was sent at some time then counts as
// taking as much as it could be given.
bool SessionThread::lags(int index) const {
  const Progress& p = joined_[index].progress;
  const double from = pass_.now - kLaggardHoldMs;
  if (p.holding_since() < 0 || p.holding_since() > from) return false;
  const int64_t took = p.taken_since(from);
  int others = 0;
  int faster = 0;
  for (int j = 0; j < joined_count_; ++j) {
    const Connection& other = joined_[j];
    if (j == index || other.own || other.doomed() || other.progress.queued_at() < from) continue;
    ++others;
    const int64_t other_took = other.progress.taken_since(from);
    if (other_took >= kTakeBytes &&
        (other_took >= kLaggardRatio * took || other.progress.caught_up_at() >= from))
      ++faster;
  }
  // The median (the lower of the middle two) took at least that much.
  return others > 0 && faster >= others / 2 + 1;
}

bool SessionThread::check_bounds() {
  int players[kMaxJoined];
  {
    SessionLock hold(s_);
    for (int i = 0; i < joined_count_; ++i) players[i] = s_.remote_players.players_of(joined_[i].slot);
  }
  const double now = pass_.now;
  for (int i = 0; i < joined_count_; ++i) {
    Connection& c = joined_[i];
    if (c.own || c.doomed()) continue;
    // What left the host for it: what the socket no longer holds.
    int64_t socket_held = 0;
    if (c.progress.outstanding()) socket_held = std::max(qvl_net_unsent(c.slot), 0);
    c.progress.update(now, socket_held, c.out.empty());
  }
  bool any = false;
  for (int i = 0; i < joined_count_; ++i) {
    Connection& c = joined_[i];
    if (c.own || c.doomed()) continue;
    if (players[i] > 0) c.playerless_since = now;
    // Being without a player, or holding part of a packet, is the peer's
    // fault only while nothing more waits in its socket: the host may not
    // have come to its announcement or the rest of the packet yet.
    const bool playerless = now - c.playerless_since >= kPlayerlessLimitMs;
    const bool unfinished = c.unfinished_since >= 0 && now - c.unfinished_since >= kUnfinishedLimitMs;
    const bool idle = (playerless || unfinished) && qvl_net_pending(c.slot) == 0;
    const double waiting = c.progress.waiting_since();
    const bool stalled = waiting >= 0 && now - waiting >= kTakeWindowMs &&
                         c.progress.taken_since(now - kTakeWindowMs) < kTakeBytes;
    if (idle || stalled || lags(i)) {
      c.doom();
      any = true;
    }
  }
  return any;
}

}  // namespace qvl_session
