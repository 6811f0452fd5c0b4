// Scene packages: images and objects listed in one INI text, loaded into one
// object slot from disk or from the archive appended to the program.
#include <GL/gl.h>
#include <gtest/gtest.h>
#include <sys/stat.h>
#include <unistd.h>

#include <cstdio>
#include <cstdlib>
#include <string>
#include <vector>

#include "files/file_resolve.h"
#include "files/mem_file.h"
#include "files/strongbox.h"
#include "files/whole_file.h"
#include "gfx2d/image_files.h"
#include "gfx3d/commands3d.h"
#include "gfx3d/rainbows3d.h"
#include "gfx3d/scene_package.h"
#include "tests/gfx2d/gfx_fixture.h"
#include "tests/support/child_process.h"
#include "tests/support/test_files.h"
#include "tools/hostile_files.h"

#ifndef SBPACK_PATH
#error "SBPACK_PATH must name the sbpack tool"
#endif

namespace {

class ScenePackage : public GfxWindowFixture<64, 64> {
 protected:
  void SetUp() override {
    GfxWindowFixture::SetUp();
    dir_ = qvl_test::temp_dir();
    engine_ = new Rainbows3D(gfx_);
    qvl_x3d_engine = engine_;
  }
  void TearDown() override {
    qvl_arc_release();
    qvl_x3d_engine = nullptr;
    delete engine_;
    GfxWindowFixture::TearDown();
  }

  // A 2 x 2 image of one colour (red, green, blue bytes).
  void write_png(const std::string& path, uint8_t r, uint8_t g, uint8_t b) {
    std::vector<uint8_t> rgba;
    for (int i = 0; i < 4; ++i) rgba.insert(rgba.end(), {r, g, b, 255});
    ASSERT_TRUE(qvl_png_save(path.c_str(), rgba.data(), 2, 2));
  }

  // A strip of `count` vertices written as a binary object file.
  void write_object(const std::string& path, int count) {
    testing::internal::CaptureStdout();
    qvl_x3d_object_begin(4000);
    for (int i = 0; i < count; ++i) qvl_x3d_object_add_vertex(i, i % 2, 0, 0, 0, 0xFFFFFF);
    qvl_x3d_object_end();
    testing::internal::GetCapturedStdout();
    ASSERT_EQ(qvl_x3d_object_save(BasicString(path.c_str()), 4000), 1);
    qvl_x3d_object_load(BasicString(), 4000);
  }

  // The package of the tests: three images of which the second is
  // missing, two objects, texture numbers 1 and 3 for the first object and
  // 7 (past the list) and -1 for the second.
  void write_scene(const std::string& folder) {
    mkdir(folder.c_str(), 0777);
    write_png(folder + "wood.png", 200, 100, 0);
    write_png(folder + "stone.png", 90, 90, 90);
    write_object(folder + "table.kvd", 4);
    write_object(folder + "chair.kvd", 5);
    qvl_test::write_file(folder + "room.kvw",
                         ";KVW scene\n[textures]\ncount=3\n1=wood.png\n2=missing.png\n"
                         "3=stone.png\n[objects]\ncount=2\n1=table.kvd\n1ta=1\n1tb=3\n"
                         "2=chair.kvd\n2ta=7\n2tb=-1\n");
  }

  void expect_scene(int n) {
    const ObjectSlot& slot = engine_->objects[n];
    EXPECT_EQ(slot.used, 1);
    EXPECT_EQ(slot.package, 1);
    ASSERT_EQ(slot.textures.count, 3);
    EXPECT_TRUE(glIsTexture(slot.textures[0]));
    EXPECT_EQ(slot.textures[1], 0u);  // missing: the others still load
    EXPECT_TRUE(glIsTexture(slot.textures[2]));
    ASSERT_EQ(slot.parts.count, 2);
    EXPECT_EQ(slot.parts[0].frames[0].triangles.count, 6);
    EXPECT_EQ(slot.parts[1].frames[0].triangles.count, 9);
    EXPECT_GT(slot.parts[1].frames[0].bound_radius, 1.0f);
    EXPECT_EQ(slot.parts[0].texture_a, 0);
    EXPECT_EQ(slot.parts[0].texture_b, 2);
    EXPECT_EQ(slot.parts[1].texture_a, -1);  // past the list: none
    EXPECT_EQ(slot.parts[1].texture_b, -1);
    EXPECT_EQ(qvl_x3d_object_face_count(n), 5);
  }

