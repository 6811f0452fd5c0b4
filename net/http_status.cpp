#include "net/http_status.h"

namespace {

constexpr std::string_view kVersion = "HTTP/1.";

bool is_digit(char c) { return c >= '0' && c <= '9'; }

}  // namespace

int qvl_http_status_of_line(std::string_view line) {
  // "HTTP/1.x NNN" is twelve bytes; a reason follows a blank.
  constexpr size_t kCodeEnd = 12;
  if (line.size() < kCodeEnd || line.substr(0, kVersion.size()) != kVersion) return -1;
  if (!is_digit(line[7]) || line[8] != ' ') return -1;
  if (line.size() > kCodeEnd && line[kCodeEnd] != ' ') return -1;
  int status = 0;
  for (size_t i = 9; i < kCodeEnd; ++i) {
    if (!is_digit(line[i])) return -1;
    status = status * 10 + (line[i] - '0');
  }
  // Classes 1 to 5 are all HTTP has; another first digit is no status.
  return status >= 100 && status <= 599 ? status : -1;
}
