// The HTTP client against a server no one here wrote: Python's http.server,
// unchanged, serving a temporary folder. It answers HTTP/1.0 with a length,
// a 404 page of its own for a missing file and a 301 for a folder named
// without its trailing slash.
#include <fcntl.h>
#include <gtest/gtest.h>
#include <poll.h>
#include <signal.h>
#include <spawn.h>
#include <sys/stat.h>
#include <sys/wait.h>
#include <unistd.h>

#include <cstdlib>
#include <string>
#include <vector>

#include "net/http_get.h"
#include "net/net_error.h"
#include "net/socket_table.h"
#include "tests/support/basic_string_text.h"
#include "tests/support/test_files.h"

extern char** environ;

namespace {

using qvl_test::str;

bool on_path(const char* program) {
  const char* path = std::getenv("PATH");
  std::string folders = path ? path : "/usr/bin:/bin";
  size_t at = 0;
  while (at <= folders.size()) {
    size_t end = folders.find(':', at);
    if (end == std::string::npos) end = folders.size();
    const std::string candidate = folders.substr(at, end - at) + "/" + program;
    if (access(candidate.c_str(), X_OK) == 0) return true;
    at = end + 1;
  }
  return false;
}

// `python3 -m http.server` on a port the system picks, which it tells on
// its first line of output once it listens. It runs under `timeout`, so
// that a test that dies before its end cannot leave it running for long.
class PythonHttpServer {
 public:
  explicit PythonHttpServer(const std::string& folder) {
    int out[2];
    if (pipe2(out, O_CLOEXEC) != 0) return;
    posix_spawn_file_actions_t actions;
    posix_spawn_file_actions_init(&actions);
    posix_spawn_file_actions_adddup2(&actions, out[1], STDOUT_FILENO);
    posix_spawn_file_actions_addopen(&actions, STDERR_FILENO, "/dev/null", O_WRONLY, 0);
    posix_spawn_file_actions_addopen(&actions, STDIN_FILENO, "/dev/null", O_RDONLY, 0);
    std::vector<std::string> args = {"timeout", "300",  "python3",   "-u",          "-m",
                                     "http.server", "0", "--bind", "127.0.0.1", "--directory",
                                     folder};
    std::vector<char*> argv;
    for (std::string& a : args) argv.push_back(a.data());
    argv.push_back(nullptr);
    if (posix_spawnp(&pid_, "timeout", &actions, nullptr, argv.data(), environ) != 0) pid_ = -1;
    posix_spawn_file_actions_destroy(&actions);
    close(out[1]);
    if (pid_ > 0) port_ = read_port(out[0]);
    close(out[0]);
  }
  ~PythonHttpServer() {
    if (pid_ <= 0) return;
    kill(pid_, SIGTERM);
    waitpid(pid_, nullptr, 0);
  }

  // 0 when the server did not start.
  int port() const { return port_; }

 private:
  // "Serving HTTP on 127.0.0.1 port 41234 (http://127.0.0.1:41234/) ...":
  // printed after the socket listens, so the port takes connections at
  // once. A loaded machine may take long to start Python.
  static int read_port(int fd) {
    std::string line;
    pollfd p{fd, POLLIN, 0};
    char c;
    while (line.find('\n') == std::string::npos && poll(&p, 1, 60000) == 1 && read(fd, &c, 1) == 1)
      line += c;
    const size_t at = line.find(" port ");
    return at == std::string::npos ? 0 : std::atoi(line.c_str() + at + 6);
  }

  pid_t pid_ = -1;
  int port_ = 0;
};

class HttpPythonServer : public testing::Test {
 protected:
  void TearDown() override { EXPECT_EQ(qvl_net_startup_count(), 0); }  // reference given back
};

TEST_F(HttpPythonServer, AFileIsDownloadedAndA404OrA301KeepsTheOldFile) {
  if (!on_path("python3")) GTEST_SKIP() << "python3 is not installed";
  const std::string site = qvl_test::temp_path("site");
  ASSERT_EQ(mkdir(site.c_str(), 0777), 0);
  ASSERT_EQ(mkdir((site + "/scores").c_str(), 0777), 0);
  std::string level;
  for (int i = 0; i < 300000; ++i) level += static_cast<char>(i % 7 == 0 ? i % 251 : 'a' + i % 26);
  level.replace(0, 12, "LEVEL 1\r\n\r\n");
  qvl_test::write_file(site + "/level.dat", level);

  PythonHttpServer server(site);
  ASSERT_NE(server.port(), 0) << "python3 -m http.server did not start";
  const std::string folder = qvl_test::enter_fresh_folder("fetched");
  const std::string file = folder + "/level.dat";
  const BasicString host("127.0.0.1");

  qvl_test::write_file(file, "old contents");
  EXPECT_EQ(qvl_http_get_to_file(host, BasicString("/level.dat"), server.port(),
                                 BasicString(file.c_str()), 20000),
            1);
  EXPECT_EQ(qvl_net_last_error(), 0);
  EXPECT_TRUE(qvl_test::read_file(file) == level);
  EXPECT_EQ(str(qvl_http_get_to_string(host, BasicString("/level.dat"), server.port(), 20, 20000)),
            level.substr(0, 20));
  EXPECT_EQ(qvl_net_last_error(), 0);

  struct Case {
    const char* path;
    int error;
    const char* says;  // what the page says; null for an empty one
  } refusals[] = {{"/missing", 20404, "Error code: 404"}, {"/scores", 20301, nullptr}};
  for (const Case& c : refusals) {
    SCOPED_TRACE(c.path);
    qvl_test::write_file(file, "old contents");
    EXPECT_EQ(qvl_http_get_to_file(host, BasicString(c.path), server.port(),
                                   BasicString(file.c_str()), 20000),
              0);
    EXPECT_EQ(qvl_net_last_error(), c.error);
    EXPECT_EQ(qvl_test::read_file(file), "old contents");
    EXPECT_EQ(qvl_test::folder_entries(folder), std::vector<std::string>{"level.dat"});
    const std::string page =
        str(qvl_http_get_to_string(host, BasicString(c.path), server.port(), 1000, 20000));
    EXPECT_EQ(qvl_net_last_error(), c.error);
    if (c.says) EXPECT_NE(page.find(c.says), std::string::npos) << page;
    else EXPECT_EQ(page, "");
  }
}

}  // namespace
