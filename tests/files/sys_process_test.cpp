#include "files/sys_process.h"

#include <dirent.h>
#include <gtest/gtest.h>
#include <stdlib.h>
#include <sys/stat.h>
#include <sys/wait.h>
#include <unistd.h>

#include <algorithm>
#include <chrono>
#include <cstdio>
#include <fstream>
#include <functional>
#include <string>
#include <thread>
#include <vector>

#include "core/error_state.h"
#include "tests/support/child_process.h"

namespace {

std::string g_events;
bool g_fullscreen = false;

SysHostHooks recording_hooks(bool escape) {
  SysHostHooks h{};
  h.escape_allowed = escape ? +[] { return true; } : +[] { return false; };
  h.shutdown = [] { g_events += "shutdown;"; };
  h.is_fullscreen = [] { return g_fullscreen; };
  h.set_windowed = [] { g_events += "windowed;"; };
  h.set_fullscreen = [] { g_events += "fullscreen;"; };
  h.activate_window = [] { g_events += "activate;"; };
  return h;
}

// A child of this process as /proc shows it: running, or ended and not yet
// reaped (state 'Z', a zombie).
struct Child {
  pid_t pid;
  char state;
  std::string name;
};

std::vector<Child> children_of_this_process() {
  std::vector<Child> children;
  DIR* proc = opendir("/proc");
  if (proc == nullptr) return children;
  while (dirent* entry = readdir(proc)) {
    if (entry->d_name[0] < '0' || entry->d_name[0] > '9') continue;
    std::string stat = qvl_test::read_file(std::string("/proc/") + entry->d_name + "/stat");
    // The name may hold blanks and parentheses: the fields follow the last ')'.
    size_t open = stat.find('(');
    size_t close = stat.rfind(')');
    if (open == std::string::npos || close == std::string::npos || close < open) continue;
    char state = 0;
    int ppid = 0;
    if (std::sscanf(stat.c_str() + close + 1, " %c %d", &state, &ppid) != 2) continue;
    if (ppid != getpid()) continue;
    std::string name = stat.substr(open + 1, close - open - 1);
    children.push_back({pid_t(std::atoi(entry->d_name)), state, name});
  }
  closedir(proc);
  return children;
}

// Waits until no child is left but those in own, which the test reaps
// itself, and gives what is left then. The children here end at once or
// within a second; a loaded machine may take far longer to run them to
// their end, so the deadline is generous. A zombie never goes.
std::vector<Child> children_left_besides(const std::vector<pid_t>& own) {
  auto others = [&own] {
    std::vector<Child> left = children_of_this_process();
    std::erase_if(left, [&own](const Child& c) {
      return std::find(own.begin(), own.end(), c.pid) != own.end();
    });
    return left;
  };
  const auto deadline = std::chrono::steady_clock::now() + std::chrono::seconds(30);
  std::vector<Child> left = others();
  while (!left.empty() && std::chrono::steady_clock::now() < deadline) {
    std::this_thread::sleep_for(std::chrono::milliseconds(20));
    left = others();
  }
  return left;
}

std::string describe(const std::vector<Child>& children) {
  std::string text;
  for (const Child& c : children)
    text += std::to_string(c.pid) + " [" + c.name + "] state " + c.state + "\n";
  return text;
}

// Puts a stand-in xdg-open first in PATH that does what the real one does
// on a desktop without a browser or a handler for the target: it says so
// and ends with status 3.
void install_xdg_open_without_handler() {
  std::string dir = qvl_test::temp_dir() + "bin";
  mkdir(dir.c_str(), 0777);
  std::ofstream(dir + "/xdg-open")
      << "#!/bin/sh\necho \"xdg-open: no method available for opening '$1'\" >&2\nexit 3\n";
  chmod((dir + "/xdg-open").c_str(), 0755);
  setenv("PATH", (dir + ":" + getenv("PATH")).c_str(), 1);
}

}  // namespace

TEST(RunProcess, WaitsAndStoresTheExitCode) {
  BasicString line("sh -c \"exit 3\"");
  double code = -1;
  EXPECT_EQ(qvl_sys_run_process(line, 1, 0, code), 1);
  EXPECT_EQ(code, 3);
  EXPECT_STREQ(line.c_str(), "sh -c \"exit 3\"");
}

TEST(RunProcess, MissingProgramGivesZeroNotAShellsCode) {
  BasicString line("qvl-no-such-program --flag");
  double code = 99;
  EXPECT_EQ(qvl_sys_run_process(line, 1, 0, code), 0);
  EXPECT_EQ(code, 0);
}

TEST(RunProcess, ExitCode259DoesNotKeepTheWaitGoing) {
  // 259 is STILL_ACTIVE on Windows; here the code arrives as 259 & 255.
  BasicString line("sh -c \"exit 259\"");
  double code = -1;
  auto start = std::chrono::steady_clock::now();
  EXPECT_EQ(qvl_sys_run_process(line, 1, 0, code), 1);
  EXPECT_EQ(code, 3);
  EXPECT_LT(std::chrono::steady_clock::now() - start, std::chrono::seconds(10));
}

TEST(RunProcess, WithoutWaitReturnsAtOnce) {
  BasicString line("sleep 5");
  double code = -1;
  auto start = std::chrono::steady_clock::now();
  EXPECT_EQ(qvl_sys_run_process(line, 0, 0, code), 1);
  EXPECT_EQ(code, 0);
  EXPECT_LT(std::chrono::steady_clock::now() - start, std::chrono::seconds(3));
}

