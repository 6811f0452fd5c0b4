// A machine the host drops learns it at once, whatever its program does:
// the host resets the connection rather than closing it behind what its
// socket still holds, and the machine's thread watches its connection even
// while it holds back its reading.
#include <gtest/gtest.h>
#include <sys/socket.h>

#include <atomic>
#include <cerrno>
#include <cstdio>
#include <string>
#include <thread>
#include <vector>

#include "net/session_commands.h"
#include "net_test_support.h"
#include "raw_machine.h"
#include "session_program.h"
#include "session_test_support.h"

namespace {

using qvl_test::HostedSession;
using qvl_test::Program;
using qvl_test::ProgramPlan;
using qvl_test::ProgramReport;
using qvl_test::RawMachine;
using qvl_test::ReaderThread;

struct DropCase {
  const char* name;
  ProgramPlan plan;  // what the program does meanwhile; to is set to the prompt reader
};

ProgramPlan reading_plan() {
  ProgramPlan p;
  p.read = 20;  // 1,200 texts a second: far slower than they come
  p.loop_ms = 16;
  p.until_dropped = 1;
  return p;
}

// It sends a text a frame and reads one text every 5 s, so its player
// counts as read all the time.
ProgramPlan sending_plan() {
  ProgramPlan p;
  p.per_loop = 1;
  p.loop_ms = 16;
  p.read = 1;
  p.read_every_ms = 5000;
  p.until_dropped = 1;
  return p;
}

ProgramPlan idle_plan() {
  ProgramPlan p = sending_plan();
  p.per_loop = 0;
  return p;
}

class SessionDrop : public testing::TestWithParam<DropCase> {};

// A raw machine sends texts of 200 B to everybody as fast as the host takes
// them, a second raw machine takes everything at once, and a joined
// program reads its player slowly (or sends, or does neither, reading a
// text now and then): its machine holds all it may and stops reading its
// host, the host's queue for it fills, and once it has held the flooder
// back for a while the host drops it. Within a few seconds of the drop its
// program sees is_running 0, and a send gives 0; the others stay.
TEST_P(SessionDrop, TheDroppedMachineLearnsItAtOnce) {
  Program program;
  HostedSession host;
  ASSERT_TRUE(host.ok);
  RawMachine prompt(host.port);
  ASSERT_TRUE(prompt.join("prompt"));
  RawMachine flooder(host.port);
  ASSERT_TRUE(flooder.join("flooder"));
  const int slow = program.start("join " + std::to_string(host.port));
  ASSERT_NE(slow, 0);
  ProgramPlan plan = GetParam().plan;
  plan.to = prompt.id;
  ASSERT_TRUE(program.plan(plan));

  ReaderThread reading({prompt.fd}, [](int, const NetPacket&) {});
  std::atomic<bool> stop{false};
  std::thread flood([&] {
    const qvl_test::Bytes block = qvl_test::text_burst(
        flooder.id, kPlayerIdAll, 64, [](int) { return std::string(200, 'f'); });
    // Held back, a send may wait past its time limit: it is tried again.
    // It stops between whole blocks, so the stream stays whole.
    for (size_t at = 0; !stop || at != 0;) {
      const ssize_t n = send(flooder.fd, block.data() + at, block.size() - at, MSG_NOSIGNAL);
      if (n > 0) at = (at + static_cast<size_t>(n)) % block.size();
      else if (n < 0 && errno != EAGAIN && errno != EWOULDBLOCK && errno != EINTR) break;
    }
  });
  program.go();
  int64_t dropped_us = 0;
  std::set<int> left;
  qvl_test::wait_for(60, [&] {
    for (int id; (id = qvl_net_session_next_left_player()) != 0;) {
      left.insert(id);
      if (id == slow) dropped_us = qvl_test::steady_us();
    }
    return dropped_us != 0;
  });
  ProgramReport r;
  const bool reported = program.report(r, 30000);
  stop = true;
  flood.join();
  ASSERT_NE(dropped_us, 0) << "the slow machine was not dropped";
  ASSERT_TRUE(reported);
  const double learned_ms = (r.ended_us - dropped_us) / 1000.0;
  std::printf("%s: learned %.0f ms after the drop, having read %d texts\n", GetParam().name,
              learned_ms, r.texts);
  EXPECT_LT(learned_ms, 3000);
  EXPECT_EQ(r.send_after, 0);
  EXPECT_EQ(left, std::set<int>{slow});
  EXPECT_TRUE(round_trip(flooder));
}

INSTANTIATE_TEST_SUITE_P(Cases, SessionDrop,
                         testing::Values(DropCase{"Reading", reading_plan()},
                                         DropCase{"Sending", sending_plan()},
                                         DropCase{"Neither", idle_plan()}),
                         [](const testing::TestParamInfo<DropCase>& i) { return i.param.name; });

}  // namespace
