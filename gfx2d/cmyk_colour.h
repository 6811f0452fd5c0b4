// Ink to screen colour for four-component (CMYK and YCCK) JPEGs. Print and
// stock-photo workflows write these; without a colour profile the best a
// reader can do is take each ink as the share of its light that it removes,
// which gives back what the usual RGB-to-CMYK separations (ImageMagick's,
// for one) put in.
#pragma once

#include <cstdint>

// Which way a file's ink bytes run. Adobe's applications store 255 for no
// ink and 0 for full ink, and so does every file with an Adobe marker (a
// YCCK file among them, once libjpeg has turned it back into CMYK); files
// without the marker store the ink itself.
enum class CmykInk { adobe_inverted, plain };

// One colour channel from its ink byte and the black ink byte, rounded to
// the nearest whole value: ink * black / 255 for Adobe bytes,
// (255 - ink) * (255 - black) / 255 for plain ones. 255 is odd, so no
// product falls halfway.
inline uint8_t qvl_cmyk_channel(uint8_t ink, uint8_t black, CmykInk kind) {
  const unsigned light = kind == CmykInk::adobe_inverted ? ink : 255u - ink;
  const unsigned black_light = kind == CmykInk::adobe_inverted ? black : 255u - black;
  return static_cast<uint8_t>((light * black_light + 127) / 255);
}

// Turns n pixels of C, M, Y, K in place into opaque R, G, B, 255.
void qvl_cmyk_row_to_rgba(uint8_t* row, int32_t n, CmykInk kind);
