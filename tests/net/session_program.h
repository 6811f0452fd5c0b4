// A program on the session's public calls, in a process of its own, as a
// game written apart from the project would be: it hosts or joins, adds
// one player, and then runs a plan of sends and reads in a loop, telling
// the test what it saw. Texts name their sender, their number among the
// sender's taken texts and when they were sent, so a reader tells order,
// loss and delay.
#pragma once

#include <poll.h>

#include <chrono>
#include <cstdio>
#include <map>
#include <sstream>
#include <string>
#include <thread>
#include <vector>

#include "net/session_commands.h"
#include "tests/net/session_test_support.h"

namespace qvl_test {

inline int64_t steady_us() {
  return std::chrono::duration_cast<std::chrono::microseconds>(
             std::chrono::steady_clock::now().time_since_epoch())
      .count();
}

// A text of size bytes (at least its header): "sender#number@microseconds".
inline std::string stamped_text(int sender, int number, int size) {
  char head[64];
  std::snprintf(head, sizeof head, "%d#%d@%lld.", sender, number,
                static_cast<long long>(steady_us()));
  std::string t = head;
  if (static_cast<int>(t.size()) < size) t.resize(static_cast<size_t>(size), '.');
  return t;
}

inline bool parse_stamped(const std::string& t, int* sender, int* number, int64_t* sent_us) {
  long long us = 0;
  if (std::sscanf(t.c_str(), "%d#%d@%lld.", sender, number, &us) != 3) return false;
  *sent_us = us;
  return true;
}

// What one reader got from one sender: a run of numbers, in order.
struct FromSender {
  int first = -1;   // the first number seen
  int next = 0;     // one past the last
  bool broken = false;  // a number out of its place
};

// Keeps what a reader got, sender by sender, and the longest delay.
struct ReaderLog {
  std::map<int, FromSender> from;
  int texts = 0;
  int64_t longest_delay_us = 0;

  void take(const std::string& t) {
    int sender = 0, number = 0;
    int64_t sent_us = 0;
    ++texts;
    if (!parse_stamped(t, &sender, &number, &sent_us)) {
      from[-1].broken = true;
      return;
    }
    FromSender& f = from[sender];
    if (f.first < 0) f.first = number;
    else if (number != f.next) f.broken = true;
    f.next = number + 1;
    longest_delay_us = std::max(longest_delay_us, steady_us() - sent_us);
  }
  // "all" when every one of the texts each sender had taken (sent) came, in
  // order; "newest N" when a run of each sender's newest came (none, for a
  // sender whose texts were all older), N in all; else what went wrong.
  std::string summary(const std::map<int, int>& sent) const {
    bool all = true;
    for (const auto& [sender, count] : sent) {
      auto it = from.find(sender);
      if (count == 0) continue;
      if (it == from.end()) {
        all = false;
        continue;
      }
      const FromSender& f = it->second;
      if (f.broken || f.next != count) {
        return "from " + std::to_string(sender) + " " + std::to_string(f.first) + " to " +
               std::to_string(f.next) + (f.broken ? " out of order" : "") + " of " +
               std::to_string(count);
      }
      all &= f.first == 0;
    }
    for (const auto& [sender, f] : from)
      if (!sent.count(sender)) return "a text from " + std::to_string(sender);
    if (texts == 0) return "none";
    return all ? "all" : "newest " + std::to_string(texts);
  }
};

// What a program does once told to go. Sends: per_loop texts of size bytes
// to `to` (0: everybody) each loop, count in all (0: no limit), for send_ms
// (0: until count went). Reads: nothing for pause_ms, then `read` texts a
// loop (0: all that wait) for read_ms (0: throughout; after it, all that
// wait), only every read_every_ms when that is set. A loop lasts at least
// loop_ms. It ends once it sends no more and expect texts came (0: none is
// expected) or none came for quiet_ms, or when the test says "stop"; with
// until_dropped, once is_running is 0.
struct ProgramPlan {
  int to = 0;
  int size = 200;
  int per_loop = 0;
  int count = 0;
  int send_ms = 0;
  int loop_ms = 0;
  int pause_ms = 0;
  int read = 0;
  int read_ms = 0;
  int read_every_ms = 0;
  int expect = 0;
  int quiet_ms = 3000;
  int until_dropped = 0;

