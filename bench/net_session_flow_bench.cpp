// The multiplayer session under steady traffic, hosted in the bench
// process on loopback: how many texts a second get through when four
// machines (the host's program and three joined machines) send to
// everybody as fast as they can, every copy arriving, beside the same
// texts over plain TCP between four endpoints that each write to the three
// others; and how long a direct text between two of the host's players
// takes while three machines send 60 texts of 1,000 B a second to
// everybody, with a joined machine that takes 32,000 B/s of them in the
// session and without it.
#include <benchmark/benchmark.h>
#include <poll.h>
#include <sys/socket.h>
#include <unistd.h>

#include <algorithm>
#include <atomic>
#include <chrono>
#include <memory>
#include <string>
#include <thread>
#include <vector>

#include "bench/loopback_tcp.h"
#include "bench/session_peer.h"
#include "net/net_session.h"
#include "net/session_commands.h"

namespace {

using Bytes = std::vector<uint8_t>;
using Clock = std::chrono::steady_clock;

constexpr int kSmallText = 100;

// Counts the whole packets of a stream of text packets.
struct PacketCounter {
  Bytes pending;
  long packets = 0;
  void feed(const uint8_t* data, size_t n) {
    pending.insert(pending.end(), data, data + n);
    size_t at = 0;
    while (pending.size() - at >= static_cast<size_t>(kPacketHeaderSize)) {
      const size_t length = pending[at + 1] | pending[at + 2] << 8;
      if (pending.size() - at < kPacketHeaderSize + length) break;
      at += kPacketHeaderSize + length;
      ++packets;
    }
    pending.erase(pending.begin(), pending.begin() + static_cast<std::ptrdiff_t>(at));
  }
};

// A joined machine with one player over a plain socket, and its id.
struct BenchMachine {
  uint16_t id = 0;  // before fd: the join sets it
  int fd;
  explicit BenchMachine(int port, int receive_buffer = 0)
      : fd(bench_join(port, 1, &id, receive_buffer)) {}
  ~BenchMachine() {
    if (fd >= 0) close(fd);
  }
  bool ok() const { return fd >= 0; }
};

Bytes texts_to_everybody(uint16_t from, int count, int size) {
  NetPacket text = qvl_net_packet(kPacketText, kPlayerIdAll, from);
  const std::string payload(static_cast<size_t>(size), 't');
  qvl_net_packet_set_payload(text, payload.data(), size);
  return bench_repeated(bench_wire_of(text), count);
}

// Four machines send `count` texts of 100 B each to everybody as fast as
// they can: the host's program in this thread through the session's
// calls, reading its player every loop, and three joined machines, each
// writing at once and reading on a thread of its own. The time from the
// start until every copy arrived; items are the copies.
void BM_SessionFourSendToEverybody(benchmark::State& state) {
  const int count = static_cast<int>(state.range(0));
  BenchHostedSession session;
  const int me = session.ok ? qvl_net_session_add_player(BasicString("host")) : 0;
  std::vector<std::unique_ptr<BenchMachine>> machines;
  for (int i = 0; i < 3 && me != 0; ++i) machines.push_back(std::make_unique<BenchMachine>(session.port));
  for (auto& m : machines)
    if (!m->ok()) session.ok = false;
  if (me == 0 || !session.ok) {
    state.SkipWithError("no session");
    return;
  }
  const BasicString text(std::string(kSmallText, 't').c_str());
  const long each = 3L * count;  // what every machine gets
  for (auto _ : state) {
    std::atomic<bool> lost{false};
    std::vector<std::thread> threads;
    const auto t0 = Clock::now();
    for (auto& m : machines) {
      BenchMachine* machine = m.get();
      threads.emplace_back([machine, count] {
        const Bytes all = texts_to_everybody(machine->id, count, kSmallText);
        bench_send_all(machine->fd, all.data(), all.size());
      });
      threads.emplace_back([machine, each, &lost, t0] {
        PacketCounter got;
        std::vector<uint8_t> piece(64 << 10);
        while (got.packets < each && Clock::now() - t0 < std::chrono::seconds(60)) {
          pollfd p{machine->fd, POLLIN, 0};
          if (poll(&p, 1, 100) != 1) continue;
          const ssize_t n = recv(machine->fd, piece.data(), piece.size(), 0);
          if (n <= 0) break;
          got.feed(piece.data(), static_cast<size_t>(n));
        }
        if (got.packets < each) lost = true;
      });
    }
    long sent = 0, got = 0;
    while ((sent < count || got < each) && Clock::now() - t0 < std::chrono::seconds(60)) {
      for (int k = 0; k < 64 && sent < count; ++k) sent += qvl_net_session_send_text(me, 0, text);
      while (qvl_net_session_next_message(me).length > 0) ++got;
    }
    for (auto& t : threads) t.join();
    state.SetIterationTime(std::chrono::duration<double>(Clock::now() - t0).count());
    if (lost || sent < count || got < each) {
      state.SkipWithError("texts lost or refused");
      break;
    }
  }
  state.SetItemsProcessed(state.iterations() * 4 * each);
}
BENCHMARK(BM_SessionFourSendToEverybody)
    ->Arg(20000)
    ->UseManualTime()
    ->Repetitions(3)
    ->ReportAggregatesOnly(true)
    ->Unit(benchmark::kMillisecond);

// The same texts over plain TCP: four endpoints, a connection between
// each two, each writing its texts to the three others and reading what
// they write. Items are the copies, as above.
void BM_PlainTcpFourSendToEverybody(benchmark::State& state) {
  const int count = static_cast<int>(state.range(0));
  // ends[a][b]: a's end of the connection between a and b.
  int ends[4][4];
  std::vector<std::unique_ptr<LoopbackTcp>> pairs;
  for (int a = 0; a < 4; ++a)
    for (int b = a + 1; b < 4; ++b) {
      pairs.push_back(std::make_unique<LoopbackTcp>(true));
      if (!pairs.back()->ok()) {
        state.SkipWithError("no loopback connection");
        return;
      }
      ends[a][b] = pairs.back()->client;
      ends[b][a] = pairs.back()->server;
    }
  const long each = 3L * count;
  for (auto _ : state) {
    std::atomic<bool> lost{false};
    std::vector<std::thread> threads;
    const auto t0 = Clock::now();
    for (int a = 0; a < 4; ++a) {
      threads.emplace_back([a, count, &ends] {
        const Bytes all = texts_to_everybody(static_cast<uint16_t>(101 + a), count, kSmallText);
        // A piece to each in turn, so that no reader waits for the others.
        constexpr size_t kPiece = 64 << 10;
        for (size_t at = 0; at < all.size(); at += kPiece)
          for (int b = 0; b < 4; ++b)
            if (b != a) bench_send_all(ends[a][b], all.data() + at, std::min(kPiece, all.size() - at));
      });
      threads.emplace_back([a, each, &ends, &lost, t0] {
        pollfd polled[3];
        PacketCounter got[3];
        int k = 0;
        for (int b = 0; b < 4; ++b)
          if (b != a) polled[k++] = pollfd{ends[a][b], POLLIN, 0};
        std::vector<uint8_t> piece(64 << 10);
        auto total = [&] { return got[0].packets + got[1].packets + got[2].packets; };
        while (total() < each && Clock::now() - t0 < std::chrono::seconds(60)) {
          if (poll(polled, 3, 100) <= 0) continue;
          for (int i = 0; i < 3; ++i) {
            if (!(polled[i].revents & POLLIN)) continue;
            const ssize_t n = recv(polled[i].fd, piece.data(), piece.size(), 0);
            if (n > 0) got[i].feed(piece.data(), static_cast<size_t>(n));
          }
        }
        if (total() < each) lost = true;
      });
    }
    for (auto& t : threads) t.join();
    state.SetIterationTime(std::chrono::duration<double>(Clock::now() - t0).count());
    if (lost) {
      state.SkipWithError("texts lost");
      break;
    }
  }
  state.SetItemsProcessed(state.iterations() * 4 * each);
}
BENCHMARK(BM_PlainTcpFourSendToEverybody)
    ->Arg(20000)
    ->UseManualTime()
    ->Repetitions(3)
    ->ReportAggregatesOnly(true)
    ->Unit(benchmark::kMillisecond);

// Traffic beside the measured texts: three joined machines each send 60
// texts of 1,000 B a second to everybody and read all they get, and, with
// slow, a fourth takes 32,000 B/s of what it is sent (16 KB of receive
// buffer, 3,200 B every 100 ms).
class Traffic {
 public:
  Traffic(int port, bool slow) {
    for (int i = 0; i < 3; ++i) senders_.push_back(std::make_unique<BenchMachine>(port));
    if (slow) slow_ = std::make_unique<BenchMachine>(port, 16 << 10);
    ok_ = !slow || slow_->ok();
    for (auto& m : senders_) ok_ &= m->ok();
    if (!ok_) return;
    for (auto& m : senders_) {
      BenchMachine* machine = m.get();
      threads_.emplace_back([this, machine] { send_paced(*machine); });
      threads_.emplace_back([this, machine] { read(*machine, 64 << 10, 0); });
    }
    if (slow_) threads_.emplace_back([this] { read(*slow_, 3200, 100); });
  }
  ~Traffic() {
    stop_ = true;
    for (auto& t : threads_) t.join();
  }
  bool ok() const { return ok_; }

