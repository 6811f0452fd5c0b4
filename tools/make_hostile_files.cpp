// make-hostile-files: writes the hostile files of tools/hostile_files.h into
// a folder, for measuring what the player and the loaders make of them
// (docs/benchmarks.md).
//
//   make-hostile-files <folder>
#include <cstdio>
#include <string>

#include "gfx2d/image_bytes.h"
#include "gfx2d/jpeg_codec.h"
#include "gfx2d/png_codec.h"
#include "tools/hostile_files.h"
#include "tools/hostile_games.h"

namespace {

// An honest camera photo of w x h (hostile::photo_rgb) as the runtime's
// encoders write it: a JPEG at quality 80, or an RGBA PNG; "" on failure.
std::string photo_file(int w, int h, bool png) {
  // Widens each 3-byte pixel of the camera photo to a 4-byte RGBA one, then hands the buffer to
  // the PNG or JPEG encoder.
  const std::string rgb = hostile::photo_rgb(w, h);
  // Starting every byte at 0xFF leaves each pixel's fourth byte opaque, since the loop below only
  // overwrites the first three of every four.
  std::string pixels(size_t(w) * h * 4, '\xFF');
  // Pixel k moves from rgb bytes 3k..3k+2 to pixels bytes 4k..4k+2; for k = 1, rgb bytes 3..5 land
  // at 4..6 and byte 7 keeps its 0xFF.
  for (size_t i = 0, j = 0; i < rgb.size(); i += 3, j += 4) pixels.replace(j, 3, rgb, i, 3);
  const auto* p = reinterpret_cast<const uint8_t*>(pixels.data());
  ImageBytes out;
  // The JPEG path is told the order is rgbx, so the fourth byte is skipped there, while the PNG
  // keeps it as alpha.
  const bool ok = png ? qvl_png_encode(p, w, h, out)
                      : qvl_jpeg_encode(p, JpegPixelOrder::rgbx, w, h, out);
  // An empty result marks failure, and main treats an empty entry as a file it cannot write.
  return ok ? std::string(reinterpret_cast<const char*>(out.data), out.size) : std::string();
}

bool write(const std::string& path, const std::string& bytes) {
  std::FILE* f = std::fopen(path.c_str(), "wb");
  if (!f) return false;
  const bool ok = std::fwrite(bytes.data(), 1, bytes.size(), f) == bytes.size();
  // fclose is checked as well as fwrite, since buffered bytes can still fail to reach the disk on
  // close; either failure gives false.
  return std::fclose(f) == 0 && ok;
}

}  // namespace

// Exits with 2 on wrong usage, 1 on the first file that cannot be made or written, and 0
// otherwise.
int main(int argc, char** argv) {
  if (argc != 2) {
    std::fprintf(stderr, "usage: make-hostile-files <folder>\n");
    return 2;
  }
  std::string folder = argv[1];
  if (folder.empty() || folder.back() != '/') folder += '/';
  using namespace hostile;
  // Every entry's bytes are built when this array is initialized, so all the files are held in
  // memory at once before the first is written.
  const struct {
    const char* name;
    std::string bytes;
  } files[] = {
      {"view_16384.zemo", game_with_view(16384, 16384)},
      {"view_8192.zemo", game_with_view(8192, 8192)},
      {"sheets_340.zemo", game_with_wide_sheets(340, 512, false)},
      {"sheets_505.zemo", game_with_wide_sheets(505, 512, true)},
      {"swarm_1000.zemo", game_with_swarm(1000, 1000)},
      {"swarm_2000.zemo", game_with_swarm(2000, 1000)},
      {"title_1mb.zemo", game_with_title_lines(1 << 20)},
      {"stub_16384.png", png_declaring(16384, 16384)},
      {"blank_16384.png", png_blank(16384, 16384, 0, 1, 9)},
      {"stub_16384.jpg", jpeg_grey(16384, 16384, false, 1, 4)},
      {"scans_16384.jpg", jpeg_grey(16384, 16384, true, 1000, 0)},
      {"low_rate_600k.wav", wav_8bit_mono(100, 600 << 10)},
      {"low_rate_512k.wav", wav_8bit_mono(100, 512 << 10)},
      {"package.kvw", package_of_texture("blank_16384.png")},
      {"big.kvd", kvd_triangle() + std::string(73 << 20, ' ')},
      {"blank_8192.png", png_blank(8192, 8192, 0, 1, 9)},
      {"blank_8193x8191.png", png_blank(8193, 8191, 0, 1, 9)},
      {"blank_4097.png", png_blank(4097, 4097, 0, 1, 9)},
      {"rgba_4096.png", png_blank(4096, 4096, 6, 8, 9)},
      {"photo_16mp.jpg", photo_file(4608, 3456, false)},
      {"photo_16mp.png", photo_file(4608, 3456, true)},
      {"photo_24mp.jpg", photo_file(6000, 4000, false)},
      {"photo_24mp.png", photo_file(6000, 4000, true)},
      {"blank_8192x4096.png", png_blank(8192, 4096, 0, 1, 9)},
      {"blank_8192x4097.png", png_blank(8192, 4097, 0, 1, 9)},
      {"three_4097.kvw", package_of_textures("blank_4097.png", 3)},
      {"screen_16000.gif", gif_declaring(16000, 16000)},
      {"screen_8000.gif", gif_declaring(8000, 8000)},
      {"face_2018x1038.kvd", kvd_face_over_frames(2018, 1038)},
      {"grid_50000x6.kvd", kvd_grid(50000, 6)},
      {"face_64.kvd", kvd_face_64k()},
      {"four_64k.kvw", package_of_objects({"face_64.kvd", "face_64.kvd", "face_64.kvd", "face_64.kvd"})},
      {"tree.kvd", kvd_grid(2000, 6)},
      {"four_trees.kvw", package_of_objects({"tree.kvd", "tree.kvd", "tree.kvd", "tree.kvd"})},
  };
  // Stops at the first failure, which leaves the files already written in the folder.
  for (const auto& f : files) {
    if (f.bytes.empty() || !write(folder + f.name, f.bytes)) {
      std::fprintf(stderr, "make-hostile-files: cannot write %s%s\n", folder.c_str(), f.name);
      return 1;
    }
  }
  return 0;
}
