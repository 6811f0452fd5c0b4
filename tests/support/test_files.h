// Files of a test in its own temporary folder.
#pragma once

#include <dirent.h>
#include <gtest/gtest.h>
#include <sys/stat.h>
#include <unistd.h>

#include <string>
#include <vector>

#include "platform/file_io.h"
#include "tests/support/child_process.h"

namespace qvl_test {

// name inside the test's temporary folder.
inline std::string temp_path(const std::string& name) { return temp_dir() + name; }

// What the runtime has written to its error log in the temporary folder.
inline std::string error_log() { return read_file(temp_path("ErrorLog.txt")); }

// Creates (or replaces) the file with exactly these bytes.
inline void write_file(const std::string& path, const std::string& bytes) {
  PlatFile* f = plat_file_open(path.c_str(), PlatOpenMode::create);
  ASSERT_NE(f, nullptr) << path;
  ASSERT_TRUE(plat_file_write(f, bytes.data(), bytes.size()));
  plat_file_close(f);
}

// A fresh folder of that name in the test's temporary folder, made current
// so that relative names land in it; returns its path.
inline std::string enter_fresh_folder(const std::string& name) {
  std::string dir = temp_path(name);
  mkdir(dir.c_str(), 0777);
  EXPECT_EQ(chdir(dir.c_str()), 0);
  return dir;
}

// The names in a folder, "." and ".." aside.
inline std::vector<std::string> folder_entries(const std::string& folder) {
  std::vector<std::string> names;
  DIR* d = opendir(folder.c_str());
  if (!d) return names;
  while (dirent* e = readdir(d))
    if (std::string(e->d_name) != "." && std::string(e->d_name) != "..") names.push_back(e->d_name);
  closedir(d);
  return names;
}

// How many names in the test's temporary folder start with prefix: the
// temporary files a save or a player may leave behind.
inline int temp_entries_starting(const std::string& prefix) {
  int n = 0;
  for (const std::string& name : folder_entries(temp_dir())) n += name.rfind(prefix, 0) == 0;
  return n;
}

}  // namespace qvl_test