TEST(RunProcess, LeavesFullScreenWhileStartingAndActivatesWhenShown) {
  qvl_sys_set_host_hooks(recording_hooks(false));
  g_events.clear();
  g_fullscreen = true;
  BasicString line("true");
  double code = -1;
  qvl_sys_run_process(line, 1, 1, code);
  EXPECT_EQ(g_events, "windowed;activate;fullscreen;");
  g_events.clear();
  g_fullscreen = false;
  qvl_sys_run_process(line, 1, 0, code);
  EXPECT_EQ(g_events, "");
  qvl_sys_set_host_hooks(SysHostHooks{});
}

TEST(ShellOpen, StartsXdgOpenWithTheTarget) {
  // A stand-in xdg-open first in PATH records what it was given.
  std::string dir = qvl_test::temp_dir() + "bin";
  mkdir(dir.c_str(), 0777);
  std::string out = qvl_test::temp_dir() + "opened.txt";
  std::ofstream(dir + "/xdg-open") << "#!/bin/sh\nprintf '%s' \"$1\" > " << out << ".part\nmv "
                                   << out << ".part " << out << "\n";
  chmod((dir + "/xdg-open").c_str(), 0755);
  setenv("PATH", (dir + ":" + getenv("PATH")).c_str(), 1);

  struct Case {
    const char* file;
    const char* given;  // what xdg-open receives
  } cases[] = {
      {"https://example.org/a b", "https://example.org/a b"},
      // A name that begins with '-' stays a file name, never an option.
      {"--version", "./--version"},
      {"-x.txt", "./-x.txt"},
  };
  for (const Case& c : cases) {
    unlink(out.c_str());
    EXPECT_EQ(qvl_sys_shell_open(BasicString(c.file)), 1);
    std::string got;
    for (int i = 0; i < 200 && got.empty(); ++i) {
      qvl_sys_sleep(10);
      got = qvl_test::read_file(out);
    }
    EXPECT_EQ(got, c.given);
  }
}

TEST(ShellOpen, WithEscapeOnShutsDownAndEnds) {
  auto r = qvl_test::run_in_child([] {
    SysHostHooks hooks = recording_hooks(true);
    hooks.shutdown = [] {
      printf("shutdown\n");
      fflush(stdout);
    };
    qvl_sys_set_host_hooks(hooks);
    qvl_sys_shell_open(BasicString("nothing-to-open"));
    printf("returned\n");
  });
  EXPECT_EQ(r.exit_status, 0);
  EXPECT_EQ(r.out.find("returned"), std::string::npos);
  EXPECT_NE(r.out.find("shutdown\nexit"), std::string::npos) << r.out;
}

TEST(RunAndExit, ShutsDownStartsTheProgramAndExits) {
  std::string marker = qvl_test::temp_dir() + "ran.txt";
  auto r = qvl_test::run_in_child([marker] {
    SysHostHooks hooks{};
    hooks.shutdown = [] {
      printf("shutdown\n");
      fflush(stdout);
    };
    qvl_sys_set_host_hooks(hooks);
    qvl_sys_run_and_exit(BasicString(("sh -c \"echo started > " + marker + "\"").c_str()));
  });
  EXPECT_EQ(r.exit_status, 0);
  EXPECT_EQ(r.out, "shutdown\n");
  std::string got;
  for (int i = 0; i < 200 && got.empty(); ++i) {
    qvl_sys_sleep(10);
    got = qvl_test::read_file(marker);
  }
  EXPECT_EQ(got, "started\n");
}

// Whatever the program does next (here nothing), a child started without a
// wait is reaped once it ends: the last of several used to stay a zombie
// for the life of the program.
TEST(ReleasedChildren, NoneIsLeftAZombie) {
  install_xdg_open_without_handler();
  struct Case {
    const char* what;
    std::function<void()> start;
  } cases[] = {
      {"Open with no handler, three times in a row",
       [] {
         for (int i = 0; i < 3; ++i)
           EXPECT_EQ(qvl_sys_shell_open(BasicString("https://example.org/")), 1);
       }},
      {"a process not waited for",
       [] {
         BasicString line("sh -c \"exit 3\"");
         double code = -1;
         EXPECT_EQ(qvl_sys_run_process(line, 0, 0, code), 1);
       }},
      // Still running when it is released, so only a reaping after the
      // call can take it.
      {"a process not waited for that ends later",
       [] {
         BasicString line("sleep 0.3");
         double code = -1;
         EXPECT_EQ(qvl_sys_run_process(line, 0, 0, code), 1);
       }},
  };
  for (const Case& c : cases) {
    c.start();
    std::vector<Child> left = children_left_besides({});
    EXPECT_TRUE(left.empty()) << c.what << " left:\n" << describe(left);
  }
}

// Reaping the released children takes no status that belongs to another
// wait: neither a child the program started on its own nor one the layer
// waits for.
TEST(ReleasedChildren, ReapingLeavesOtherChildrenTheirStatus) {
  install_xdg_open_without_handler();
  pid_t own = fork();
  ASSERT_GE(own, 0);
  if (own == 0) _exit(7);

  EXPECT_EQ(qvl_sys_shell_open(BasicString("https://example.org/")), 1);
  BasicString waited("sh -c \"sleep 0.2; exit 5\"");
  double code = -1;
  EXPECT_EQ(qvl_sys_run_process(waited, 1, 0, code), 1);
  EXPECT_EQ(code, 5);

  std::vector<Child> left = children_left_besides({own});
  EXPECT_TRUE(left.empty()) << describe(left);
  int status = 0;
  ASSERT_EQ(waitpid(own, &status, 0), own);
  ASSERT_TRUE(WIFEXITED(status));
  EXPECT_EQ(WEXITSTATUS(status), 7);
}
