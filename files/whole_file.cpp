#include "files/whole_file.h"

#include <cstdint>
#include <cstdlib>

#include "files/mem_file.h"
#include "platform/file_io.h"

WholeFile::~WholeFile() {
  std::free(owned);
  channel.close();
}

namespace {

// Most such files are empty or a few hundred bytes (texts under /proc).
constexpr size_t kFirstPiece = size_t{4} << 10;

// A disk file that states a size of 0 may still hold bytes (a text under
// /proc or /sys): it is read to its end in growing pieces, up to max_size;
// a byte more refuses it, with the channel's size saying how much came.
bool read_unsized(WholeFile& file, int64_t max_size) {
  FileChannel& ch = file.channel;
  plat_file_read_to_end(ch.handle);
  const size_t most = static_cast<size_t>(max_size < INT32_MAX ? max_size : INT32_MAX) + 1;
  size_t capacity = 0;
  for (;;) {
    if (file.size == capacity) {
      capacity = capacity == 0 ? kFirstPiece : capacity * 2;
      if (capacity > most) capacity = most;
      void* grown = std::realloc(file.owned, capacity + 1);
      if (!grown) return false;
      file.owned = static_cast<uint8_t*>(grown);
    }
    size_t got = 0;
    if (!plat_file_read(ch.handle, file.owned + file.size, capacity - file.size, &got)) return false;
    if (got == 0) break;
    file.size += got;
    if (file.size == most) {
      ch.size = static_cast<int64_t>(file.size);
      return false;
    }
  }
  ch.size = static_cast<int64_t>(file.size);
  file.data = file.owned;
  return true;
}

}  // namespace

bool qvl_file_read_whole(const char* name, WholeFile& file, int64_t max_size) {
  if (!name || !file.channel.open_read(name)) return false;
  FileChannel& ch = file.channel;
  if (ch.handle && ch.size == 0) return read_unsized(file, max_size);
  if (ch.size < 0 || ch.size > INT32_MAX || ch.size > max_size) return false;
  file.size = static_cast<size_t>(ch.size);
  if (ch.block) {
    file.data = ch.block;
    return true;
  }
  file.owned = static_cast<uint8_t*>(std::malloc(file.size + 1));
  if (!file.owned || !ch.read(file.owned, static_cast<int>(file.size))) return false;
  file.data = file.owned;
  return true;
}

FileChannel qvl_file_whole_channel(const WholeFile& file) {
  FileChannel channel;
  channel.block = file.data;
  channel.size = static_cast<int64_t>(file.size);
  return channel;
}

bool qvl_file_replace_whole(const char* name, const void* data, size_t size) {
  if (!name || !*name || qvl_mem_file_is_name(name)) return false;
  PlatReplace replace;
  if (!plat_replace_begin(name, replace)) return false;
  if (!plat_file_write(replace.file, data, size)) {
    plat_replace_abandon(replace);
    return false;
  }
  return plat_replace_commit(replace);
}
