// A body sent with "Transfer-Encoding: chunked", decoded as it arrives in
// pieces of any size: each chunk is a size line in hex (extensions after a
// ';' are skipped), its data and a line end; a size of 0 ends the body,
// after trailer lines that are skipped up to an empty line.
//
// Nothing is kept but counters, so a server's sizes cost no memory: a size
// is only how many of the following bytes are data. A line ends with "\n",
// "\r\n" alike, as the header's lines do.
#pragma once

#include <cstdint>

class HttpChunkDecoder {
 public:
  // The longest size line, its extensions included and its line end not:
  // far beyond any server's, short enough that a line that never ends is
  // found out early.
  static constexpr int kMaxSizeLine = 1024;
  // The largest chunk: sizes past it would overflow the count.
  static constexpr uint64_t kMaxChunk = INT64_MAX;

  // Decodes length bytes in place: the chunk data among them moves to the
  // front of data, in order, and their number is returned. Bytes after the
  // end of the body are left unread; nothing is read once decoding failed.
  int decode(char* data, int length);

  bool done() const { return state_ == State::done; }
  bool failed() const { return state_ == State::failed; }

 private:
  enum class State {
    size,        // the hex digits of a size line
    size_blank,  // blanks after the digits, before an extension or the end
    extension,   // ";..." up to the line end
    size_lf,     // a "\r" ended the size line; its "\n" is due
    data,        // the chunk's bytes
    data_end,    // the line end after the data
    data_lf,     // its "\r" came; the "\n" is due
    trailer,     // trailer lines, up to an empty one
    done,
    failed,
  };

  void size_byte(char c);
  void size_line_end();
  void data_end_byte(char c);
  void trailer_byte(char c);
  void fail() { state_ = State::failed; }

  State state_ = State::size;
  uint64_t size_ = 0;    // the size line's value so far, then the data still due
  int digits_ = 0;       // hex digits of the size line
  int line_length_ = 0;  // bytes of the size line so far
  int line_ends_ = 0;    // trailer: "\n" since the last byte other than "\r"
};