  std::string dir_;
  Rainbows3D* engine_ = nullptr;
};

TEST_F(ScenePackage, LoadsItsImagesAndObjectsFromItsFolder) {
  write_scene(dir_ + "scenes/");
  qvl_x3d_object_load(BasicString((dir_ + "scenes/room.kvw").c_str()), 12);
  expect_scene(12);
  // Loading something else over it releases the package's textures.
  const uint32_t wood = engine_->objects[12].textures[0];
  qvl_x3d_object_load(BasicString("nothing.kvd"), 12);
  EXPECT_EQ(engine_->objects[12].used, 0);
  EXPECT_EQ(engine_->objects[12].textures.count, 0);
  EXPECT_FALSE(glIsTexture(wood));
}

// The package, its images and its objects exist only in the archive packed
// onto the program: the package comes as the reader's memory block, and
// each name it lists is looked up while that block is being loaded from.
TEST_F(ScenePackage, LoadsFromTheAppendedArchive) {
  const std::string media = dir_ + "pack/";
  write_scene(media);
  const std::string exe = dir_ + "player";
  qvl_test::write_file(exe, qvl_test::read_file("/bin/true"));
  std::string command = std::string(SBPACK_PATH) + " " + exe;
  for (const char* name : {"room.kvw", "wood.png", "stone.png", "table.kvd", "chair.kvd"})
    command += " " + media + name;
  ASSERT_EQ(std::system((command + " > /dev/null").c_str()), 0);
  ASSERT_EQ(std::system(("rm -r " + media).c_str()), 0);
  qvl_arc_create();
  qvl_arc_set_paths(BasicString(exe.c_str()), BasicString(exe.c_str()));

  // The reader pins the block it hands out: a file opened on it stays
  // readable after the next lookup has released the block.
  BasicString package("Media/scenes/room.kvw");
  ASSERT_TRUE(qvl_file_resolve(package));
  ASSERT_TRUE(qvl_mem_file_is_name(package.c_str()));
  {
    WholeFile open;
    ASSERT_TRUE(qvl_file_read_whole(package.c_str(), open));
    BasicString next("wood.png");
    ASSERT_TRUE(qvl_file_resolve(next));
    EXPECT_FALSE(qvl_mem_file_known(package.c_str()));  // released by the lookup
    ASSERT_GE(open.size, 4u);
    EXPECT_EQ(std::string(reinterpret_cast<const char*>(open.data), 4), ";KVW");
  }

  qvl_x3d_object_load(BasicString("Media/scenes/room.kvw"), 30);
  expect_scene(30);
}

// What a package costs is bounded whatever it lists: its textures together
// and its objects together (it may name the same file thousands of times).
// Past either limit it is refused, the error log says which, and the slot
// is left empty, with the textures already made deleted.
TEST_F(ScenePackage, PackagesPastTheirLimitsAreRefused) {
  write_png(dir_ + "a.png", 1, 2, 3);   // 4 pixels, 16 x 16 texels as uploaded
  write_object(dir_ + "strip.kvd", 5);  // 6 records giving 3 triangles
  const int64_t object = qvl_kvd_object_records(1, 6, 3);
  const std::string name = dir_ + "p.kvw";
  qvl_test::write_file(name, ";KVW\n[textures]\ncount=3\n1=a.png\n2=a.png\n3=a.png\n"
                             "[objects]\ncount=3\n1=strip.kvd\n2=strip.kvd\n3=strip.kvd\n");
  struct Case {
    const char* what;
    PackageLimits limits;
    bool loaded;
    std::string logged;
  } cases[] = {
      {"at both limits", {3 * object, 768}, true, ""},
      {"a texel short", {3 * object, 767}, false, "Bad scene package: its textures take more than 767 texels: "},
      {"a record short", {3 * object - 1, 768}, false,
       "Bad scene package: its objects take more than " + std::to_string(3 * object - 1) + " records: "},
  };
  for (const Case& c : cases) {
    unlink((dir_ + "ErrorLog.txt").c_str());
    ObjectSlot& slot = engine_->objects[5];
    slot.clear_parts(true);
    EXPECT_EQ(qvl_x3d_load_package(name.c_str(), slot, 0x8000FF, c.limits), c.loaded) << c.what;
    EXPECT_EQ(slot.used, c.loaded ? 1 : 0) << c.what;
    EXPECT_EQ(slot.textures.count, c.loaded ? 3 : 0) << c.what;
    EXPECT_EQ(slot.parts.count, c.loaded ? 3 : 0) << c.what;
    if (c.loaded) {
      EXPECT_EQ(slot.parts[2].frames[0].triangles.count, 9) << c.what;
      EXPECT_EQ(qvl_test::error_log(), "") << c.what;
    } else {
      EXPECT_NE(qvl_test::error_log().find(c.logged + name + "\n"), std::string::npos)
          << c.what << ": " << qvl_test::error_log();
    }
  }
}

// A texture is counted from its header before it is decoded, at the sides
// it is uploaded with: one texel past what is left refuses the package even
// where it could not be decoded at all (a 33 x 64 PNG header with no data
// behind it, 2,112 pixels making 64 x 64 texels).
TEST_F(ScenePackage, TexturesAreCountedFromTheirHeadersBeforeTheyAreDecoded) {
  qvl_test::write_file(dir_ + "stub.png", hostile::png_declaring(33, 64));
  const std::string name = dir_ + "p.kvw";
  qvl_test::write_file(name, hostile::package_of_texture("stub.png"));
  for (const int64_t texels : {4095, 4096}) {
    unlink((dir_ + "ErrorLog.txt").c_str());
    ObjectSlot& slot = engine_->objects[5];
    slot.clear_parts(true);
    const bool loaded = qvl_x3d_load_package(name.c_str(), slot, 0x8000FF, {kKvdMaxRecords, texels});
    EXPECT_EQ(loaded, texels == 4096) << texels;
    EXPECT_EQ(qvl_test::error_log().find("its textures take more than 4095 texels") !=
                  std::string::npos,
              texels == 4095)
        << qvl_test::error_log();
  }
}

// A 60-byte package naming a valid 32 KB PNG of 16384 x 16384 blank 1-bit
// pixels: decoding the PNG would take 1 GB and 10 s; it is refused from
// the PNG's header, within 64 MB.
TEST(ScenePackageCost, AHugeTextureIsRefusedBeforeItIsDecoded) {
  const std::string dir = qvl_test::temp_dir();
  qvl_test::write_file(dir + "blank.png", hostile::png_blank(16384, 16384, 0, 1, 9));
  const std::string name = dir + "p.kvw";
  qvl_test::write_file(name, hostile::package_of_texture("blank.png"));
  const auto cost = qvl_test::measure_in_child([&name] {
    ObjectSlot slot;
    std::printf(qvl_x3d_load_package(name.c_str(), slot, 0x8000FF) ? "loaded\n" : "refused\n");
  }, 600, 60);
  EXPECT_FALSE(cost.stopped) << cost.peak_mb << " MB";
  EXPECT_EQ(cost.result.out, "refused\n");
  EXPECT_LT(cost.peak_mb, 64.0);
  EXPECT_NE(qvl_test::error_log().find("its textures take more than " +
                                       std::to_string(kTexMaxTexels) + " texels"),
            std::string::npos);
}

// Packages of 2 KB PNGs: three of 4097 x 4097 fit a budget of pixels yet
// take 1,163 MB, since each makes 8192 x 8192 texels. Three of 4096 x 4096
// are the most a package may hold and load; a fourth, or three of 4097,
// refuse the package before the one past the budget is decoded.
TEST(ScenePackageCost, TexturesAreWeighedAsTheTexelsTheyMake) {
  const std::string dir = qvl_test::temp_dir();
  qvl_test::write_file(dir + "4096.png", hostile::png_blank(4096, 4096, 0, 1, 9));
  qvl_test::write_file(dir + "4097.png", hostile::png_blank(4097, 4097, 0, 1, 9));
  const struct {
    const char* what;
    std::string text;
    bool loaded;
  } cases[] = {
      {"three of 4097 x 4097", hostile::package_of_textures("4097.png", 3), false},
      {"four of 4096 x 4096", hostile::package_of_textures("4096.png", 4), false},
      {"three of 4096 x 4096", hostile::package_of_textures("4096.png", 3), true},
  };
  for (const auto& c : cases) {
    const std::string name = dir + "p.kvw";
    qvl_test::write_file(name, c.text);
    const auto cost = qvl_test::measure_in_child([&name] {
      auto* gfx = new OpenGLRainbows();
      qvl_gfx_rainbows = gfx;
      if (!gfx->create_window(nullptr, 64, 64, 0, 60, 0, 0)) std::_Exit(10);
      ObjectSlot slot;
      std::printf(qvl_x3d_load_package(name.c_str(), slot, 0x8000FF) ? "loaded\n" : "refused\n");
    }, 1200, 60);
    EXPECT_FALSE(cost.stopped) << c.what << ": " << cost.peak_mb << " MB";
    EXPECT_EQ(cost.result.out, c.loaded ? "loaded\n" : "refused\n") << c.what;
    // Three textures made before the fourth is refused cost what the
    // driver and the allocator make of them (about 300 MB on llvmpipe,
    // more under the sanitizers); a first texture past the budget, nothing.
    if (c.text == cases[0].text) {
      EXPECT_LT(cost.peak_mb, 400.0) << c.what;
    }
  }
}

// A package's objects are weighed as a whole before any is built: together
// they may build what one file as large as the distinct files they come
// from may. A 98-byte package naming a 64 KB object (2.1 million records,
// all its size allows) four times would take 830 MB building four copies,
// and twice 450 MB: each is refused before anything is built, under any
// names that reach the one file, while the object named once, and an
// honest tree named four times, load.
TEST(ScenePackageCost, ObjectsAreWeighedAsAWholeBeforeAnyIsBuilt) {
  const std::string dir = qvl_test::temp_dir();
  qvl_test::write_file(dir + "face_64.kvd", hostile::kvd_face_64k());
  qvl_test::write_file(dir + "tree.kvd", hostile::kvd_grid(2000, 6));
  const struct {
    const char* what;
    std::vector<std::string> objects;
    bool loaded;
    double most_mb;
  } cases[] = {
      {"the 64 KB object once", {"face_64.kvd"}, true, 400},
      {"the 64 KB object twice", {"face_64.kvd", "face_64.kvd"}, false, 100},
      {"the 64 KB object four times", {"face_64.kvd", "face_64.kvd", "face_64.kvd", "face_64.kvd"}, false, 100},
      {"the 64 KB object under two names", {"face_64.kvd", "./FACE_64.kvd"}, false, 100},
      {"a tree four times", {"tree.kvd", "tree.kvd", "tree.kvd", "tree.kvd"}, true, 200},
      {"the 64 KB object and a tree", {"face_64.kvd", "tree.kvd"}, true, 400},
  };
  ASSERT_EQ(hostile::package_of_objects(cases[2].objects).size(), 98u);
  for (const auto& c : cases) {
    const std::string name = dir + "p.kvw";
    qvl_test::write_file(name, hostile::package_of_objects(c.objects));
    unlink((dir + "ErrorLog.txt").c_str());
    const auto cost = qvl_test::measure_in_child([&] {
      ObjectSlot slot;
      const bool loaded = qvl_x3d_load_package(name.c_str(), slot, 0x8000FF);
      std::printf("%s %d\n", loaded ? "loaded" : "refused", slot.parts.count);
    }, 1200, 60);
    EXPECT_FALSE(cost.stopped) << c.what << ": " << cost.peak_mb << " MB";
    EXPECT_EQ(cost.result.out, c.loaded ? "loaded " + std::to_string(c.objects.size()) + "\n"
                                         : std::string("refused 0\n"))
        << c.what;
    EXPECT_LT(cost.peak_mb, c.most_mb) << c.what;
    EXPECT_EQ(qvl_test::error_log().find("its objects take more than") != std::string::npos,
              !c.loaded)
        << c.what << ": " << qvl_test::error_log();
  }
}

TEST_F(ScenePackage, EmptyAndMalformedPackages) {
  struct Case {
    const char* what;
    const char* text;
    int used;
    bool logged;
  } cases[] = {
      {"empty", ";KVW\n[textures]\ncount=0\n[objects]\ncount=0\n", 1, false},
      {"no sections", ";KVW\n", 1, false},
      {"negative count", ";KVW\n[textures]\ncount=-1\n", 0, true},
      {"count beyond its keys", ";KVW\n[objects]\ncount=2000000000\n1=a.kvd\n", 0, true},
      {"count beyond the limit", ";KVW\n[textures]\ncount=5000\n", 0, true},
  };
  for (const Case& c : cases) {
    unlink((dir_ + "ErrorLog.txt").c_str());
    qvl_test::write_file(dir_ + "p.kvw", c.text);
    qvl_x3d_object_load(BasicString((dir_ + "p.kvw").c_str()), 5);
    const ObjectSlot& slot = engine_->objects[5];
    EXPECT_EQ(slot.used, c.used) << c.what;
    EXPECT_EQ(slot.package, c.used) << c.what;
    EXPECT_EQ(slot.textures.count, 0) << c.what;
    EXPECT_EQ(slot.parts.count, 0) << c.what;
    EXPECT_EQ(qvl_test::error_log().find("Bad scene package") != std::string::npos, c.logged)
        << c.what << ": " << qvl_test::error_log();
  }
}

}  // namespace
