// A picture's first texture level on Mesa, each upload into a texture made
// anew, as a sprite, font or package load makes one: the runtime's upload
// (the texture made empty, the picture's rows turned bottom-up a band at a
// time through a small block, the padding cleared, no copy of the picture)
// against what a plain GL program does with a picture it has in memory,
// one glTexImage2D of the whole block (rows left top-down; where the side
// is not a power of two, into an empty texture of the rounded size, its
// padding left unset). A third upload makes the padded copy of the whole
// texture and hands it over in one call: the same texture as the
// runtime's, for the memory of a block of the texture's size. The three
// alternate within one benchmark so that they meet the same load on a
// shared machine; each ends with glFinish, and the texture is deleted
// outside the timing. Counters: milliseconds of each ("runtime_ms",
// "plain_ms", "padded_ms") and the runtime's time over the plain one's
// ("ratio"). Sides: powers of two (no padding) and one just past one (the
// texture nearly four times the picture).
#include <GL/gl.h>
#include <benchmark/benchmark.h>

#include <chrono>
#include <cstdint>
#include <cstdlib>

#include "bench/bench_window.h"
#include "gfx2d/opengl_rainbows.h"
#include "gfx2d/pixel_image.h"
#include "gfx2d/texture_state.h"
#include "gfx2d/texture_upload.h"

namespace {

double now_ms() {
  return std::chrono::duration<double, std::milli>(
             std::chrono::steady_clock::now().time_since_epoch())
      .count();
}

// A new texture name, bound, with the filters a sprite's texture has.
uint32_t new_texture() {
  uint32_t name = 0;
  qvl_gfx_tex_generate(&name);
  qvl_gfx_tex_bind(name);
  qvl_tex_set_parameters(GL_LINEAR, GL_LINEAR);
  return name;
}

// What a plain GL program does: the picture as it lies in memory.
void plain_upload(const PixelImage& image, int tw) {
  const int side = image.width;
  if (tw == side) {
    glTexImage2D(GL_TEXTURE_2D, 0, GL_RGBA8, side, side, 0, GL_RGBA, GL_UNSIGNED_BYTE,
                 image.pixels);
  } else {
    glTexImage2D(GL_TEXTURE_2D, 0, GL_RGBA8, tw, tw, 0, GL_RGBA, GL_UNSIGNED_BYTE, nullptr);
    glTexSubImage2D(GL_TEXTURE_2D, 0, 0, 0, side, side, GL_RGBA, GL_UNSIGNED_BYTE, image.pixels);
  }
}

// The padded copy of the whole texture, handed over in one call.
void padded_upload(const PixelImage& image, int tw) {
  auto* padded = static_cast<uint8_t*>(std::malloc(static_cast<size_t>(tw) * tw * 4));
  if (!padded) return;
  qvl_tex_fill_buffer(image.pixels, image.width, image.height, 0, 0, image.width, image.height,
                      padded, tw, tw);
  glTexImage2D(GL_TEXTURE_2D, 0, GL_RGBA8, tw, tw, 0, GL_RGBA, GL_UNSIGNED_BYTE, padded);
  std::free(padded);
}

void BM_TextureUpload(benchmark::State& state) {
  bench_window();
  const int side = static_cast<int>(state.range(0));
  PixelImage image;
  if (!image.resize(side, side)) {
    state.SkipWithError("no memory for the picture");
    return;
  }
  for (int64_t i = 0; i < int64_t{side} * side * 4; ++i)
    image.pixels[i] = static_cast<uint8_t>(i * 7);
  const int tw = qvl_tex_size_for(side);
  double runtime_ms = 0, plain_ms = 0, padded_ms = 0;
  for (auto _ : state) {
    uint32_t runtime_name = 0;
    double t0 = now_ms();
    qvl_tex_upload_rect(image, 0, 0, 0, 0, &runtime_name, nullptr, false, false);
    glFinish();
    double t1 = now_ms();
    uint32_t plain_name = new_texture();
    plain_upload(image, tw);
    glFinish();
    double t2 = now_ms();
    uint32_t padded_name = new_texture();
    padded_upload(image, tw);
    glFinish();
    double t3 = now_ms();
    runtime_ms += t1 - t0;
    plain_ms += t2 - t1;
    padded_ms += t3 - t2;
    qvl_gfx_tex_delete(runtime_name);
    qvl_gfx_tex_delete(plain_name);
    qvl_gfx_tex_delete(padded_name);
    glFinish();
  }
  const double n = static_cast<double>(state.iterations());
  state.counters["runtime_ms"] = runtime_ms / n;
  state.counters["plain_ms"] = plain_ms / n;
  state.counters["padded_ms"] = padded_ms / n;
  state.counters["ratio"] = runtime_ms / plain_ms;
}
BENCHMARK(BM_TextureUpload)->Arg(1024)->Arg(1025)->Arg(4096)->Unit(benchmark::kMillisecond);

}  // namespace
