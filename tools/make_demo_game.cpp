// make-demo-game: puts the demo game and its media files into a folder, the
// player's "Media" folder in the build, without replacing a file the user
// put there in place of one of them.
//
//   make-demo-game <folder> <record file>
//
// The record file (in the build's folder, never in <folder>) remembers what
// the last run wrote, so that the next run brings exactly those files up to
// date. A file missing from <folder> is written again.
#include <cstdio>
#include <string>
#include <vector>

#include "files/paths.h"
#include "tools/demo_game.h"
#include "tools/media_refresh.h"

int main(int argc, char** argv) {
  if (argc != 3) {
    std::fprintf(stderr, "usage: make-demo-game <folder> <record file>\n");
    return 2;
  }
  std::string folder = argv[1];
  if (folder.empty() || folder.back() != '/') folder += '/';
  if (!qvl_file_path_is_dir(folder.c_str()) && !qvl_file_path_make_dir(folder.c_str())) {
    std::fprintf(stderr, "make-demo-game: cannot make the folder %s\n", folder.c_str());
    return 1;
  }
  std::vector<MediaFile> files;
  if (!demo_game_media(files)) {
    std::fprintf(stderr, "make-demo-game: cannot make the demo game's files\n");
    return 1;
  }
  std::vector<MediaOutcome> outcomes;
  const bool ok = media_refresh(folder, argv[2], files, outcomes);
  bool file_failed = false;
  for (size_t i = 0; i < outcomes.size(); ++i) {
    const std::string name = folder + files[i].name;
    const char* path = name.c_str();
    switch (outcomes[i]) {
      case MediaOutcome::written:
        std::printf("make-demo-game: wrote %s\n", path);
        break;
      case MediaOutcome::kept:
        std::printf("make-demo-game: left %s as it is: it is not the file a build last"
                    " wrote there (remove it to have the demo's again)\n", path);
        break;
      case MediaOutcome::failed:
        std::fprintf(stderr, "make-demo-game: cannot write %s\n", path);
        file_failed = true;
        break;
      case MediaOutcome::current:
        break;
    }
  }
  if (!ok && !file_failed) std::fprintf(stderr, "make-demo-game: cannot write %s\n", argv[2]);
  return ok ? 0 : 1;
}
