#include "net/http_get.h"

#include <cerrno>
#include <cstdint>
#include <cstring>
#include <string>
#include <vector>

#include "net/http_request.h"
#include "net/http_response.h"
#include "net/http_status.h"
#include "net/net_error.h"
#include "net/net_resolve.h"
#include "net/socket_table.h"
#include "net/sockets.h"
#include "platform/file_io.h"

namespace {

constexpr int kDefaultHttpPort = 80;
constexpr int kWorkBufferSize = 16384;

// A CR or LF would end the request line or the Host line early and let the
// rest pass as header lines of the caller's making.
bool header_safe(const char* text) { return std::strpbrk(text, "\r\n") == nullptr; }

// The same for a language string, whose stored bytes may hold a NUL that
// would cut the text the request carries.
bool header_safe(const BasicString& text) {
  return std::memchr(text.text, 0, static_cast<size_t>(text.length)) == nullptr &&
         header_safe(text.text);
}

// The reason a download's file cannot be made or kept.
int file_error(int error) {
  switch (error) {
    case ENOENT:
    case ENOTDIR: return kNetErrorPathNotFound;
    case EACCES:
    case EPERM:
    case EROFS:
    case EISDIR:
    case EBUSY: return kNetErrorAccessDenied;
    default: return qvl_net_error_from_errno(error);
  }
}

// One transfer from the connected request on; true at its good end.
class Transfer {
 public:
  Transfer(const char* file_name, char* buffer, int buffer_size)
      : file_name_(file_name), reader_(buffer, buffer_size, /*full_buffer_ends=*/!file_name) {}
  // A transfer that did not finish leaves the old file as it was.
  ~Transfer() { plat_replace_abandon(replace_); }

  bool open_file() {
    if (!file_name_) return true;
    if (plat_replace_begin(file_name_, replace_)) return true;
    qvl_net_set_error(file_error(errno));
    return false;
  }

  // The whole exchange; the connection is closed when it returns, the
  // reason of a failure kept.
  bool run(const char* host, const char* path, int port, int timeout_ms) {
    bool ok = exchange(host, path, port, timeout_ms);
    if (slot_ >= 0) {
      const int reason = qvl_net_last_error();
      qvl_net_close(slot_);
      slot_ = -1;
      qvl_net_set_error(reason);
    }
    return ok;
  }

 private:
  bool exchange(const char* host, const char* path, int port, int timeout_ms) {
    const int limit = qvl_net_clamp_timeout(timeout_ms);
    NetAddress address = qvl_net_resolve(host, port == 0 ? kDefaultHttpPort : port);
    slot_ = qvl_net_tcp_connect(address, limit);
    if (slot_ < 0) return false;
    qvl_net_set_blocking(slot_, false);

    const std::string request = qvl_http_request(host, path, port);
    if (qvl_net_send(slot_, request.data(), static_cast<int>(request.size()), nullptr, limit) <= 0)
      return false;

    return read_answer(limit);
  }

  // Reads until the answer is over; true at its good end.
  bool read_answer(int limit) {
    std::vector<char> work(kWorkBufferSize);
    for (;;) {
      int n = qvl_net_receive(slot_, work.data(), static_cast<int>(work.size()) - 1, false);
      if (n == 0) return ended();
      if (n == -1) return false;
      if (n == -2) {
        int waited = qvl_net_wait_readable(slot_, limit);
        if (waited < 0) return false;
        if (waited == 0) {
          qvl_net_set_error(kNetErrorTimedOut);
          return false;
        }
        continue;
      }
      const HttpStep step = take(work.data(), n);
      if (step == HttpStep::failed) return false;
      if (step == HttpStep::done) return finish();
    }
  }

  // One piece received, its body written to the file.
  HttpStep take(char* data, int length) {
    const char* body;
    int body_length;
    const HttpStep step = reader_.take(data, length, &body, &body_length);
    const bool success = qvl_http_status_success(reader_.status());
    // An error answer's body is never the file.
    if (body_length > 0 && replace_.file && success &&
        !plat_file_write(replace_.file, body, static_cast<size_t>(body_length))) {
      qvl_net_set_error(file_error(errno));
      return HttpStep::failed;
    }
    if (step == HttpStep::failed) qvl_net_set_error(reader_.error());
    // Of an error answer only the text is of use; once the buffer is full,
    // or without one, the rest is not worth waiting for.
    if (step == HttpStep::more && reader_.in_body() && !success && !reader_.keeps_more())
      return HttpStep::done;
    return step;
  }

  // The server ended the connection. A reset breaks off the transfer, and
  // so does an end before the body's end where the answer says where that
  // is (its length or its last chunk), or before the header is complete:
  // either way there is no whole body, and a download must not replace the
  // old file with it.
  bool ended() {
    if (qvl_net_last_error() == kNetErrorConnectionReset) return false;
    if (!reader_.ends_at_close()) {
      qvl_net_set_error(kNetErrorConnectionReset);
      return false;
    }
    return finish();
  }

  // The answer is over, the socket closed. A success puts the file in place
  // of the target; any other status is a failure that keeps the old file,
  // with the status in the last error.
  bool finish() {
    qvl_net_close(slot_);
    slot_ = -1;
    if (!qvl_http_status_success(reader_.status())) {
      qvl_net_set_error(qvl_net_http_status_error(reader_.status()));
      return false;
    }
    qvl_net_set_error(0);
    if (!replace_.file) return true;
    if (plat_replace_commit(replace_)) return true;
    qvl_net_set_error(file_error(errno));
    return false;
  }

  const char* file_name_;
  HttpResponseReader reader_;
  PlatReplace replace_;
  int slot_ = -1;
};

}  // namespace

bool qvl_http_get(const char* host, const char* path, int port, const char* file_name,
                  char* buffer, int buffer_size, int timeout_ms) {
  if (!header_safe(host) || !header_safe(path)) {
    qvl_net_set_error(kNetErrorInvalidArgument);
    return false;
  }
  Transfer transfer(file_name, buffer, buffer_size);
  if (!transfer.open_file()) return false;
  NetLibraryRef library;
  library.take();
  bool ok = transfer.run(host, path, static_cast<uint16_t>(port), timeout_ms);
  // The reference goes back either way, and its release must not hide the
  // reason of a failure.
  const int reason = qvl_net_last_error();
  library.release();
  qvl_net_set_error(reason);
  return ok;
}

int qvl_http_get_to_file(const BasicString& host, const BasicString& path, int port,
                         const BasicString& file_name, int timeout_ms) {
  if (!header_safe(host) || !header_safe(path)) {
    qvl_net_set_error(kNetErrorInvalidArgument);
    return 0;
  }
  return qvl_http_get(host.text, path.text, port, file_name.text, nullptr, 0, timeout_ms) ? 1 : 0;
}

BasicString qvl_http_get_to_string(const BasicString& host, const BasicString& path, int port,
                                   int n, int timeout_ms) {
  BasicString r;
  if (!header_safe(host) || !header_safe(path)) {
    qvl_net_set_error(kNetErrorInvalidArgument);
    return r;
  }
  // n below 1 keeps nothing, but the request still goes out.
  char* buffer = nullptr;
  if (n >= 1 && n < INT32_MAX - 1) {
    r.reserve(n + 1, false);
    buffer = r.text;
  }
  qvl_http_get(host.text, path.text, port, nullptr, buffer, buffer ? n + 1 : 0, timeout_ms);
  if (buffer) r.sync_length();
  return r;
}
