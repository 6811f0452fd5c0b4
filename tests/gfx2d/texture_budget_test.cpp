// What a picture costs once it is a texture: the texels weighed before a
// file is decoded, camera photos loading within a bound while small files
// declaring larger pictures are refused, uploads that make the same
// textures without a padded copy, and sizes from the program itself held
// to the driver's limit instead.
#include <GL/gl.h>
#include <gtest/gtest.h>

#include <cstdio>
#include <cstring>
#include <string>
#include <vector>

#include "gfx2d/image_files.h"
#include "gfx2d/read_back.h"
#include "gfx2d/sprite_table.h"
#include "gfx2d/texture_upload.h"
#include "tests/gfx2d/gfx_fixture.h"
#include "tests/gfx2d/image_fixtures.h"
#include "tests/support/child_process.h"
#include "tests/support/test_files.h"
#include "tools/hostile_files.h"

namespace {

// The most a photo's load may raise the memory by (docs/player.md).
constexpr double kPhotoPeakMb = 700;

TEST(TextureBudget, TexelsAreCountedAtTheUploadedSidesWithTheMips) {
  EXPECT_EQ(qvl_tex_texels_for(1, 1, false), 256);
  EXPECT_EQ(qvl_tex_texels_for(17, 16, false), 512);
  // 4096 x 4096 and its twin: 4096^2 + 4096^2 + 2048^2 + ... + 1.
  EXPECT_EQ(qvl_tex_texels_for(4096, 4096, true), 16777216 + 22369621);
  // The twin is square: its side is the shorter one.
  EXPECT_EQ(qvl_tex_texels_for(64, 16, true), 64 * 16 + 341);
  EXPECT_EQ(qvl_tex_texels_for(8193, 8191, false), int64_t{16384} * 8192);
  // Sides a PNG header may declare: held at 2^30, no overflow.
  EXPECT_EQ(qvl_tex_texels_for(int64_t{1} << 32, int64_t{1} << 32, false), int64_t{1} << 60);
  EXPECT_EQ(qvl_tex_texels_for(int64_t{1} << 32, int64_t{1} << 32, true),
            (int64_t{1} << 60) + ((int64_t{1} << 62) - 1) / 3);
  EXPECT_GT(qvl_tex_texels_for(int64_t{1} << 32, 1, false), kTexMaxTexels);
  // The budget is 8192 x 4096 with its twin, below 8192 x 8192 alone.
  EXPECT_EQ(kTexMaxTexels, qvl_tex_texels_for(8192, 4096, true));
  EXPECT_LT(kTexMaxTexels, qvl_tex_texels_for(8192, 8192, false));
  // The honest pictures at the budget's edges, and the first ones past it.
  EXPECT_TRUE(qvl_tex_fits_budget(6000, 4000, true));
  EXPECT_TRUE(qvl_tex_fits_budget(8192, 4096, true));
  EXPECT_TRUE(qvl_tex_fits_budget(4096, 8192, true));
  EXPECT_FALSE(qvl_tex_fits_budget(8192, 4097, true));
  EXPECT_FALSE(qvl_tex_fits_budget(8193, 4096, true));
  EXPECT_TRUE(qvl_tex_fits_budget(8192, 4096, false));
  EXPECT_FALSE(qvl_tex_fits_budget(8192, 4097, false));
  EXPECT_FALSE(qvl_tex_fits_budget(0, 4, false));
}

// Loads one file the way the runtime does, in a window of its own.
bool load_as(const std::string& kind, const std::string& path) {
  auto* gfx = new OpenGLRainbows();
  qvl_gfx_rainbows = gfx;
  if (!gfx->create_window(nullptr, 64, 64, 0, 60, 0, 0)) std::_Exit(10);
  bool ok = false;
  if (kind == "sprite") ok = gfx->load_sprite(1, path.c_str(), 0x8000FF, false);
  if (kind == "font") ok = gfx->load_font(1, path.c_str());
  if (kind == "background") ok = gfx->load_background(0, path.c_str());
  qvl_gfx_rainbows = nullptr;
  delete gfx;
  plat_video_quit();
  return ok;
}

// What a row's file is.
enum class Made { kJpegPhoto, kPngPhoto, kBlankPng, kJpegHeader };

std::string file_of(Made made, int w, int h) {
  switch (made) {
    case Made::kJpegPhoto: {
      const std::string photo = hostile::photo_rgb(w, h);
      const fixtures::Bytes b = fixtures::jpeg_file(3, w, h, {photo.begin(), photo.end()});
      return std::string(b.begin(), b.end());
    }
    case Made::kPngPhoto: {
      const std::string photo = hostile::photo_rgb(w, h);
      const fixtures::PngSpec spec{2, 8, w, h, {photo.begin(), photo.end()}, {}, {}};
      const fixtures::Bytes b = fixtures::png_file(spec);
      return std::string(b.begin(), b.end());
    }
    case Made::kBlankPng: return hostile::png_blank(w, h, 0, 1, 9);
    case Made::kJpegHeader: return hostile::jpeg_grey(w, h, false, 1, 0);
  }
  return {};
}

struct TextureFile {
  const char* name;  // the row's name
  const char* kind;  // loaded as: "sprite", "background" or "font"
  Made made;
  int w, h;
  bool loads;
};

// Camera photos (16, 20 and 24 MP, JPEG and PNG, wide and tall) load as
// sprites and backgrounds: their sides round to 8192 x 4096, which with
// the mipmapped twin is the budget, and they cost at most kPhotoPeakMb.
// Beside them the small files declaring larger pictures, refused from
// their headers before they are decoded (decoded, 8192 x 8192 would take
// 1,180 MB as a sprite or background and 839 MB as a font, 8193 x 8191 up
// to 1.7 GB), and a small file declaring the largest
// picture, which may cost what a photo costs and no more. The load runs
// in a child, its peak measured.
class TextureFileCost : public ::testing::TestWithParam<TextureFile> {};

void PrintTo(const TextureFile& file, std::ostream* out) { *out << file.name; }

TEST_P(TextureFileCost, LoadsAsAPhotoMayOrIsRefusedUnread) {
  const TextureFile& c = GetParam();
  const std::string path = qvl_test::temp_dir() + "picture", kind = c.kind;
  qvl_test::write_file(path, file_of(c.made, c.w, c.h));
  const auto cost = qvl_test::measure_in_child([&] {
    std::printf(load_as(kind, path) ? "loaded\n" : "refused\n");
  }, 1500, 100);
  EXPECT_FALSE(cost.stopped) << cost.peak_mb << " MB, " << cost.cpu_seconds << " s";
  EXPECT_EQ(cost.result.out, c.loads ? "loaded\n" : "refused\n") << cost.result.err;
  if (c.loads) {
    EXPECT_LT(cost.peak_mb, kPhotoPeakMb);
  } else {
    EXPECT_LT(cost.peak_mb, 400.0);
    EXPECT_NE(fixtures::error_log().find("Image too large for a texture: " + std::to_string(c.w) +
                                         " x " + std::to_string(c.h) + " pixels: "),
              std::string::npos)
        << fixtures::error_log();
  }
}

const TextureFile kTextureFiles[] = {
    {"Sprite16MpJpeg", "sprite", Made::kJpegPhoto, 4608, 3456, true},
    {"Background16MpPng", "background", Made::kPngPhoto, 4608, 3456, true},
    {"Background20MpJpeg", "background", Made::kJpegPhoto, 5184, 3888, true},
    {"Sprite20MpPng", "sprite", Made::kPngPhoto, 5184, 3888, true},
    {"Sprite24MpJpeg", "sprite", Made::kJpegPhoto, 6000, 4000, true},
    {"Background24MpJpeg", "background", Made::kJpegPhoto, 6000, 4000, true},
    {"Sprite24MpPng", "sprite", Made::kPngPhoto, 6000, 4000, true},
    {"Sprite24MpTallJpeg", "sprite", Made::kJpegPhoto, 4000, 6000, true},
    {"SpriteSmallPngOfTheLargest", "sprite", Made::kBlankPng, 8192, 4096, true},
    {"SpriteSmallPngOneRowPast", "sprite", Made::kBlankPng, 8192, 4097, false},
    {"BackgroundJpegHeaderOneColumnPast", "background", Made::kJpegHeader, 8193, 4096, false},
    {"Sprite8192Png", "sprite", Made::kBlankPng, 8192, 8192, false},
    {"Sprite8193Png", "sprite", Made::kBlankPng, 8193, 8191, false},
    {"Font8192Png", "font", Made::kBlankPng, 8192, 8192, false},
    {"Font8193Png", "font", Made::kBlankPng, 8193, 8191, false},
    {"Background8192Png", "background", Made::kBlankPng, 8192, 8192, false},
    {"Background8193Png", "background", Made::kBlankPng, 8193, 8191, false},
};
INSTANTIATE_TEST_SUITE_P(CameraPhotosAndSmallFiles, TextureFileCost,
                         ::testing::ValuesIn(kTextureFiles),
                         [](const auto& info) { return std::string(info.param.name); });

using TextureUpload = GfxWindowFixture<64, 64>;

// The level and every mip level of a texture, read back.
std::vector<uint8_t> texture_level(uint32_t name, int level, int* w, int* h) {
  glBindTexture(GL_TEXTURE_2D, name);
  glGetTexLevelParameteriv(GL_TEXTURE_2D, level, GL_TEXTURE_WIDTH, w);
  glGetTexLevelParameteriv(GL_TEXTURE_2D, level, GL_TEXTURE_HEIGHT, h);
  std::vector<uint8_t> texels(static_cast<size_t>(*w) * *h * 4);
  glPixelStorei(GL_PACK_ALIGNMENT, 4);
  glGetTexImage(GL_TEXTURE_2D, level, GL_RGBA, GL_UNSIGNED_BYTE, texels.data());
  glBindTexture(GL_TEXTURE_2D, 0);
  return texels;
}

// The texture and its mipmapped twin as the padded copy made them: the
// upload buffer, then the square level and each level below it.
void expect_same_textures(const SpriteSlot& s, const PixelImage& image, const char* what) {
  const int tw = qvl_tex_size_for(image.width), th = qvl_tex_size_for(image.height);
  std::vector<uint8_t> buffer(static_cast<size_t>(tw) * th * 4);
  qvl_tex_fill_buffer(image.pixels, image.width, image.height, 0, 0, image.width, image.height,
                      buffer.data(), tw, th);
  int w = 0, h = 0;
  EXPECT_TRUE(texture_level(s.texture, 0, &w, &h) == buffer) << what;
  EXPECT_EQ(w, tw);
  EXPECT_EQ(h, th);
  int mw = tw, mh = th;
  qvl_tex_mip_make_square(buffer.data(), &mw, &mh);
  for (int level = 0; mw >= 1 && mh >= 1; ++level) {
    const std::vector<uint8_t> got = texture_level(s.mip_texture, level, &w, &h);
    ASSERT_EQ(w, mw) << what << " level " << level;
    EXPECT_EQ(std::memcmp(got.data(), buffer.data(), got.size()), 0) << what << " level " << level;
    if (mw == 1) break;
    qvl_tex_mip_next_level(buffer.data(), mw, mh);
    mw /= 2;
    mh /= 2;
  }
}

// A patterned image of w x h with a transparent corner.
void pattern(PixelImage& image, int w, int h) {
  ASSERT_TRUE(image.resize(w, h));
  for (int y = 0; y < h; ++y)
    for (int x = 0; x < w; ++x) {
      uint8_t* p = image.pixel(x, y);
      p[0] = static_cast<uint8_t>(x * 7 + y);
      p[1] = static_cast<uint8_t>(y * 3);
      p[2] = static_cast<uint8_t>((x ^ y) & 0xFF);
      p[3] = x < 3 && y < 3 ? 0 : 255;
    }
}

// Level 0 is sent from the image's rows, the twin built in the image's own
// block: the textures hold the same texels as the padded copy gave them,
// for wide, tall and square images, lent or handed over.
TEST_F(TextureUpload, TexturesAreTheSameWithoutThePaddedCopy) {
  const int sizes[][2] = {{300, 200}, {17, 90}, {64, 64}, {1, 1}};
  for (const auto& size : sizes) {
    PixelImage image, kept;
    pattern(image, size[0], size[1]);
    pattern(kept, size[0], size[1]);
    const std::string what = std::to_string(size[0]) + " x " + std::to_string(size[1]);
    ASSERT_TRUE(gfx_->set_sprite_image(3, image, false));
    EXPECT_EQ(image.width, size[0]) << "a lent image is kept";
    expect_same_textures(gfx_->sprites[3], kept, (what + " lent").c_str());
    ASSERT_TRUE(qvl_sprite_take_image(*gfx_, 4, image, false));
    EXPECT_EQ(image.pixels, nullptr) << "a handed-over image is used up";
    expect_same_textures(gfx_->sprites[4], kept, (what + " taken").c_str());
    EXPECT_EQ(gfx_->sprites[4].img_width, size[0]);
    EXPECT_EQ(gfx_->sprites[4].tex_height, qvl_tex_size_for(size[1]));
  }
}

// A large picture loads from its file and makes the textures the padded
// copy made; a picture one pixel past the budget is refused unread.
TEST_F(TextureUpload, LargePicturesLoadWholeAndOnePastTheBudgetIsRefused) {
  // A 4096 x 4096 sprite with its twin, in a picture that is not blank.
  PixelImage image;
  pattern(image, 4096, 4096);
  ASSERT_TRUE(qvl_img_save("big.bmp", image));
  PixelImage kept;
  ASSERT_TRUE(qvl_img_read_file(kept, "big.bmp", 0x8000FF));
  if (!kept.has_alpha) kept.bleed_transparent_pixels();  // as the sprite loader does
  ASSERT_TRUE(gfx_->load_sprite(5, "big.bmp", 0x8000FF, false)) << fixtures::error_log();
  expect_same_textures(gfx_->sprites[5], kept, "4096 x 4096");

  qvl_test::write_file("past.png", hostile::png_blank(8192, 4097, 0, 1, 9));
  EXPECT_FALSE(gfx_->load_sprite(6, "past.png", 0x8000FF, false));
  EXPECT_NE(fixtures::error_log().find("Image too large for a texture: 8192 x 4097 pixels: "
                                       "past.png\nImage can't be loaded: past.png\n"),
            std::string::npos)
      << fixtures::error_log();

  // A font has no twin: 8192 x 4096 is within the budget, 8192 x 4097 not.
  qvl_test::write_file("font.png", hostile::png_blank(8192, 4096, 0, 1, 9));
  qvl_test::write_file("font2.png", hostile::png_blank(8192, 4097, 0, 1, 9));
  EXPECT_TRUE(gfx_->load_font(2, "font.png"));
  EXPECT_EQ(gfx_->sprites[kFirstFontSprite + 2].tex_width, 8192);
  EXPECT_FALSE(gfx_->load_font(3, "font2.png"));
}

// Sizes the program asks for itself (grabs of its own screen, render
// targets) are held to what the driver can hold, not to the budget for
// pictures from files.
TEST(ProgramTextureSizes, AreHeldToTheDriversLimit) {
  struct Case {
    int64_t w, h;
    int max;
    bool fits;
  } cases[] = {
      {7680, 4320, 16384, true},  // an 8K screen: an 8192 x 8192 texture
      {7680, 4320, 8192, true},    {16384, 16384, 16384, true}, {1, 1, 16, true},
      {7680, 4320, 4096, false},   {16385, 1, 16384, false},    {1, 8193, 8192, false},
      {6000, 16, 5000, false},  // rounds to 8192, past a limit that is not a power of two
      {0, 16, 16384, false},       {16, -1, 16384, false},      {int64_t{1} << 40, 1, 16384, false},
  };
  for (const Case& c : cases)
    EXPECT_EQ(qvl_tex_fits_driver(c.w, c.h, c.max), c.fits)
        << c.w << " x " << c.h << " within " << c.max;
}

using EightKScreen = GfxWindowFixture<7680, 4320>;

// An 8K screen grabs whole: as a background and as a full-screen sprite,
// read straight into the texture and through the read-back copy (no frame
// alpha), and a render target of its size is made. A grab or a target past
// the driver's limit is refused.
TEST_F(EightKScreen, GrabsWhole) {
  const uint32_t kRed = 0x0000FF, kGreen = 0x00FF00;
  gfx_->draw_rect(0, 0, 8, 8, kRed);
  gfx_->draw_rect(kWidth - 8, kHeight - 8, 8, 8, kGreen);
  for (int alpha_bits : {8, 0}) {
    qvl_gfx_frame_alpha_bits = alpha_bits;
    ASSERT_TRUE(gfx_->grab_background(0)) << alpha_bits;
    const SpriteSlot& b = gfx_->sprites[gfx_->background_slots[0]];
    EXPECT_EQ(b.img_width, kWidth);
    EXPECT_EQ(b.img_height, kHeight);
    EXPECT_EQ(b.tex_width, 8192);
    EXPECT_EQ(b.tex_height, 8192);
    ASSERT_TRUE(gfx_->grab_sprite(1, 0, 0, kWidth, kHeight)) << alpha_bits;
    EXPECT_EQ(gfx_->sprites[1].img_width, kWidth);
    // Drawn again on a cleared screen, the grabs show the corners.
    for (int drawn : {0, 1}) {
      glClear(GL_COLOR_BUFFER_BIT);
      if (drawn == 0) gfx_->draw_background(0);
      if (drawn == 1) gfx_->draw_sprite(1, 0, 0);
      EXPECT_EQ(rgb(2, 2), kRed) << alpha_bits << " " << drawn;
      EXPECT_EQ(rgb(kWidth - 2, kHeight - 2), kGreen) << alpha_bits << " " << drawn;
    }
    gfx_->free_background(0);
    gfx_->free_sprite(1);
    glClear(GL_COLOR_BUFFER_BIT);
    gfx_->draw_rect(0, 0, 8, 8, kRed);
    gfx_->draw_rect(kWidth - 8, kHeight - 8, 8, 8, kGreen);
  }
  const int past = qvl_tex_max_size() + 1;
  EXPECT_FALSE(gfx_->grab_sprite(2, 0, 0, past, 16));
  EXPECT_TRUE(gfx_->create_render_target(0, 3, kWidth, kHeight));
  EXPECT_EQ(gfx_->sprites[3].tex_width, 8192);
  EXPECT_FALSE(gfx_->create_render_target(1, 4, 16, past));
}

}  // namespace
