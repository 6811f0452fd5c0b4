// make-demo-game run as the build runs it on the player's Media folder: the
// demo's files go in where none is or where a build's own older ones are,
// while a game (or a font) that the user put there stays as it was.
#include <gtest/gtest.h>
#include <sys/stat.h>
#include <sys/wait.h>
#include <unistd.h>

#include <algorithm>
#include <cstdlib>
#include <functional>
#include <string>
#include <vector>

#include "game/gamefile.h"
#include "platform/directory.h"
#include "tests/support/test_files.h"
#include "tools/demo_game.h"
#include "tools/media_refresh.h"

#ifndef MAKE_DEMO_GAME_PATH
#error "MAKE_DEMO_GAME_PATH must name the make-demo-game tool"
#endif

namespace {

std::string text_of(const std::vector<uint8_t>& bytes) {
  return std::string(bytes.begin(), bytes.end());
}

// The lines of a run's output that tell of a file left as it was.
std::string left_lines(const std::string& out) {
  std::string lines;
  size_t pos = 0;
  while (pos < out.size()) {
    const size_t end = std::min(out.find('\n', pos), out.size());
    if (out.compare(pos, 21, "make-demo-game: left ") == 0) lines += out.substr(pos, end - pos + 1);
    pos = end + 1;
  }
  return lines;
}

// A game of the user's own: another title and other text than the demo's.
std::string users_game() {
  Tgame g;
  demo_game_build(g);
  g.title.assign_cstr("My Game");
  g.game_text.assign_cstr("MY GAME\n\nPress fire");
  std::vector<uint8_t> bytes;
  BasicString reason;
  EXPECT_TRUE(gamefile_encode(g, bytes, reason));
  return text_of(bytes);
}

class DemoMedia : public ::testing::Test {
 protected:
  void SetUp() override {
    ASSERT_TRUE(demo_game_media(demo_));
    // An older writer's files: the same names and sizes, other bytes.
    older_ = demo_;
    for (MediaFile& f : older_) f.bytes[f.bytes.size() / 2] ^= 0x5A;
  }

  // A build folder of its own per run, laid out as the real one: Media at
  // its top, the record beside the tool.
  void fresh_build() {
    build_ = qvl_test::temp_path("build" + std::to_string(++builds_) + "/");
    ASSERT_EQ(mkdir(build_.c_str(), 0777), 0);
    ASSERT_EQ(mkdir((build_ + "tools").c_str(), 0777), 0);
    media_ = build_ + "Media";
    record_ = build_ + "tools/demo-media.record";
  }
  void make_media() { ASSERT_EQ(mkdir(media_.c_str(), 0777), 0); }
  std::string in_media(const std::string& name) const { return media_ + "/" + name; }

  // What an earlier build left: these files in Media and in the record.
  void earlier_build_wrote(const std::vector<MediaFile>& files) {
    make_media();
    std::vector<MediaOutcome> outcomes;
    ASSERT_TRUE(media_refresh(media_ + "/", record_, files, outcomes));
  }

  // The build's step: the tool with the build's arguments. Its exit status;
  // out_ receives what it printed.
  int run_tool() {
    const std::string out = build_ + "out.txt";
    const std::string command =
        std::string(MAKE_DEMO_GAME_PATH) + " " + media_ + " " + record_ + " > " + out + " 2>&1";
    const int status = std::system(command.c_str());
    out_ = qvl_test::read_file(out);
    return WIFEXITED(status) ? WEXITSTATUS(status) : -1;
  }

  std::string left_line(const std::string& name) const {
    return "make-demo-game: left " + in_media(name) + " as it is";
  }

  std::vector<std::string> media_names() const {
    std::vector<PlatDirEntry> entries;
    plat_dir_list(media_.c_str(), entries);
    std::vector<std::string> names;
    for (const PlatDirEntry& e : entries)
      if (e.name != "." && e.name != "..") names.push_back(e.name);
    std::sort(names.begin(), names.end());
    return names;
  }

