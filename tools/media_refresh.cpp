// Which files in Media a build may bring up to date: those it wrote itself,
// told apart from the user's by the record the build keeps of them.
#include "tools/media_refresh.h"

#include <algorithm>
#include <cstdio>
#include <map>

#include "files/whole_file.h"
#include "platform/file_io.h"

namespace {

// What a build last wrote under one name.
struct Written {
  uint64_t size = 0;
  uint64_t sum = 0;
  bool operator==(const Written&) const = default;
};
using Record = std::map<std::string, Written>;

// 64-bit FNV-1a: no file of the user's comes near one of ours by chance,
// and the record needs nothing stronger, since nobody forges a game to
// have it overwritten.
uint64_t checksum(const uint8_t* data, size_t size) {
  uint64_t h = 0xcbf29ce484222325ull;
  for (size_t i = 0; i < size; ++i) {
    h ^= data[i];
    h *= 0x100000001b3ull;
  }
  return h;
}

Written written(const std::vector<uint8_t>& bytes) {
  return {bytes.size(), checksum(bytes.data(), bytes.size())};
}

// A line per file: its size, its checksum in hexadecimal and its name. A
// record that is missing or cannot be read is empty: then only a file that
// holds the build's bytes already counts as the build's.
Record read_record(const std::string& path) {
  Record record;
  WholeFile file;
  if (!qvl_file_read_whole(path.c_str(), file, 1 << 20)) return record;
  const std::string text(reinterpret_cast<const char*>(file.data), file.size);
  size_t pos = 0;
  while (pos < text.size()) {
    size_t end = std::min(text.find('\n', pos), text.size());
    const std::string line = text.substr(pos, end - pos);
    pos = end + 1;
    unsigned long long size = 0, sum = 0;
    int name_at = 0;
    if (std::sscanf(line.c_str(), "%llu %llx %n", &size, &sum, &name_at) == 2 && name_at > 0 &&
        size_t(name_at) < line.size())
      record[line.substr(size_t(name_at))] = {size, sum};
  }
  return record;
}

bool write_record(const std::string& path, const Record& record) {
  std::string text;
  for (const auto& [name, file] : record) {
    char head[48];
    std::snprintf(head, sizeof head, "%llu %016llx ", (unsigned long long)file.size,
                  (unsigned long long)file.sum);
    text += head + name + '\n';
  }
  return qvl_file_replace_whole(path.c_str(), text.data(), text.size());
}

enum class There { nothing, same_bytes, builds, other };

// What stands at path: nothing, these very bytes, what a build last wrote
// (last, when the record knows the name) or anything else. A file whose
// size fits neither is someone else's without being read, however large.
There what_is_there(const std::string& path, const std::vector<uint8_t>& bytes,
                    const Written* last) {
  const PlatPathInfo info = plat_path_info(path.c_str());
  if (!info.exists) return There::nothing;
  if (info.is_dir) return There::other;
  const uint64_t size = uint64_t(info.size);
  if (size != bytes.size() && (last == nullptr || size != last->size)) return There::other;
  WholeFile there;
  if (!qvl_file_read_whole(path.c_str(), there)) return There::other;
  if (there.size == bytes.size() && std::equal(bytes.begin(), bytes.end(), there.data))
    return There::same_bytes;
  if (last != nullptr && Written{there.size, checksum(there.data, there.size)} == *last)
    return There::builds;
  return There::other;
}

}  // namespace

bool media_refresh(const std::string& folder, const std::string& record_path,
                   const std::vector<MediaFile>& files, std::vector<MediaOutcome>& outcomes) {
  Record record = read_record(record_path);
  Record saved = record;
  bool ok = true;
  outcomes.clear();
  for (const MediaFile& file : files) {
    const std::string path = folder + file.name;
    const auto last = record.find(file.name);
    const There there =
        what_is_there(path, file.bytes, last == record.end() ? nullptr : &last->second);
    MediaOutcome outcome = MediaOutcome::kept;
    if (there == There::same_bytes) {
      outcome = MediaOutcome::current;
    } else if (there != There::other) {
      outcome = qvl_file_replace_whole(path.c_str(), file.bytes.data(), file.bytes.size())
                    ? MediaOutcome::written
                    : MediaOutcome::failed;
    }
    outcomes.push_back(outcome);
    if (outcome == MediaOutcome::failed) ok = false;
    if (outcome != MediaOutcome::written && outcome != MediaOutcome::current) continue;
    record[file.name] = written(file.bytes);
    // Recorded before the next file is touched: a build stopped in between
    // still knows every file it wrote.
    if (record != saved) {
      if (write_record(record_path, record)) saved = record;
      else ok = false;
    }
  }
  return ok;
}
