/*
 * Checks how the network layer turns errno values and resolver results into Winsock-style numbers,
 * and how those numbers become text. Errnos without a counterpart share one fallback code that no
 * mapped errno uses, and HTTP failures sit in a band of their own above 20000. The last error is
 * kept per thread, so a value set in one thread is not seen in another.
 */
#include "net/net_error.h"

#include <errno.h>
#include <gtest/gtest.h>
#include <netdb.h>

#include <set>
#include <string>
#include <thread>

namespace {

TEST(NetError, ErrnoAndResolverResultsMapToWinsockNumbers) {
  struct Case {
    int error;
    int code;
  };
  const Case errnos[] = {{0, 0},          {EAGAIN, 10035},       {EINPROGRESS, 10036},
                         {ECONNREFUSED, 10061}, {ETIMEDOUT, 10060}, {ECONNRESET, 10054},
                         {EPIPE, 10054},  {EADDRINUSE, 10048},   {EMSGSIZE, 10040},
                         {ENOTSOCK, 10038}, {EINVAL, 10022},     {EHOSTUNREACH, 10065}};
  for (const Case& c : errnos) EXPECT_EQ(qvl_net_error_from_errno(c.error), c.code) << c.error;
  // The error field holds getaddrinfo codes here, not errnos.
  const Case resolver[] = {{0, 0}, {EAI_NONAME, 11001}, {EAI_AGAIN, 11002}, {EAI_FAIL, 11003},
                           {EAI_FAMILY, 10047}};
  for (const Case& c : resolver)
    EXPECT_EQ(qvl_net_error_from_resolver(c.error, 0), c.code) << c.error;
  // With EAI_SYSTEM the second argument is read as an errno, so ECONNREFUSED maps to 10061 as it
  // does directly.
  EXPECT_EQ(qvl_net_error_from_resolver(EAI_SYSTEM, ECONNREFUSED), 10061);
}

// An errno without a Winsock counterpart gets the one fallback, which no
// mapped errno and none of the layer's own codes share.
TEST(NetError, UnmappedErrnoGetsAFallbackThatCollidesWithNothing) {
  EXPECT_EQ(qvl_net_error_from_errno(EDOM), kNetErrorUnmapped);
  EXPECT_EQ(qvl_net_error_from_errno(ENOEXEC), kNetErrorUnmapped);
  std::set<int> mapped;
  // Collects every code that errnos 1 to 199 map to, leaving out the fallback, so the check below
  // can show that no mapped errno lands on it.
  for (int e = 1; e < 200; ++e) {
    int code = qvl_net_error_from_errno(e);
    if (code != kNetErrorUnmapped) mapped.insert(code);
  }
  for (int own : {kNetErrorTableFull, kNetErrorConnectTimedOut, kNetErrorHostNotFound})
    EXPECT_NE(own, kNetErrorUnmapped);
  EXPECT_EQ(mapped.count(kNetErrorUnmapped), 0u);
  EXPECT_NE(qvl_net_error_message(kNetErrorUnmapped), nullptr);
}

TEST(NetError, TextIsCodeAndFixedMessageOrEmpty) {
  qvl_net_set_error(10061);
  EXPECT_STREQ(qvl_net_error_text(), "10061 The connection was refused.");
  qvl_net_set_error(8);
  // Only the leading code and space are checked, so the message after them may be any text.
  EXPECT_EQ(std::string(qvl_net_error_text()).rfind("8 ", 0), 0u);
  // Every code the layer reports has a text.
  for (int e = 0; e < 200; ++e)
    EXPECT_NE(qvl_net_error_message(qvl_net_error_from_errno(e)), nullptr) << e;
  qvl_net_set_error(12345);
  // A number with no message gives an empty text rather than the bare code.
  EXPECT_STREQ(qvl_net_error_text(), "");
}

// An HTTP answer's failure reads apart from every network fault: the
// status plus 20000, or the two codes of an answer that cannot be read.
TEST(NetError, HttpFailuresHaveCodesOfTheirOwn) {
  EXPECT_EQ(qvl_net_http_status_error(404), 20404);
  for (int e = 0; e < 200; ++e) {
    const int code = qvl_net_error_from_errno(e);
    // No errno may map into the HTTP status band, or a network fault could read as a server's
    // answer.
    EXPECT_TRUE(code < kNetErrorHttpStatus || code > kNetErrorHttpStatus + 599) << e;
  }
  const std::string status_text = "The server answered with an HTTP status other than success";
  struct Case {
    int code;
    std::string text_start;  // empty: no text
  } cases[] = {
      {20300, status_text},
      {20301, status_text},
      {20404, status_text},
      {20599, status_text},
      {20001, "The server's answer is not HTTP"},
      {20002, "The server sent the body in a transfer"},
      {20000, ""},
      {20200, ""},
      {20299, ""},
      {20600, ""},
  };
  for (const Case& c : cases) {
    const std::string text = qvl_net_format_error(c.code);
    // An empty expected start means no text at all: 20200 is a success status and 20600 lies past
    // 599.
    if (c.text_start.empty()) EXPECT_EQ(text, "") << c.code;
    else EXPECT_EQ(text.rfind(std::to_string(c.code) + " " + c.text_start, 0), 0u) << text;
  }
}

TEST(NetError, LastErrorBelongsToEachThread) {
  qvl_net_set_error(10035);
  // A fresh thread starts at 0, and its own set does not reach the main thread's 10035.
  std::thread([] {
    EXPECT_EQ(qvl_net_last_error(), 0);
    qvl_net_set_error(10054);
  }).join();
  EXPECT_EQ(qvl_net_last_error(), 10035);
}

}  // namespace
