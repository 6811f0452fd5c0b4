// Files that state a size of 0 but hold text (texts under /proc): the
// whole-file read, which the loaders, the INI documents and the line cache
// stand on, reads them to their end, up to its bound, and a numbered file
// channel keeps the size the file states.
#include <gtest/gtest.h>

#include <string>

#include "core/basic_string.h"
#include "files/file_commands.h"
#include "files/line_cache.h"
#include "files/whole_file.h"
#include "tests/support/test_files.h"

namespace {

std::string whole(const char* name, int64_t bound, bool* read) {
  WholeFile file;
  *read = qvl_file_read_whole(name, file, bound);
  return *read ? std::string(reinterpret_cast<const char*>(file.data), file.size) : std::string();
}

TEST(UnsizedFiles, AreReadToTheirEndUpToTheBound) {
  // "Linux\n": 6 bytes, the same in every read.
  const char* ostype = "/proc/sys/kernel/ostype";
  const std::string honest = qvl_test::temp_path("honest.txt");
  qvl_test::write_file(honest, "Linux\n");
  const struct {
    const char* what;
    const char* name;
    int64_t bound;
    bool read;
    std::string starts;
  } cases[] = {
      {"a text of /proc", "/proc/self/status", INT32_MAX, true, "Name:"},
      {"a text of /proc at the bound", ostype, 6, true, "Linux\n"},
      {"a text of /proc past the bound", ostype, 5, false, ""},
      {"a file of the same bytes at the bound", honest.c_str(), 6, true, "Linux\n"},
      {"a file of the same bytes past the bound", honest.c_str(), 5, false, ""},
  };
  for (const auto& c : cases) {
    bool read = false;
    const std::string text = whole(c.name, c.bound, &read);
    EXPECT_EQ(read, c.read) << c.what;
    EXPECT_EQ(text.substr(0, c.starts.size()), c.starts) << c.what;
  }
  // The line cache holds the file's lines.
  BasicString line("unchanged");
  qvl_file_linecache_get_string(BasicString("/proc/self/status"), 0, line);
  EXPECT_EQ(std::string(line.c_str()).substr(0, 5), "Name:");
  qvl_file_linecache_flush();
  // A numbered channel ends where the size the file states ends.
  ASSERT_TRUE(qvl_file_channel_open(1, BasicString("/proc/self/status"), 1));
  EXPECT_TRUE(qvl_file_channel_eof(1));
  qvl_file_channel_close(1);
}

}  // namespace