  std::string line() const {
    std::ostringstream o;
    o << "plan " << to << " " << size << " " << per_loop << " " << count << " " << send_ms << " "
      << loop_ms << " " << pause_ms << " " << read << " " << read_ms << " " << read_every_ms << " "
      << expect << " " << quiet_ms << " " << until_dropped;
    return o.str();
  }
  bool parse(const std::string& line) {
    return std::sscanf(line.c_str(), "plan %d %d %d %d %d %d %d %d %d %d %d %d %d", &to, &size,
                       &per_loop, &count, &send_ms, &loop_ms, &pause_ms, &read, &read_ms,
                       &read_every_ms, &expect, &quiet_ms, &until_dropped) == 13;
  }
};

// What a program tells the test at its end.
struct ProgramReport {
  int sent = 0;
  int refused = 0;
  double longest_send_ms = 0;
  int running = 0;
  // With until_dropped: microseconds (steady clock) when it saw is_running
  // 0, and what a send gave then.
  int64_t ended_us = 0;
  int send_after = -1;
  std::string got;  // the reader's log: "sender:first:next:broken ..."
  int texts = 0;
  double longest_delay_ms = 0;
  std::vector<int> left;  // on the host: the departures it saw

  ReaderLog log() const {
    ReaderLog l;
    l.texts = texts;
    std::istringstream in(got);
    for (std::string item; in >> item;) {
      int sender = 0, broken = 0;
      FromSender f;
      if (std::sscanf(item.c_str(), "%d:%d:%d:%d", &sender, &f.first, &f.next, &broken) == 4) {
        f.broken = broken != 0;
        l.from[sender] = f;
      }
    }
    return l;
  }
};

// Whether the test has said "stop", without waiting.
inline bool told_to_stop(LineChannel& c) {
  pollfd p{c.in, POLLIN, 0};
  if (c.buffered.find('\n') == std::string::npos && poll(&p, 1, 0) != 1) return false;
  return c.read_line(1000) == "stop";
}

// The process's side: the session, its one player and the plan.
inline void program_main(LineChannel& c) {
  int port = 0;
  const std::string how = c.read_line();
  bool hosting = std::sscanf(how.c_str(), "host %d", &port) == 1;
  int started = 0;
  if (hosting) started = qvl_net_session_host(port);
  else if (std::sscanf(how.c_str(), "join %d", &port) == 1)
    started = qvl_net_session_join(BasicString("127.0.0.1"), port);
  const int me = started ? qvl_net_session_add_player(BasicString("program")) : 0;
  c.write_line("id " + std::to_string(me));
  ProgramPlan plan;
  if (me == 0 || !plan.parse(c.read_line(60000))) return;
  // It reads its player once before it goes: a pause counts from here.
  ReaderLog log;
  for (BasicString t; (t = qvl_net_session_next_message(me)).length > 0;) log.take(str(t));
  c.write_line("ready");
  if (c.read_line(60000) != "go") return;

  ProgramReport r;
  std::vector<int> left;
  const auto t0 = std::chrono::steady_clock::now();
  auto ms_since = [](std::chrono::steady_clock::time_point t) {
    return std::chrono::duration<double, std::milli>(std::chrono::steady_clock::now() - t).count();
  };
  double last_read_at = -1e9;
  double quiet_from = 0;  // when nothing came last, or the sending or pause ended
  bool sending = plan.per_loop > 0;
  for (;;) {
    const auto loop_start = std::chrono::steady_clock::now();
    if (sending) {
      for (int k = 0; k < plan.per_loop && (plan.count == 0 || r.sent < plan.count); ++k) {
        const std::string t = stamped_text(me, r.sent, plan.size);
        const auto s0 = std::chrono::steady_clock::now();
        const int ok = qvl_net_session_send_text(me, plan.to, BasicString(t.c_str()));
        r.longest_send_ms = std::max(r.longest_send_ms, ms_since(s0));
        if (ok == 1) ++r.sent;
        else ++r.refused;
        if (plan.until_dropped && !qvl_net_session_is_running()) break;
      }
      const double elapsed = ms_since(t0);
      if ((plan.count > 0 && r.sent >= plan.count) || (plan.send_ms > 0 && elapsed >= plan.send_ms)) {
        sending = false;
        quiet_from = elapsed;
      }
    }
    const double now = ms_since(t0);
    if (now >= plan.pause_ms && now - last_read_at >= plan.read_every_ms) {
      last_read_at = now;
      quiet_from = std::max(quiet_from, static_cast<double>(plan.pause_ms));
      const bool all = plan.read == 0 || (plan.read_ms > 0 && now >= plan.pause_ms + plan.read_ms);
      for (int n = 0; all || n < plan.read; ++n) {
        BasicString t = qvl_net_session_next_message(me);
        if (t.length == 0) break;
        log.take(str(t));
        quiet_from = ms_since(t0);
      }
    }
    if (plan.until_dropped) {
      if (!qvl_net_session_is_running()) {
        r.ended_us = steady_us();
        r.send_after = qvl_net_session_send_text(me, plan.to, BasicString("after the end"));
        break;
      }
    } else if (!sending && now >= plan.pause_ms &&
               ((plan.expect > 0 && log.texts >= plan.expect) ||
                ms_since(t0) - quiet_from >= plan.quiet_ms)) {
      break;
    }
    if (told_to_stop(c)) break;
    if (hosting)
      for (int id; (id = qvl_net_session_next_left_player()) != 0;) left.push_back(id);
    const double loop_ms = ms_since(loop_start);
    if (plan.loop_ms > 0 && loop_ms < plan.loop_ms)
      std::this_thread::sleep_for(std::chrono::microseconds(
          static_cast<int64_t>((plan.loop_ms - loop_ms) * 1000)));
    else if (!sending)
      std::this_thread::sleep_for(std::chrono::milliseconds(1));
  }
  r.running = qvl_net_session_is_running();
  std::ostringstream o;
  o << "report " << r.sent << " " << r.refused << " " << r.longest_send_ms << " " << r.running
    << " " << r.ended_us << " " << r.send_after << " " << log.texts << " "
    << log.longest_delay_us / 1000.0 << " left";
  for (int id : left) o << " " << id;
  o << " got";
  for (const auto& [sender, f] : log.from)
    o << " " << sender << ":" << f.first << ":" << f.next << ":" << (f.broken ? 1 : 0);
  c.write_line(o.str());
  // The host ends last: the test says when.
  c.read_line(120000);
}

// The test's side of one program.
class Program {
 public:
  Program() : process_([](LineChannel& c) { program_main(c); }) {}

  // Hosts (or joins) on the port: the player's id, 0 on failure.
  int start(const std::string& how) {
    process_.write_line(how);
    int id = 0;
    std::sscanf(process_.read_line().c_str(), "id %d", &id);
    id_ = id;
    return id;
  }
  bool plan(const ProgramPlan& p) {
    process_.write_line(p.line());
    return process_.read_line() == "ready";
  }
  void go() { process_.write_line("go"); }
  // The program's report, waiting up to timeout_ms; false when none came.
  bool report(ProgramReport& r, int timeout_ms = 120000) {
    const std::string line = process_.read_line(timeout_ms);
    std::istringstream in(line);
    std::string word;
    in >> word;
    if (word != "report") return false;
    in >> r.sent >> r.refused >> r.longest_send_ms >> r.running >> r.ended_us >> r.send_after >>
        r.texts >> r.longest_delay_ms >> word;
    while (in >> word && word != "got") r.left.push_back(std::stoi(word));
    std::getline(in, r.got);
    return true;
  }
  void stop() { process_.write_line("stop"); }
  void end() { process_.write_line("end"); }
  int id() const { return id_; }
  PeerProcess& process() { return process_; }

 private:
  PeerProcess process_;
  int id_ = 0;
};

}  // namespace qvl_test
