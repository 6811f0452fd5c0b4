// The status line of an HTTP answer: the shapes read and those refused.
#include "net/http_status.h"

#include <gtest/gtest.h>

#include <string>

namespace {

TEST(HttpStatusLine, OnlyHttp1StatusLinesAreRead) {
  struct Case {
    std::string line;
    int status;
  } cases[] = {
      {"HTTP/1.1 200 OK", 200},
      {"HTTP/1.0 404 Not Found", 404},
      {"HTTP/1.1 200", 200},  // the reason may be missing
      {"HTTP/1.1 200 ", 200},
      {"HTTP/1.1 100 Continue", 100},
      {"HTTP/1.9 599 x", 599},
      {"HTTP/1.1 301 Moved \t Permanently", 301},
      {"", -1},
      {"HTTP/1.1", -1},
      {"HTTP/1.1 20", -1},
      {"HTTP/1.1 2000", -1},
      {"HTTP/1.1 200OK", -1},
      {"HTTP/1.1 2x0 OK", -1},
      {"HTTP/1.1  200 OK", -1},
      {"HTTP/1.1\t200 OK", -1},
      {"HTTP/1.10 200 OK", -1},
      {"HTTP/2 200", -1},
      {"HTTP/2.0 200 OK", -1},
      {"http/1.1 200 OK", -1},
      {" HTTP/1.1 200 OK", -1},
      {"HTTP/1.1 099 Low", -1},  // no such class
      {"HTTP/1.1 600 High", -1},
      {"ICY 200 OK", -1},
      {"SSH-2.0-OpenSSH_9.2", -1},
  };
  for (const Case& c : cases) EXPECT_EQ(qvl_http_status_of_line(c.line), c.status) << c.line;
}

}  // namespace
