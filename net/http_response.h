// Reading an HTTP answer as it arrives in pieces of any size: the status
// line and header, whatever piece boundaries fall inside them, informational
// (1xx) answers skipped, then the body as its framing gives it, optionally
// copied into a text buffer.
//
// The body ends at the announced Content-Length, at the last chunk of a
// chunked one (decoded), at the header for 204 and 304, and otherwise when
// the server closes the connection. A Content-Length counts only when it is
// one plain number given once (or alike each time), and not beside a
// transfer coding; another coding than chunked cannot be read. The header
// costs no more memory than one line's start, however long it runs.
#pragma once

#include <cstdint>
#include <string>

#include "net/http_chunks.h"

enum class HttpStep {
  more,    // the answer goes on
  done,    // its body is complete, or a later piece filled a buffer that
           // may end the reading
  failed,  // it cannot be read: error() tells why
};

class HttpResponseReader {
 public:
  // buffer of buffer_size bytes receives the body's first buffer_size - 1
  // bytes as text (cut at a 0 byte of the body) and a NUL; null or a size
  // below 2 keeps nothing. A buffer filled by the first body piece keeps
  // the reading going to the body's end; one filled by a later piece ends
  // it when full_buffer_ends, else only stops taking text, for a caller
  // that wants the whole body besides the text.
  HttpResponseReader(char* buffer, int buffer_size, bool full_buffer_ends = true);

  // Takes the next bytes received, which it may rewrite: a chunked body is
  // decoded in place. The body among them is given back in body /
  // body_length (a span of chunk, possibly empty; never past the body's
  // end). Nothing is taken once the answer is done or failed.
  HttpStep take(char* chunk, int length, const char** body, int* body_length);

  bool in_body() const { return in_body_; }
  // The final answer's status once its header is in, else 0.
  int status() const { return status_; }
  // The reason of a failed step: kNetErrorHttpMalformed or
  // kNetErrorHttpCoding.
  int error() const { return error_; }
  // Whether the connection's end here completes the body: one that has
  // neither a length nor chunks and runs to the close.
  bool ends_at_close() const { return in_body_ && error_ == 0 && framing_ == Framing::close; }
  // Whether the buffer takes more of the body.
  bool keeps_more() const { return buffer_ && room_ > 1; }
  // The body bytes still due by the announced length; -1 when none counts.
  int64_t body_left() const { return in_body_ && framing_ == Framing::length ? left_ : -1; }

 private:
  enum class Framing { close, length, chunked, none };
  enum class Coding { none, chunked, other };

  int read_head(const char* chunk, int length);
  bool end_line();
  void header_field();
  bool end_head();
  void next_head();
  // Copies a body piece into the buffer; true when it left the room at 1
  // or less.
  bool copy_to_buffer(const char* piece, int length);

  char* buffer_;
  int buffer_size_;
  bool full_buffer_ends_;
  int room_;              // bytes of the buffer left, its final NUL's included
  int error_ = 0;

  // The head being read.
  int line_ends_ = 0;     // "\n" seen since the last byte that was not "\r"
  std::string line_;      // the line being read (its start, at most)
  bool line_cut_ = false; // the line ran past what is kept of it
  int head_status_ = 0;   // 0 until the head's status line is read
  int64_t length_ = -1;   // the announced body length; -1 none
  bool length_unusable_ = false;  // lengths that disagree or cannot be read
  Coding coding_ = Coding::none;

  // The final answer.
  bool in_body_ = false;
  int status_ = 0;
  Framing framing_ = Framing::close;
  int64_t left_ = -1;     // body bytes still due by the length
  HttpChunkDecoder chunks_;
};
