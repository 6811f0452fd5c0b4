#include "gfx2d/cmyk_colour.h"

#include <gtest/gtest.h>

namespace {

// Each channel is the product of two lights over 255, rounded to nearest.
TEST(CmykColour, ChannelsAreTheProductOfLightsRoundedToNearest) {
  constexpr CmykInk adobe = CmykInk::adobe_inverted;
  constexpr CmykInk plain = CmykInk::plain;
  struct Case {
    uint8_t ink, black;
    CmykInk kind;
    uint8_t want;
  } cases[] = {
      {255, 255, adobe, 255},  // no ink at all: white
      {0, 255, adobe, 0},      // full ink
      {255, 0, adobe, 0},      // full black
      {0, 128, adobe, 0},      // the green of ImageMagick's file: R
      {255, 128, adobe, 128},  //   and G
      {254, 254, adobe, 253},  // 253.004
      {200, 150, adobe, 118},  // 117.6: cutting the fraction would give 117
      {1, 128, adobe, 1},      // 0.502 rounds up
      {1, 127, adobe, 0},      // 0.498 rounds down: adding 128 before dividing would give 1
      {0, 0, plain, 255},
      {255, 0, plain, 0},
      {0, 255, plain, 0},
      {127, 127, plain, 64},  // 128 * 128 / 255 = 64.25
      {10, 150, plain, 101},  // 100.9
      {254, 127, plain, 1},   // 0.502
      {254, 128, plain, 0},   // 0.498
  };
  for (const Case& c : cases)
    EXPECT_EQ(qvl_cmyk_channel(c.ink, c.black, c.kind), c.want)
        << int(c.ink) << " " << int(c.black) << (c.kind == adobe ? " adobe" : " plain");
}

// The fourth byte is black ink, never alpha: every pixel comes out opaque,
// and only the n pixels asked for are touched.
TEST(CmykColour, RowsBecomeOpaqueRgbInPlace) {
  uint8_t row[] = {255, 128, 0, 255, 0, 0, 0, 0, 1, 2, 3, 4};
  qvl_cmyk_row_to_rgba(row, 2, CmykInk::adobe_inverted);
  const uint8_t want[] = {255, 128, 0, 255, 0, 0, 0, 255, 1, 2, 3, 4};
  for (int i = 0; i < 12; ++i) EXPECT_EQ(row[i], want[i]) << i;
}

}  // namespace