  std::vector<MediaFile> demo_, older_;
  std::string build_, media_, record_, out_;
  int builds_ = 0;
};

TEST_F(DemoMedia, ReplacesOnlyWhatABuildWrote) {
  const std::string game = users_game();
  // The user's font has the demo font's size: only its bytes tell it apart.
  std::string font = text_of(demo_[1].bytes);
  font[font.size() / 3] ^= 0x21;

  struct Case {
    const char* what;
    std::function<void()> before;  // what earlier builds and the user left
    std::vector<std::string> kept;  // the user's files, to stay as they are
  } cases[] = {
      {"a first build, before Media exists", [] {}, {}},
      {"an older demo a build wrote is brought up to date",
       [&] { earlier_build_wrote(older_); }, {}},
      // The README's recipe followed, then a rebuild that relinks the writer.
      {"the user's game over the demo is kept",
       [&] {
         earlier_build_wrote(demo_);
         qvl_test::write_file(in_media("zzz_game.zemo"), game);
       },
       {"zzz_game.zemo"}},
      {"the user's game is kept while the older font and pictures are brought up to date",
       [&] {
         earlier_build_wrote(older_);
         qvl_test::write_file(in_media("zzz_game.zemo"), game);
       },
       {"zzz_game.zemo"}},
      {"the user's game in a Media made before any build is kept",
       [&] {
         make_media();
         qvl_test::write_file(in_media("zzz_game.zemo"), game);
       },
       {"zzz_game.zemo"}},
      {"the user's font alone is kept",
       [&] {
         earlier_build_wrote(older_);
         qvl_test::write_file(in_media("ingamefont.png"), font);
       },
       {"ingamefont.png"}},
      {"a file the user removed is written again",
       [&] {
         earlier_build_wrote(older_);
         ASSERT_EQ(unlink(in_media("zzz_game.zemo").c_str()), 0);
       },
       {}},
      // A build folder from before the record was kept, or a build stopped
      // between a file and the record.
      {"today's demo without a record counts as the build's",
       [&] {
         make_media();
         ASSERT_TRUE(demo_game_write_media(media_ + "/"));
       },
       {}},
  };
  for (const Case& c : cases) {
    SCOPED_TRACE(c.what);
    fresh_build();
    c.before();
    std::vector<std::string> before(demo_.size());
    for (size_t i = 0; i < demo_.size(); ++i)
      before[i] = qvl_test::read_file(in_media(demo_[i].name));

    ASSERT_EQ(run_tool(), 0) << out_;
    std::vector<std::string> names;
    for (size_t i = 0; i < demo_.size(); ++i) {
      const std::string& name = demo_[i].name;
      names.push_back(name);
      const bool kept = std::find(c.kept.begin(), c.kept.end(), name) != c.kept.end();
      const std::string now = qvl_test::read_file(in_media(name));
      if (kept) {
        EXPECT_EQ(now, before[i]) << name << " was replaced";
        EXPECT_NE(out_.find(left_line(name)), std::string::npos) << out_;
      } else {
        EXPECT_EQ(now, text_of(demo_[i].bytes)) << name << " is not the demo's";
        EXPECT_EQ(out_.find(left_line(name)), std::string::npos) << out_;
      }
    }
    // No record, no temporary file among the user's files.
    std::sort(names.begin(), names.end());
    EXPECT_EQ(media_names(), names);

    // The next build writes nothing and says the same of the user's files.
    const std::string first = out_;
    ASSERT_EQ(run_tool(), 0) << out_;
    EXPECT_EQ(out_.find("make-demo-game: wrote"), std::string::npos) << out_;
    EXPECT_EQ(left_lines(out_), left_lines(first));
  }
}

// Nothing is written, and the run fails, where the build cannot have
// what it asks for.
TEST_F(DemoMedia, FailsWithoutTouchingAnything) {
  fresh_build();
  // Media that is a file, not a folder.
  qvl_test::write_file(media_, "not a folder");
  EXPECT_EQ(run_tool(), 1);
  EXPECT_NE(out_.find("cannot make the folder"), std::string::npos) << out_;
  EXPECT_EQ(qvl_test::read_file(media_), "not a folder");

  // The way it used to be run, without a record: it could only overwrite.
  fresh_build();
  make_media();
  qvl_test::write_file(in_media("zzz_game.zemo"), "mine");
  const std::string command = std::string(MAKE_DEMO_GAME_PATH) + " " + media_ + " > /dev/null 2>&1";
  const int status = std::system(command.c_str());
  EXPECT_TRUE(WIFEXITED(status) && WEXITSTATUS(status) == 2);
  EXPECT_EQ(qvl_test::read_file(in_media("zzz_game.zemo")), "mine");
}

}  // namespace
