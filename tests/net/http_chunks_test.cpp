// The chunked-body decoder against bodies cut into pieces anywhere, broken
// framing, and its bounds on a size line and a size.
#include "net/http_chunks.h"

#include <gtest/gtest.h>

#include <string>
#include <vector>

namespace {

struct Decoded {
  std::string body;
  bool done = false;
  bool failed = false;
};

// Feeds the pieces in turn, each through a copy of its own, as received
// bytes are.
Decoded decode(const std::vector<std::string>& pieces) {
  HttpChunkDecoder decoder;
  Decoded d;
  for (std::string piece : pieces) {
    const int n = decoder.decode(piece.data(), static_cast<int>(piece.size()));
    d.body.append(piece.data(), static_cast<size_t>(n));
  }
  d.done = decoder.done();
  d.failed = decoder.failed();
  return d;
}

// The same body and end wherever the pieces cut it: in two at every place,
// and a byte at a time.
void expect_alike_in_any_pieces(const std::string& encoded, const Decoded& expected) {
  for (size_t cut = 0; cut <= encoded.size(); ++cut) {
    Decoded d = decode({encoded.substr(0, cut), encoded.substr(cut)});
    ASSERT_EQ(d.body, expected.body) << "cut at " << cut;
    ASSERT_EQ(d.done, expected.done) << "cut at " << cut;
    ASSERT_EQ(d.failed, expected.failed) << "cut at " << cut;
  }
  std::vector<std::string> single_bytes;
  for (char c : encoded) single_bytes.emplace_back(1, c);
  Decoded d = decode(single_bytes);
  EXPECT_EQ(d.body, expected.body);
  EXPECT_EQ(d.done, expected.done);
  EXPECT_EQ(d.failed, expected.failed);
}

TEST(HttpChunkDecoder, DecodesBodiesWhereverThePiecesCutThem) {
  struct Case {
    std::string encoded, body;
  } cases[] = {
      {"5\r\nhello\r\n7\r\n, world\r\n0\r\n\r\n", "hello, world"},
      {"0\r\n\r\n", ""},
      // Hex in either case, leading zeros.
      {"A\r\n0123456789\r\n00b\r\nabcdefghijk\r\n0000\r\n\r\n", "0123456789abcdefghijk"},
      // Extensions, with blanks before them, are skipped.
      {"5;name=value\r\nhello\r\n5 \t; x=\"a;b\"\r\nworld\r\n0;last\r\n\r\n", "helloworld"},
      // Trailer lines are skipped up to the empty line.
      {"3\r\nabc\r\n0\r\nExpires: never\r\nX-Sum: 1\r\n\r\n", "abc"},
      // Lines ending in "\n" alone, as the header's may.
      {"3\nabc\n0\n\n", "abc"},
      // Data that looks like framing is data.
      {"9\r\n0\r\n\r\n1\r\nx\r\n0\r\n\r\n", "0\r\n\r\n1\r\nx"},
      {std::string("4\r\na\0\nb\r\n0\r\n\r\n", 14), std::string("a\0\nb", 4)},
      // What follows the body's end is not read.
      {"3\r\nabc\r\n0\r\n\r\nHTTP/1.1 200 OK\r\n\r\n", "abc"},
  };
  for (const Case& c : cases) {
    SCOPED_TRACE(testing::PrintToString(c.encoded));
    expect_alike_in_any_pieces(c.encoded, {c.body, true, false});
  }
}

// A body whose bytes stop before the last chunk's end is neither done nor
// failed: only the connection's end tells it was cut short.
TEST(HttpChunkDecoder, ABodyCutShortIsNotDone) {
  for (const char* cut : {"", "5", "5\r", "5\r\n", "5\r\nhel", "5\r\nhello", "5\r\nhello\r\n",
                          "5\r\nhello\r\n0\r\n", "5\r\nhello\r\n0\r\nX: 1\r\n"}) {
    SCOPED_TRACE(testing::PrintToString(std::string(cut)));
    Decoded d = decode({cut});
    EXPECT_FALSE(d.done);
    EXPECT_FALSE(d.failed);
  }
}

TEST(HttpChunkDecoder, BrokenFramingFailsAfterTheDataBeforeIt) {
  struct Case {
    std::string encoded, body;  // body: what was decoded before the fault
  } cases[] = {
      {"zz\r\nhello\r\n0\r\n\r\n", ""},                  // not hex
      {"\r\n", ""},                                      // no size
      {" 5\r\nhello\r\n", ""},                           // a blank before it
      {"-5\r\nhello\r\n", ""},
      {"0x5\r\nhello\r\n", ""},
      {"5 5\r\nhello\r\n", ""},
      {";x\r\nhello\r\n", ""},                           // an extension without a size
      {"5\rhello\r\n", ""},                              // "\r" without "\n"
      {"3\r\nabcd\r\n0\r\n\r\n", "abc"},                 // no line end after the data
      {"3\r\nabc\rX0\r\n\r\n", "abc"},
      {"3\r\nabc\r\r\n0\r\n\r\n", "abc"},
      {"3\r\nabc\r\nzz\r\n", "abc"},
      {"8000000000000000\r\n", ""},                      // past the largest size
      {"10000000000000000\r\n", ""},
      {"fffffffffffffffffffffffffffffff\r\n", ""},
  };
  for (const Case& c : cases) {
    SCOPED_TRACE(testing::PrintToString(c.encoded));
    expect_alike_in_any_pieces(c.encoded, {c.body, false, true});
  }
  // Nothing is read once it failed.
  HttpChunkDecoder decoder;
  std::string broken = "zz\r\n";
  decoder.decode(broken.data(), static_cast<int>(broken.size()));
  std::string more = "3\r\nabc\r\n0\r\n\r\n";
  EXPECT_EQ(decoder.decode(more.data(), static_cast<int>(more.size())), 0);
  EXPECT_TRUE(decoder.failed());
}

// A size line up to its bound is read, digits or extension alike; a byte
// past it fails, wherever the pieces cut it.
TEST(HttpChunkDecoder, SizeLinesAreReadUpToTheirBound) {
  const int bound = HttpChunkDecoder::kMaxSizeLine;
  struct Case {
    std::string line;
    bool fits;
  } cases[] = {
      {"1;" + std::string(bound - 2, 'x'), true},
      {"1;" + std::string(bound - 1, 'x'), false},
      {std::string(bound - 1, '0') + "1", true},
      {std::string(bound, '0') + "1", false},
      {"1" + std::string(bound - 1, ' '), true},
      {"1" + std::string(bound, ' '), false},
  };
  for (const Case& c : cases) {
    SCOPED_TRACE(c.line.size());
    const std::string encoded = c.line + "\r\nA\r\n0\r\n\r\n";
    Decoded d = decode({encoded});
    EXPECT_EQ(d.failed, !c.fits);
    EXPECT_EQ(d.body, c.fits ? "A" : "");
    // A line that never ends fails at the bound, not at its end.
    EXPECT_EQ(decode({c.line}).failed, !c.fits);
  }
}

// The largest size is taken as a count, without memory: its data flows
// through as it comes.
TEST(HttpChunkDecoder, TheLargestSizeIsACountOnly) {
  HttpChunkDecoder decoder;
  std::string head = "7fffffffffffffff\r\nabc";
  EXPECT_EQ(decoder.decode(head.data(), static_cast<int>(head.size())), 3);
  EXPECT_EQ(head.substr(0, 3), "abc");
  std::string more(100000, 'd');
  EXPECT_EQ(decoder.decode(more.data(), static_cast<int>(more.size())), 100000);
  EXPECT_FALSE(decoder.failed());
  EXPECT_FALSE(decoder.done());
}

}  // namespace
