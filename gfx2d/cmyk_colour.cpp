// Ink to screen colour for four-component JPEGs (cmyk_colour.h).
#include "gfx2d/cmyk_colour.h"

void qvl_cmyk_row_to_rgba(uint8_t* row, int32_t n, CmykInk kind) {
  for (int32_t i = 0; i < n; ++i, row += 4) {
    const uint8_t black = row[3];
    for (int c = 0; c < 3; ++c) row[c] = qvl_cmyk_channel(row[c], black, kind);
    row[3] = 255;
  }
}
