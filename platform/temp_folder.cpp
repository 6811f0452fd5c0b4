#include "platform/temp_folder.h"

#include <sys/stat.h>
#include <unistd.h>

#include <cstdlib>
#include <cstring>

namespace {

// A folder this user may make files in: one that is missing, or a file, or
// another user's closed folder would swallow every temporary file.
bool writable_folder(const char* dir) {
  struct stat st;
  return stat(dir, &st) == 0 && S_ISDIR(st.st_mode) && access(dir, W_OK | X_OK) == 0;
}

}  // namespace

int qvl_os_temp_folder(char* out, int size) {
  if (!out || size <= 0) return 0;
  const char* dir = std::getenv("TMPDIR");
  if (!dir || !*dir || !writable_folder(dir)) dir = "/tmp/";
  size_t n = std::strlen(dir);
  bool needs_slash = dir[n - 1] != '/';
  if (n + (needs_slash ? 1 : 0) + 1 > static_cast<size_t>(size)) {
    dir = "/tmp/";
    n = 5;
    needs_slash = false;
    if (n + 1 > static_cast<size_t>(size)) {
      out[0] = '\0';
      return 0;
    }
  }
  std::memcpy(out, dir, n);
  if (needs_slash) out[n++] = '/';
  out[n] = '\0';
  return static_cast<int>(n);
}
