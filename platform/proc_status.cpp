/*
 * Scans the status text line by line and copies out the rest of the first line that starts with
 * the key followed at once by a colon.
 */
#include "platform/proc_status.h"

#include <cstdio>
#include <cstring>

bool plat_proc_status_field(const char* key, std::string& value) {
  FILE* status = std::fopen("/proc/self/status", "re");
  if (!status) return false;
  const size_t key_length = std::strlen(key);
  char line[256];
  bool found = false;
  while (!found && std::fgets(line, sizeof line, status)) {
    // The colon test keeps a key from matching a longer field name that merely begins with it.
    if (std::strncmp(line, key, key_length) != 0 || line[key_length] != ':') continue;
    const char* text = line + key_length + 1;
    text += std::strspn(text, " \t");
    value.assign(text, std::strcspn(text, "\n"));
    found = true;
  }
  std::fclose(status);
  return found;
}
