#include "net/http_response.h"

#include <cstring>
#include <string_view>

#include "net/http_status.h"
#include "net/net_error.h"
#include "platform/ascii.h"

namespace {

// Longer header lines are kept only this far: enough for the status, every
// field name and any length or coding this reader accepts.
constexpr size_t kLineKept = 256;

// The field's value when the line is that field ("Name: value", the name
// in any case), else null.
const char* field_value(const std::string& line, const char* name) {
  const size_t n = std::strlen(name);
  if (line.size() <= n || line[n] != ':' || !plat_ascii_equal_nocase_n(line.c_str(), name, n)) return nullptr;
  return line.c_str() + n + 1;
}

bool is_blank(char c) { return c == ' ' || c == '\t' || c == '\r'; }

// A Content-Length value: digits between optional blanks; -1 for anything
// else.
int64_t parse_length(const char* v) {
  while (*v == ' ' || *v == '\t') ++v;
  int64_t length = 0;
  const char* digits = v;
  for (; *v >= '0' && *v <= '9'; ++v) {
    if (length > (INT64_MAX - 9) / 10) return -1;
    length = length * 10 + (*v - '0');
  }
  if (v == digits) return -1;
  while (is_blank(*v)) ++v;
  return *v == 0 ? length : -1;
}

// A Transfer-Encoding value that is "chunked" alone, in any case.
bool only_chunked(const char* v) {
  std::string_view s(v);
  while (!s.empty() && is_blank(s.front())) s.remove_prefix(1);
  while (!s.empty() && is_blank(s.back())) s.remove_suffix(1);
  return s.size() == 7 && plat_ascii_equal_nocase_n(s.data(), "chunked", 7);
}

// The status line without the "\r" bytes before its "\n".
std::string_view without_carriage_returns(const std::string& line) {
  std::string_view s(line);
  while (!s.empty() && s.back() == '\r') s.remove_suffix(1);
  return s;
}

}  // namespace

HttpResponseReader::HttpResponseReader(char* buffer, int buffer_size, bool full_buffer_ends)
    : buffer_(buffer), buffer_size_(buffer_size), full_buffer_ends_(full_buffer_ends),
      room_(buffer_size) {
  if (buffer_ && buffer_size_ > 0) buffer_[0] = 0;
}

HttpStep HttpResponseReader::take(char* chunk, int length, const char** body, int* body_length) {
  *body = chunk + length;
  *body_length = 0;
  if (error_ != 0) return HttpStep::failed;
  int start = 0;
  const bool first_piece = !in_body_;
  if (!in_body_) {
    start = read_head(chunk, length);
    if (error_ != 0) return HttpStep::failed;
    if (!in_body_) return HttpStep::more;
    if (framing_ == Framing::none) return HttpStep::done;
  }
  char* piece = chunk + start;
  int n = length - start;
  if (framing_ == Framing::length) {
    if (n > left_) n = static_cast<int>(left_);
    left_ -= n;
  } else if (framing_ == Framing::chunked) {
    n = chunks_.decode(piece, n);
  }
  *body = piece;
  *body_length = n;
  const bool full = copy_to_buffer(piece, n);
  if (chunks_.failed()) {
    error_ = kNetErrorHttpMalformed;
    return HttpStep::failed;
  }
  if ((framing_ == Framing::length && left_ == 0) || chunks_.done()) return HttpStep::done;
  // A buffer filled by the first piece keeps the transfer going to its end;
  // one filled later ends it, unless the body is wanted whole all the same.
  return full && !first_piece && full_buffer_ends_ ? HttpStep::done : HttpStep::more;
}

// The bytes of the chunk that belong to heads, up to the final one's end.
int HttpResponseReader::read_head(const char* chunk, int length) {
  int at = 0;
  while (at < length) {
    const char c = chunk[at++];
    if (c != '\n') {
      // The header ends with the second line end in a row; "\r" does not
      // count either way, so "\r\n\r\n", "\n\n" and their mixtures all end
      // it.
      if (c != '\r') line_ends_ = 0;
      if (line_.size() < kLineKept) line_ += c;
      else line_cut_ = true;
      continue;
    }
    ++line_ends_;
    if (!end_line()) break;
    if (line_ends_ == 2 && end_head()) break;
  }
  return at;
}

// False when the line shows the answer cannot be read.
bool HttpResponseReader::end_line() {
  if (head_status_ == 0) {
    head_status_ = qvl_http_status_of_line(without_carriage_returns(line_));
    if (head_status_ < 0) error_ = kNetErrorHttpMalformed;
  } else {
    header_field();
  }
  line_.clear();
  line_cut_ = false;
  return error_ == 0;
}

void HttpResponseReader::header_field() {
  if (const char* v = field_value(line_, "content-length")) {
    const int64_t length = line_cut_ ? -1 : parse_length(v);
    if (length < 0 || (length_ >= 0 && length != length_)) length_unusable_ = true;
    else length_ = length;
  } else if (const char* coding = field_value(line_, "transfer-encoding")) {
    // Codings stack in the order applied; only chunked alone, given once,
    // is one this reader can undo.
    const bool chunked = !line_cut_ && coding_ == Coding::none && only_chunked(coding);
    coding_ = chunked ? Coding::chunked : Coding::other;
  }
}

// True at the end of the final answer's head; an informational answer's
// end starts the next head.
bool HttpResponseReader::end_head() {
  if (qvl_http_status_informational(head_status_)) {
    next_head();
    return false;
  }
  in_body_ = true;
  status_ = head_status_;
  if (qvl_http_status_without_body(status_)) {
    framing_ = Framing::none;
  } else if (coding_ == Coding::other) {
    error_ = kNetErrorHttpCoding;
  } else if (coding_ == Coding::chunked) {
    framing_ = Framing::chunked;  // a length beside chunks does not count
  } else if (length_ >= 0 && !length_unusable_) {
    framing_ = Framing::length;
    left_ = length_;
  }
  return true;
}

void HttpResponseReader::next_head() {
  line_ends_ = 0;
  head_status_ = 0;
  length_ = -1;
  length_unusable_ = false;
  coding_ = Coding::none;
}

bool HttpResponseReader::copy_to_buffer(const char* piece, int length) {
  if (!buffer_ || room_ <= 1) return false;
  int span = length < room_ - 1 ? length : room_ - 1;
  char* end = buffer_ + (buffer_size_ - room_);
  // Text up to a 0 byte of the body, zeros for the rest of the span.
  const void* nul = std::memchr(piece, 0, static_cast<size_t>(span));
  int text = nul ? static_cast<int>(static_cast<const char*>(nul) - piece) : span;
  std::memcpy(end, piece, static_cast<size_t>(text));
  std::memset(end + text, 0, static_cast<size_t>(span - text) + 1);
  room_ -= span;
  return room_ <= 1;
}
