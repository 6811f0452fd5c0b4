// The response reader against every way an answer can be cut into pieces:
// the header's end, the status and the body's framing, and the text
// buffer.
#include "net/http_response.h"

#include <gtest/gtest.h>

#include <string>
#include <vector>

#include "net/net_error.h"
#include "tests/net/http_test_server.h"

namespace {

using qvl_test::kHeaderEndings;

// Feeds the pieces to a reader, each through a copy of its own as received
// bytes are: the body it gave back, the buffer text and how it ended.
struct ReadResult {
  std::string body;
  std::string buffer;
  HttpStep step = HttpStep::more;
  int status = 0;
  int error = 0;
  bool ended_early() const { return step != HttpStep::more; }
};
ReadResult read_chunks(const std::vector<std::string>& chunks, int buffer_size,
                       bool full_buffer_ends = true) {
  std::vector<char> buffer(buffer_size > 0 ? buffer_size : 1, '#');
  HttpResponseReader reader(buffer_size > 0 ? buffer.data() : nullptr, buffer_size,
                            full_buffer_ends);
  ReadResult r;
  for (std::string chunk : chunks) {
    const char* body;
    int length;
    r.step = reader.take(chunk.data(), static_cast<int>(chunk.size()), &body, &length);
    r.body.append(body, static_cast<size_t>(length));
    if (r.ended_early()) break;
  }
  r.status = reader.status();
  r.error = reader.error();
  if (buffer_size > 0) r.buffer = buffer.data();
  return r;
}

TEST(HttpResponseReader, HeaderEndsAlikeWhereverTheChunksSplitIt) {
  const std::string body = "\nfirst line\r\n\r\nsecond";
  for (const char* ending : kHeaderEndings) {
    SCOPED_TRACE(testing::PrintToString(std::string(ending)));
    const std::string all = qvl_test::ok_answer(ending, body);
    for (size_t cut = 0; cut <= all.size(); ++cut) {
      ReadResult r = read_chunks({all.substr(0, cut), all.substr(cut)}, 0);
      ASSERT_EQ(r.body, body) << "cut at " << cut;
    }
    std::vector<std::string> single_bytes;
    for (char c : all) single_bytes.emplace_back(1, c);
    EXPECT_EQ(read_chunks(single_bytes, 0).body, body);
  }
  // "\r" alone ends no line, and a header never ended gives no body.
  EXPECT_EQ(read_chunks({"HTTP/1.1 200 OK\r\r\rbody"}, 0).body, "");
}

TEST(HttpResponseReader, BufferKeepsTextUpToItsSizeAndAZeroByte) {
  const std::string head = "HTTP/1.1 200 OK\r\n\r\n";
  // The first body piece fills the buffer: later chunks are not copied,
  // but the transfer goes on.
  ReadResult r = read_chunks({head + "0123456789abc", "more"}, 11);
  EXPECT_EQ(r.buffer, "0123456789");
  EXPECT_FALSE(r.ended_early());
  EXPECT_EQ(r.body, "0123456789abcmore");
  // A later chunk that fills it ends the transfer.
  r = read_chunks({head, "01234", "56789abc", "never read"}, 11);
  EXPECT_EQ(r.buffer, "0123456789");
  EXPECT_EQ(r.step, HttpStep::done);
  // Unless a full buffer may not end it: then it only stops the text.
  r = read_chunks({head, "01234", "56789abc", "more"}, 11, false);
  EXPECT_EQ(r.buffer, "0123456789");
  EXPECT_FALSE(r.ended_early());
  EXPECT_EQ(r.body, "0123456789abcmore");
  // A 0 byte in the body cuts the text.
  r = read_chunks({head + std::string("ab\0cd", 5), "ef"}, 20);
  EXPECT_EQ(r.buffer, "ab");
  // A buffer of one byte keeps nothing but its NUL.
  EXPECT_EQ(read_chunks({head + "abc"}, 1).buffer, "");
}

// The buffer's rules count the body's decoded bytes, not its framing.
TEST(HttpResponseReader, BufferCountsDecodedBytes) {
  const std::string head = "HTTP/1.1 200 OK\r\nTransfer-Encoding: chunked\r\n\r\n";
  ReadResult r = read_chunks({head + "3\r\nabc\r\n", "4\r\ndefg\r\n", "0\r\n\r\n"}, 6);
  EXPECT_EQ(r.buffer, "abcde");
  EXPECT_EQ(r.step, HttpStep::done);  // filled by a later piece
  r = read_chunks({head + "3\r\nabc\r\n4\r\ndefg\r\n", "3\r\nhij\r\n"}, 6);
  EXPECT_EQ(r.buffer, "abcde");
  EXPECT_EQ(r.step, HttpStep::more);  // filled by the first piece
  EXPECT_EQ(r.body, "abcdefghij");
  r = read_chunks({head + "3\r\nab", std::string("\0\r\n2\r\nyz\r\n0\r\n\r\n", 15)}, 20);
  EXPECT_EQ(r.buffer, "ab");
  EXPECT_EQ(r.body, std::string("ab\0yz", 5));
}

// The body ends with the announced length, which counts only when it is
// one plain number, given once (or alike each time); otherwise the body
// runs on to the connection's end.
TEST(HttpResponseReader, ContentLengthEndsTheBodyOnlyWhenItIsClear) {
  struct Case {
    std::string fields;
    std::string body;  // of "0123456789" sent
    bool ended;
  } cases[] = {
      {"Content-Length: 4\r\n", "0123", true},
      {"content-length:4\r\nCONTENT-LENGTH: 4 \r\n", "0123", true},
      {"Content-Length: 0\r\n", "", true},
      {"Content-Length: 4\r\nContent-Length: 5\r\n", "0123456789", false},
      {"Content-Length: 4x\r\n", "0123456789", false},
      {"Content-Length: -4\r\n", "0123456789", false},
      {"Content-Length: 99999999999999999999999\r\n", "0123456789", false},
      {"Content-Length: 4" + std::string(300, ' ') + "5\r\n", "0123456789", false},
      {"X-Content-Length: 4\r\n", "0123456789", false},
      {"Content-Length: 40\r\n", "0123456789", false},
  };
  for (const Case& c : cases) {
    SCOPED_TRACE(c.fields.substr(0, 60));
    ReadResult r = read_chunks({"HTTP/1.1 200 OK\r\n" + c.fields + "\r\n01234", "56789"}, 0);
    EXPECT_EQ(r.body, c.body);
    EXPECT_EQ(r.ended_early(), c.ended);
  }
}

// How an answer ends, whatever the pieces: informational answers skipped,
// no body for 204 and 304, chunks decoded beside any length, and a failure
// for a status line or framing that cannot be read and for a coding other
// than chunked.
TEST(HttpResponseReader, StatusAndFramingDecideTheBody) {
  const std::string chunked = "Transfer-Encoding: chunked\r\n";
  const std::string chunks = "3\r\nabc\r\n2;x\r\nde\r\n0\r\nX-Trailer: 1\r\n\r\n";
  struct Case {
    std::string answer;
    HttpStep step;
    int status;
    int error;
    std::string body;
  } cases[] = {
      {"HTTP/1.1 200 OK\r\nContent-Length: 3\r\n\r\nabcdef", HttpStep::done, 200, 0, "abc"},
      {"HTTP/1.0 200 OK\r\n\r\nabc", HttpStep::more, 200, 0, "abc"},
      {"HTTP/1.1 200 OK\r\n" + chunked + "\r\n" + chunks + "after", HttpStep::done, 200, 0,
       "abcde"},
      {"HTTP/1.1 200 OK\r\ntransfer-encoding:  CHUNKED \r\n\r\n" + chunks, HttpStep::done, 200, 0,
       "abcde"},
      // Chunks decide where the body ends, not a length beside them.
      {"HTTP/1.1 200 OK\r\nContent-Length: 2\r\n" + chunked + "\r\n" + chunks, HttpStep::done,
       200, 0, "abcde"},
      {"HTTP/1.1 200 OK\r\n" + chunked + "Content-Length: 99\r\n\r\n" + chunks, HttpStep::done,
       200, 0, "abcde"},
      // Informational answers before the final one, their fields with them.
      {"HTTP/1.1 100 Continue\r\n\r\nHTTP/1.1 200 OK\r\nContent-Length: 3\r\n\r\nabcdef",
       HttpStep::done, 200, 0, "abc"},
      {"HTTP/1.1 100 Continue\r\nContent-Length: 1\r\n\r\nHTTP/1.1 103 Early Hints\r\n"
       "Link: </a>\r\n\r\nHTTP/1.1 200 OK\r\n\r\nabc",
       HttpStep::more, 200, 0, "abc"},
      {"HTTP/1.1 100 Continue\n\nHTTP/1.1 404 Not Found\n\nabc", HttpStep::more, 404, 0, "abc"},
      // No body, whatever the header says.
      {"HTTP/1.1 204 No Content\r\nContent-Length: 5\r\n\r\nabcde", HttpStep::done, 204, 0, ""},
      {"HTTP/1.1 204 No Content\r\nTransfer-Encoding: gzip\r\n\r\n", HttpStep::done, 204, 0, ""},
      {"HTTP/1.1 304 Not Modified\r\n\r\nabc", HttpStep::done, 304, 0, ""},
      // An error answer's body is read like any other.
      {"HTTP/1.1 404 Not Found\r\nContent-Length: 3\r\n\r\nabcdef", HttpStep::done, 404, 0, "abc"},
      {"HTTP/1.1 500 Oops\r\n" + chunked + "\r\n" + chunks, HttpStep::done, 500, 0, "abcde"},
      // Codings this reader cannot undo.
      {"HTTP/1.1 200 OK\r\nTransfer-Encoding: gzip\r\n\r\nabc", HttpStep::failed, 200,
       kNetErrorHttpCoding, ""},
      {"HTTP/1.1 200 OK\r\nTransfer-Encoding: gzip, chunked\r\n\r\n" + chunks, HttpStep::failed,
       200, kNetErrorHttpCoding, ""},
      {"HTTP/1.1 200 OK\r\n" + chunked + chunked + "\r\n" + chunks, HttpStep::failed, 200,
       kNetErrorHttpCoding, ""},
      {"HTTP/1.1 200 OK\r\nTransfer-Encoding: identity\r\n\r\nabc", HttpStep::failed, 200,
       kNetErrorHttpCoding, ""},
      {"HTTP/1.1 200 OK\r\nTransfer-Encoding: chunked" + std::string(300, ' ') + ", gzip\r\n\r\n" +
           chunks,
       HttpStep::failed, 200, kNetErrorHttpCoding, ""},
      // Framing that cannot be read, after what was decoded before it.
      {"HTTP/1.1 200 OK\r\n" + chunked + "\r\n3\r\nabc\r\nzz\r\n", HttpStep::failed, 200,
       kNetErrorHttpMalformed, "abc"},
      // A first line of another shape fails at its end, header or none.
      {"HTTP/2 200\r\n\r\nabc", HttpStep::failed, 0, kNetErrorHttpMalformed, ""},
      {"SSH-2.0-OpenSSH_9.2\r\n", HttpStep::failed, 0, kNetErrorHttpMalformed, ""},
      {"\r\n\r\nabc", HttpStep::failed, 0, kNetErrorHttpMalformed, ""},
      {"HTTP/1.1 100 Continue\r\n\r\nnonsense\r\n\r\n", HttpStep::failed, 0,
       kNetErrorHttpMalformed, ""},
      // A long reason is no matter.
      {"HTTP/1.1 200 " + std::string(1000, 'r') + "\r\n\r\nabc", HttpStep::more, 200, 0, "abc"},
  };
  for (const Case& c : cases) {
    SCOPED_TRACE(testing::PrintToString(c.answer.substr(0, 80)));
    for (size_t cut = 0; cut <= c.answer.size(); ++cut) {
      ReadResult r = read_chunks({c.answer.substr(0, cut), c.answer.substr(cut)}, 0);
      ASSERT_EQ(r.step, c.step) << "cut at " << cut;
      ASSERT_EQ(r.status, c.status) << "cut at " << cut;
      ASSERT_EQ(r.error, c.error) << "cut at " << cut;
      ASSERT_EQ(r.body, c.body) << "cut at " << cut;
    }
  }
}

}  // namespace
