#include "platform/debugger.h"

#include <unistd.h>

#include <cstdio>
#include <cstdlib>
#include <cstring>
#include <string>

#include "platform/append_file.h"
#include "platform/fd_write.h"
#include "platform/proc_status.h"

namespace {

const char* debug_log_file() {
  const char* path = std::getenv("QVL_DEBUG_LOG");
  return (path && *path) ? path : nullptr;
}

// Looks the attached state up on every call, as a debugger may attach or
// detach while the program runs.
bool tracer_attached() {
  std::string pid;
  return plat_proc_status_field("TracerPid", pid) && std::atoi(pid.c_str()) != 0;
}

}  // namespace

bool qvl_os_debugger_attached() { return debug_log_file() != nullptr || tracer_attached(); }

void qvl_os_debugger_output(const char* text) {
  if (!text) return;
  size_t n = std::strlen(text);
  if (const char* path = debug_log_file()) {
    qvl_os_append_file(path, text, n);
    return;
  }
  std::fflush(stderr);
  plat_fd_write_all(STDERR_FILENO, text, n);
}