 private:
  void send_paced(BenchMachine& m) {
    const Bytes three = texts_to_everybody(m.id, 3, 1000);
    for (auto next = Clock::now(); !stop_; next += std::chrono::milliseconds(50)) {
      if (!bench_send_all(m.fd, three.data(), three.size())) return;
      std::this_thread::sleep_until(next);
    }
  }
  // Takes piece bytes at a time, every every_ms (0: as they come).
  void read(BenchMachine& m, size_t piece, int every_ms) {
    std::vector<uint8_t> buffer(piece);
    while (!stop_) {
      const auto t0 = Clock::now();
      pollfd p{m.fd, POLLIN, 0};
      if (poll(&p, 1, 50) == 1 && recv(m.fd, buffer.data(), buffer.size(), MSG_DONTWAIT) == 0)
        return;
      if (every_ms > 0) std::this_thread::sleep_until(t0 + std::chrono::milliseconds(every_ms));
    }
  }

  std::vector<std::unique_ptr<BenchMachine>> senders_;
  std::unique_ptr<BenchMachine> slow_;
  std::vector<std::thread> threads_;
  std::atomic<bool> stop_{false};
  bool ok_ = false;
};

// One 64-byte text from a host player to another, until the other has it,
// beside the traffic; with the slow reader (1) and without it (0).
void BM_SessionDirectTextBesideTraffic(benchmark::State& state) {
  BenchHostedSession session;
  const int a = session.ok ? qvl_net_session_add_player(BasicString("a")) : 0;
  const int b = a != 0 ? qvl_net_session_add_player(BasicString("b")) : 0;
  Traffic traffic(session.port, state.range(0) != 0);
  if (b == 0 || !traffic.ok()) {
    state.SkipWithError("no session");
    return;
  }
  const BasicString text(std::string(64, 't').c_str());
  for (auto _ : state) {
    if (qvl_net_session_send_text(a, b, text) != 1) {
      state.SkipWithError("send failed");
      break;
    }
    // The texts to everybody reach b too: taken until the direct one.
    for (;;) {
      BasicString t = qvl_net_session_next_message(b);
      if (t.length == 64 && qvl_net_session_last_sender() == a) break;
    }
  }
  state.counters["left"] = qvl_net_session_next_left_player() != 0;  // 0: nobody was dropped
}
BENCHMARK(BM_SessionDirectTextBesideTraffic)
    ->Arg(0)
    ->Arg(1)
    ->MinTime(3)
    ->UseRealTime()
    ->Repetitions(3)
    ->ReportAggregatesOnly(true)
    ->Unit(benchmark::kMicrosecond);

}  // namespace
