// libFuzzer target for the HTTP response reader, its status line and its
// chunk decoder. The first byte sizes the text buffer, the second sets
// where the chunks are cut, the rest is the answer. Whatever the cuts, the
// reader must come to the same body, status, end and reason; never give
// more than an announced length or a piece outside its chunk; never write
// outside the buffer; and leave the buffer a NUL-terminated prefix of the
// body's text.
#include <cstddef>
#include <cstdint>
#include <cstdlib>
#include <cstring>
#include <string>
#include <vector>

#include "net/http_response.h"

namespace {

struct Outcome {
  std::string body;
  HttpStep step = HttpStep::more;
  int status = 0;
  int error = 0;
  bool at_close = false;  // whether a close after the last chunk would end the body well
};

Outcome feed(const char* data, int size, const std::vector<int>& cuts, char* buffer,
             int buffer_size) {
  HttpResponseReader reader(buffer, buffer_size);
  Outcome o;
  int at = 0;
  for (size_t i = 0; i <= cuts.size(); ++i) {
    int end = i < cuts.size() ? cuts[i] : size;
    // A copy of exactly the chunk's bytes, as the receive buffer holds
    // them, so the sanitizer sees any read or write past it.
    std::vector<char> chunk(data + at, data + end);
    const char* body;
    int length;
    o.step = reader.take(chunk.data(), end - at, &body, &length);
    // The decoded piece lies inside the chunk and is never longer.
    if (length < 0 || body < chunk.data() || body + length > chunk.data() + chunk.size())
      std::abort();
    if (reader.body_left() < -1) std::abort();  // more body than announced
    if (length > 0 && !reader.in_body()) std::abort();
    o.body.append(body, static_cast<size_t>(length));
    at = end;
    if (o.step != HttpStep::more) break;
  }
  o.status = reader.status();
  o.error = reader.error();
  o.at_close = reader.ends_at_close();
  if ((o.step == HttpStep::failed) != (o.error != 0)) std::abort();
  if (reader.in_body() && (o.status < 200 || o.status > 599)) std::abort();
  return o;
}

bool same(const Outcome& a, const Outcome& b) {
  return a.body == b.body && a.step == b.step && a.status == b.status && a.error == b.error &&
         a.at_close == b.at_close;
}

}  // namespace

extern "C" int LLVMFuzzerTestOneInput(const uint8_t* data, size_t size) {
  if (size < 2 || size > 65536) return 0;
  const int buffer_size = data[0] % 64;
  const unsigned step = data[1] % 16 + 1;
  const char* response = reinterpret_cast<const char*>(data + 2);
  const int length = static_cast<int>(size - 2);

  std::vector<int> cuts;
  for (int at = static_cast<int>(step); at < length; at += static_cast<int>(step) + at % 3)
    cuts.push_back(at);

  const Outcome whole = feed(response, length, {}, nullptr, 0);
  if (!same(feed(response, length, cuts, nullptr, 0), whole)) std::abort();

  // Exactly the buffer's size, so the sanitizer sees any write past it. A
  // buffer filled by a later piece may end the reading early, with a
  // prefix of the body.
  std::vector<char> buffer(buffer_size > 0 ? buffer_size : 1);
  const Outcome kept = feed(response, length, cuts, buffer_size > 0 ? buffer.data() : nullptr,
                            buffer_size);
  if (kept.step == HttpStep::done && !same(kept, whole)) {
    if (kept.status != whole.status || kept.body.size() > whole.body.size() ||
        whole.body.compare(0, kept.body.size(), kept.body) != 0)
      std::abort();
  } else if (!same(kept, whole)) {
    std::abort();
  }

  if (buffer_size > 0) {
    const void* nul = std::memchr(buffer.data(), 0, buffer.size());
    if (!nul) std::abort();
    size_t text = static_cast<size_t>(static_cast<const char*>(nul) - buffer.data());
    if (whole.body.compare(0, text, buffer.data(), text) != 0) std::abort();
  }
  return 0;
}
