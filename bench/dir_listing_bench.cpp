// The sorted directory listing of 10,000 entries against what a C programmer
// would write instead: readdir into an array, then qsort with strcasecmp.
#include <benchmark/benchmark.h>
#include <dirent.h>
#include <stdlib.h>
#include <strings.h>
#include <sys/stat.h>
#include <unistd.h>

#include <cstdio>
#include <cstdlib>
#include <cstring>
#include <string>
#include <vector>

#include "bench/warm_loop.h"
#include "files/dir_listing.h"
#include "platform/temp_folder.h"

namespace {

// Files the folder holds, and the item count each pass of either benchmark reports.
constexpr int kEntries = 10000;

// A folder of 10,000 empty files (shuffled names, 1 in 4 matching "*.png"),
// made once, made current, and removed at exit.
struct ListingFolder {
  // Stays empty when mkdtemp fails, so the destructor then skips rmdir.
  std::string dir;
  std::vector<std::string> files;
  ListingFolder() {
    char tmp[1024];
    qvl_os_temp_folder(tmp, sizeof tmp);
    std::string templ = std::string(tmp) + "qvl-bench-list.XXXXXX";
    if (mkdtemp(templ.data()) == nullptr) return;
    dir = templ;
    for (int i = 0; i < kEntries; ++i) {
      // The product wraps modulo 2^32 and scatters the prefixes, so creation order differs from
      // sorted order: i = 1 gives 2654435761, % 100000 = 35761, "F35761_1.dat"; the "_i" suffix
      // keeps names unique when prefixes collide.
      unsigned h = static_cast<unsigned>(i) * 2654435761u;
      files.push_back(dir + "/F" + std::to_string(h % 100000) + "_" + std::to_string(i) +
                      (i % 4 == 0 ? ".png" : ".dat"));
      if (FILE* f = std::fopen(files.back().c_str(), "w")) std::fclose(f);
    }
  }
  ~ListingFolder() {
    for (const std::string& f : files) unlink(f.c_str());
    if (!dir.empty()) rmdir(dir.c_str());
  }
};

void listing_folder() {
  // Built once on first use and removed at exit; the chdir runs on every call because
  // BM_ReaddirQsort opens "." and relies on the current folder.
  static ListingFolder folder;
  if (chdir(folder.dir.c_str()) != 0) std::perror("chdir");
}

void BM_ListDir(benchmark::State& state) {
  listing_folder();
  // Arg 1 filters to the 2,500 names with i % 4 == 0; Arg 0 takes every entry.
  BasicString pattern(state.range(0) ? "*.png" : "*.*");
  warm_then_time(state, [&pattern] {
    BasicArray<BasicString> out;
    benchmark::DoNotOptimize(qvl_file_list_dir(pattern, out));
  });
  state.SetItemsProcessed(state.iterations() * kEntries);
}

int compare_names(const void* a, const void* b) {
  return strcasecmp(*static_cast<char* const*>(a), *static_cast<char* const*>(b));
}

void BM_ReaddirQsort(benchmark::State& state) {
  listing_folder();
  warm_then_time(state, [] {
    std::vector<char*> names;
    DIR* dir = opendir(".");
    while (dirent* e = readdir(dir)) names.push_back(strdup(e->d_name));
    closedir(dir);
    // qsort hands compare_names pointers to the char* elements, hence its single dereference.
    std::qsort(names.data(), names.size(), sizeof(char*), compare_names);
    benchmark::DoNotOptimize(names.data());
    for (char* n : names) std::free(n);
  });
  state.SetItemsProcessed(state.iterations() * kEntries);
}

}  // namespace

BENCHMARK(BM_ListDir)->Arg(0)->Arg(1)->Unit(benchmark::kMillisecond);
BENCHMARK(BM_ReaddirQsort)->Unit(benchmark::kMillisecond);
