/*
 * Decodes a chunked body in place, one byte at a time through a state machine: decode copies data
 * runs forward in bulk and passes every framing byte to size_byte, data_end_byte or trailer_byte
 * by state. size_line_end leads from a size line to the data, or to the trailer for a size of 0.
 * Once done or failed, decode reads nothing and returns 0.
 */
#include "net/http_chunks.h"

#include <cstring>

namespace {

int hex_value(char c) {
  if (c >= '0' && c <= '9') return c - '0';
  if (c >= 'a' && c <= 'f') return c - 'a' + 10;
  if (c >= 'A' && c <= 'F') return c - 'A' + 10;
  return -1;
}

bool is_blank(char c) { return c == ' ' || c == '\t'; }

}  // namespace

int HttpChunkDecoder::decode(char* data, int length) {
  int out = 0;
  int at = 0;
  while (at < length && state_ != State::done && state_ != State::failed) {
    if (state_ == State::data) {
      // The data moves down over the framing already read, in one piece.
      const int available = length - at;
      // span is the smaller of the data due and the bytes at hand: with size_ 10 and 4 bytes left,
      // 4 move and 6 stay due for the next call.
      const int span =
          size_ < static_cast<uint64_t>(available) ? static_cast<int>(size_) : available;
      // out never passes at, since framing bytes advance only at; the two ranges may overlap,
      // hence memmove.
      if (out != at) std::memmove(data + out, data + at, static_cast<size_t>(span));
      out += span;
      at += span;
      size_ -= static_cast<uint64_t>(span);
      if (size_ == 0) state_ = State::data_end;
      continue;
    }
    const char c = data[at++];
    switch (state_) {
      case State::size:
      case State::size_blank:
      case State::extension: size_byte(c); break;
      case State::size_lf:
        if (c == '\n') size_line_end();
        else fail();
        break;
      case State::data_end:
      case State::data_lf: data_end_byte(c); break;
      case State::trailer: trailer_byte(c); break;
      default: break;
    }
  }
  return out;
}

void HttpChunkDecoder::size_byte(char c) {
  if (c == '\n') return size_line_end();
  if (c == '\r') {
    state_ = State::size_lf;
    return;
  }
  if (++line_length_ > kMaxSizeLine) return fail();
  if (state_ == State::extension) return;
  if (state_ == State::size) {
    const int digit = hex_value(c);
    if (digit >= 0) {
      // Up to kMaxChunk >> 4, size_ * 16 + 15 still fits within kMaxChunk.
      if (size_ > (kMaxChunk >> 4)) return fail();
      size_ = size_ * 16 + static_cast<uint64_t>(digit);
      ++digits_;
      return;
    }
    if (digits_ == 0) return fail();
  }
  if (is_blank(c)) state_ = State::size_blank;
  else if (c == ';') state_ = State::extension;
  else fail();
}

void HttpChunkDecoder::size_line_end() {
  if (digits_ == 0) return fail();
  digits_ = 0;
  line_length_ = 0;
  if (size_ > 0) {
    state_ = State::data;
    return;
  }
  // The last chunk's size line is the first line end of the trailer.
  line_ends_ = 1;
  state_ = State::trailer;
}

void HttpChunkDecoder::data_end_byte(char c) {
  if (c == '\n') {
    state_ = State::size;
    return;
  }
  // A "\r" counts only right after the data; a second one fails.
  if (c == '\r' && state_ == State::data_end) state_ = State::data_lf;
  else fail();
}

// The trailer ends as the header does: at the second "\n" in a row, "\r"
// counting neither way.
void HttpChunkDecoder::trailer_byte(char c) {
  if (c == '\n') {
    if (++line_ends_ == 2) state_ = State::done;
  } else if (c != '\r') {
    line_ends_ = 0;
  }
}
