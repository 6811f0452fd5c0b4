// What the HTTP client makes of a server's answers, to a file and to a
// text buffer: only a 2xx answer's body is the file, a chunked body is
// decoded, and an answer it cannot read fails without touching the old
// file.
#include <gtest/gtest.h>

#include <chrono>
#include <cstddef>
#include <cstdio>
#include <string>
#include <vector>

#include "net/http_get.h"
#include "net/net_error.h"
#include "net/socket_table.h"
#include "tests/net/http_test_server.h"
#include "tests/support/basic_string_text.h"
#include "tests/support/test_files.h"

namespace {

using qvl_test::str;
using qvl_test::TestHttpServer;
using End = TestHttpServer::End;

const char kOld[] = "old contents";

class HttpAnswers : public testing::Test {
 protected:
  void TearDown() override { EXPECT_EQ(qvl_net_startup_count(), 0); }  // reference given back
};

struct Answer {
  const char* name;
  std::vector<std::string> pieces;
  End end;
  int error;         // the last error after either call; 0 for a success
  std::string body;  // the file's bytes after a success
  std::string text;  // what a text buffer of 100 bytes gets
};

const std::string kChunkedHead = "HTTP/1.1 200 OK\r\nTransfer-Encoding: chunked\r\n\r\n";
// Several chunks, an extension and a trailer.
const std::vector<std::string> kChunks = {"5;name=value\r\nhello\r\n",
                                          "2\r\n, \r\n5\r\nworld\r\n",
                                          "0\r\nX-Trailer: t\r\n\r\n"};

std::vector<std::string> chunked(const std::string& head) {
  std::vector<std::string> pieces{head};
  pieces.insert(pieces.end(), kChunks.begin(), kChunks.end());
  return pieces;
}

const Answer kAnswers[] = {
    {"200 with a length",
     {"HTTP/1.1 200 OK\r\nContent-Length: 12\r\n\r\n", "hello, world"}, End::close, 0,
     "hello, world", "hello, world"},
    {"200 until close", {"HTTP/1.0 200 OK\r\n\r\nhello, ", "world"}, End::close, 0,
     "hello, world", "hello, world"},
    {"200 chunked", chunked(kChunkedHead), End::close, 0, "hello, world", "hello, world"},
    // The last chunk ends the body though the connection stays open.
    {"200 chunked, held open", chunked(kChunkedHead), End::stall, 0, "hello, world",
     "hello, world"},
    {"200 chunked beside a length",
     chunked("HTTP/1.1 200 OK\r\nContent-Length: 3\r\nTransfer-Encoding: chunked\r\n\r\n"),
     End::close, 0, "hello, world", "hello, world"},
    {"100 then 200",
     {"HTTP/1.1 100 Continue\r\n\r\n", "HTTP/1.1 200 OK\r\nContent-Length: 2\r\n\r\nok"},
     End::close, 0, "ok", "ok"},
    // Ends at its header: the server holding on holds nothing.
    {"204", {"HTTP/1.1 204 No Content\r\n\r\n"}, End::stall, 0, "", ""},
    {"301",
     {"HTTP/1.1 301 Moved Permanently\r\nLocation: /elsewhere/\r\nContent-Length: 5\r\n\r\n"
      "moved"},
     End::close, 20301, "", "moved"},
    {"302", {"HTTP/1.1 302 Found\r\nLocation: http://127.0.0.1/other\r\n\r\nfound"}, End::close,
     20302, "", "found"},
    {"404 with a body",
     {"HTTP/1.1 404 Not Found\r\nContent-Type: text/html\r\nContent-Length: 9\r\n\r\n",
      "not found"},
     End::close, 20404, "", "not found"},
    {"404 chunked", chunked("HTTP/1.1 404 Not Found\r\nTransfer-Encoding: chunked\r\n\r\n"),
     End::stall, 20404, "", "hello, world"},
    {"500", {"HTTP/1.1 500 Internal Server Error\r\n\r\nInternal Server Error"}, End::close,
     20500, "", "Internal Server Error"},
    {"chunked body cut short", {kChunkedHead + "5\r\nhello\r\n9\r\nwor"}, End::close,
     kNetErrorConnectionReset, "", "hellowor"},
    {"bad chunk size", {kChunkedHead, "5\r\nhello\r\n", "zz\r\nworld\r\n0\r\n\r\n"}, End::close,
     kNetErrorHttpMalformed, "", "hello"},
    {"chunk without its line end", {kChunkedHead, "5\r\nhelloworld\r\n0\r\n\r\n"}, End::close,
     kNetErrorHttpMalformed, "", "hello"},
    {"another coding", {"HTTP/1.1 200 OK\r\nTransfer-Encoding: gzip\r\n\r\n\x1f\x8b"},
     End::close, kNetErrorHttpCoding, "", ""},
    {"not an HTTP/1 status line", {"HTTP/2 200\r\n\r\nbody"}, End::close,
     kNetErrorHttpMalformed, "", ""},
};

TEST_F(HttpAnswers, OnlyA2xxBodyReplacesTheFileAndTheTextGetsTheDecodedBody) {
  const std::string folder = qvl_test::enter_fresh_folder("answers");
  const std::string file = folder + "/page.bin";
  for (const Answer& a : kAnswers) {
    SCOPED_TRACE(a.name);
    qvl_test::write_file(file, kOld);
    {
      TestHttpServer server(a.pieces, a.end);
      EXPECT_EQ(qvl_http_get_to_file(BasicString("127.0.0.1"), BasicString("/page"), server.port(),
                                     BasicString(file.c_str()), 5000),
                a.error == 0 ? 1 : 0);
      EXPECT_EQ(qvl_net_last_error(), a.error);
    }
    EXPECT_EQ(qvl_test::read_file(file), a.error == 0 ? a.body : kOld);
    EXPECT_EQ(qvl_test::folder_entries(folder), std::vector<std::string>{"page.bin"});

    TestHttpServer server(a.pieces, a.end);
    qvl_net_set_error(-1);
    EXPECT_EQ(str(qvl_http_get_to_string(BasicString("127.0.0.1"), BasicString("/page"),
                                         server.port(), 100, 5000)),
              a.text);
    EXPECT_EQ(qvl_net_last_error(), a.error);
  }
}

// The text's size counts decoded bytes. Once it is full an error answer
// is over, whichever piece filled it, so a server that holds the
// connection open does not hold the call; a success reads on to the body's
// end where the first piece filled it.
TEST_F(HttpAnswers, TheTextCountsDecodedBytesAndAFullOneEndsAnErrorAnswer) {
  struct Case {
    const char* status_line;
    End end;
    int error;
  } cases[] = {{"HTTP/1.1 200 OK", End::close, 0},
               {"HTTP/1.1 404 Not Found", End::stall, 20404}};
  for (const Case& c : cases) {
    SCOPED_TRACE(c.status_line);
    TestHttpServer server({std::string(c.status_line) + "\r\nTransfer-Encoding: chunked\r\n\r\n",
                           "3\r\nabc\r\n", "4\r\ndefg\r\n", "0\r\n\r\n"},
                          c.end);
    auto t0 = std::chrono::steady_clock::now();
    EXPECT_EQ(str(qvl_http_get_to_string(BasicString("127.0.0.1"), BasicString("/"),
                                         server.port(), 5, 20000)),
              "abcde");
    EXPECT_EQ(qvl_net_last_error(), c.error);
    EXPECT_LT(std::chrono::duration<double>(std::chrono::steady_clock::now() - t0).count(), 15.0);
  }
}

// A body of 12 KB with no 0 byte, so the text takes as much as the buffer
// holds, and whose bytes run through 1-251, so a piece lost or written
// twice shows in the file.
std::string numbered_body() {
  std::string body;
  for (int i = 0; i < 12288; ++i) body += static_cast<char>(1 + i % 251);
  return body;
}

// The body in a 60-byte piece, the rest of its first 4 KB, then 1 KB
// pieces: a 100-byte buffer is full only at its second piece, even where
// the header and the first piece come in one read.
std::vector<std::string> body_pieces(const std::string& body) {
  std::vector<std::string> pieces{body.substr(0, 60), body.substr(60, 4096 - 60)};
  for (size_t at = 4096; at < body.size(); at += 1024) pieces.push_back(body.substr(at, 1024));
  return pieces;
}

// Each piece a chunk of its own, then the last chunk.
std::vector<std::string> as_chunks(std::vector<std::string> pieces) {
  char size[16];
  for (std::string& piece : pieces) {
    std::snprintf(size, sizeof size, "%zx\r\n", piece.size());
    piece = size + piece + "\r\n";
  }
  pieces.push_back("0\r\n\r\n");
  return pieces;
}

// The header, sent alone or with the first body pieces in one send, then
// each piece after a pause of its own.
std::vector<std::string> sent(const std::string& head, std::vector<std::string> pieces,
                              size_t with_head = 0) {
  std::string first = head;
  for (size_t i = 0; i < with_head; ++i) first += pieces[i];
  pieces.erase(pieces.begin(), pieces.begin() + static_cast<std::ptrdiff_t>(with_head));
  pieces.insert(pieces.begin(), first);
  return pieces;
}

// With a file and a text buffer, a full buffer stops only the text: the
// file still gets the whole body, whichever piece filled the buffer, or
// the transfer fails and the old file stays. An error answer still ends
// once the text is full, though its server holds the connection open.
TEST_F(HttpAnswers, AFileBesideAFullBufferGetsTheWholeBodyOrNothing) {
  const std::string body = numbered_body();
  const std::string length_head = "HTTP/1.1 200 OK\r\nContent-Length: 12288\r\n\r\n";
  const std::vector<std::string> cut = body_pieces(body.substr(0, 8192));
  struct Case {
    const char* name;
    std::vector<std::string> pieces;
    End end;
    int error;  // 0: the file is the whole body
  } cases[] = {
      {"filled by the first piece", sent(length_head, body_pieces(body), 2), End::close, 0},
      {"filled by a later piece", sent(length_head, body_pieces(body)), End::close, 0},
      {"filled by a later chunk", sent(kChunkedHead, as_chunks(body_pieces(body))), End::close,
       0},
      {"filled by a later piece, body until close",
       sent("HTTP/1.0 200 OK\r\n\r\n", body_pieces(body)), End::close, 0},
      {"cut short after the buffer filled", sent(length_head, cut), End::close,
       kNetErrorConnectionReset},
      {"404 held open", sent("HTTP/1.1 404 Not Found\r\nContent-Length: 12288\r\n\r\n", cut),
       End::stall, 20404},
  };
  const std::string folder = qvl_test::enter_fresh_folder("file_and_text");
  const std::string file = folder + "/page.bin";
  for (const Case& c : cases) {
    SCOPED_TRACE(c.name);
    qvl_test::write_file(file, kOld);
    char buffer[100];
    {
      TestHttpServer server(c.pieces, c.end);
      EXPECT_EQ(qvl_http_get("127.0.0.1", "/page", server.port(), file.c_str(), buffer,
                             sizeof buffer, 20000),
                c.error == 0);
      EXPECT_EQ(qvl_net_last_error(), c.error);
    }
    const std::string got = qvl_test::read_file(file);
    const std::string want = c.error == 0 ? body : kOld;
    EXPECT_EQ(got.size(), want.size());
    EXPECT_TRUE(got == want);
    EXPECT_EQ(std::string(buffer), body.substr(0, 99));
    EXPECT_EQ(qvl_test::folder_entries(folder), std::vector<std::string>{"page.bin"});
  }
}

// A download of an error answer is over at its header; the text call
// reads the body, and where that breaks off the break is the reason, as
// the text is not the whole page.
TEST_F(HttpAnswers, AnErrorAnswerCutShortTellsTheBreakToTheTextCall) {
  const std::vector<std::string> pieces = {
      "HTTP/1.1 404 Not Found\r\nTransfer-Encoding: chunked\r\n\r\n", "5\r\nhello\r\n9\r\nwor"};
  const std::string file = qvl_test::temp_path("page.bin");
  qvl_test::write_file(file, kOld);
  {
    TestHttpServer server(pieces, End::reset);
    EXPECT_EQ(qvl_http_get_to_file(BasicString("127.0.0.1"), BasicString("/"), server.port(),
                                   BasicString(file.c_str()), 5000),
              0);
    EXPECT_EQ(qvl_net_last_error(), 20404);
  }
  EXPECT_EQ(qvl_test::read_file(file), kOld);
  TestHttpServer server(pieces, End::close);
  EXPECT_EQ(str(qvl_http_get_to_string(BasicString("127.0.0.1"), BasicString("/"), server.port(),
                                       100, 5000)),
            "hellowor");
  EXPECT_EQ(qvl_net_last_error(), kNetErrorConnectionReset);
}

// A server of several names or ports finds the one asked for only when the
// Host line brackets an IPv6 literal and carries the port; an ordinary
// server answers 400 otherwise.
TEST_F(HttpAnswers, AnIpv6LiteralHostIsBracketedWithItsPort) {
  const std::string folder = qvl_test::enter_fresh_folder("v6");
  const std::string file = folder + "/v6.txt";
  auto answer = [](const std::string& request, int port) -> std::vector<std::string> {
    if (request.find("\r\nHost: [::1]:" + std::to_string(port) + "\r\n") != std::string::npos)
      return {"HTTP/1.1 200 OK\r\nContent-Length: 5\r\n\r\nv6 ok"};
    return {"HTTP/1.1 400 Bad Request\r\nContent-Length: 11\r\n\r\nBad Request"};
  };
  qvl_test::write_file(file, kOld);
  {
    TestHttpServer server(answer, End::close, AF_INET6);
    EXPECT_EQ(qvl_http_get_to_file(BasicString("::1"), BasicString("/"), server.port(),
                                   BasicString(file.c_str()), 5000),
              1);
    EXPECT_EQ(qvl_net_last_error(), 0);
  }
  EXPECT_EQ(qvl_test::read_file(file), "v6 ok");
  TestHttpServer server(answer, End::close, AF_INET6);
  EXPECT_EQ(str(qvl_http_get_to_string(BasicString("::1"), BasicString("/"), server.port(), 100,
                                       5000)),
            "v6 ok");
  EXPECT_EQ(qvl_net_last_error(), 0);
}

}  // namespace
