/*
 * Builds hostile and honest test inputs byte by byte: PNG, JPEG, WAVE and GIF files, scene
 * packages and text .kvd objects. Helpers in the anonymous namespace write big- and little-endian
 * integers, the PNG signature, IHDR and JPEG marker segments, and the public builders join them
 * into whole files. PNG chunks carry a zlib CRC, and png_blank deflates its zero rows through a
 * z_stream. No builder keeps state between calls.
 */
#include "tools/hostile_files.h"

#include <zlib.h>

#include <cstdio>
#include <vector>

namespace hostile {

namespace {

// Most significant byte first, as PNG stores lengths, sizes and CRCs: 0x00000102 gives 00 00 01
// 02.
void be32(std::string& out, uint32_t v) {
  for (int shift = 24; shift >= 0; shift -= 8) out.push_back(char(v >> shift));
}

// Least significant byte first, `bytes` of them: v = 0x1234 with bytes = 2 gives 34 12, and higher
// bytes are dropped.
void le(std::string& out, uint32_t v, int bytes) {
  for (int k = 0; k < bytes; ++k) out.push_back(char(v >> (8 * k)));
}

std::string png_signature() { return std::string("\x89PNG\r\n\x1a\n", 8); }

// The 13 IHDR bytes: width, height, depth, colour type, then three zero method bytes.
std::string ihdr(uint32_t w, uint32_t h, int depth, int colour_type) {
  std::string data;
  be32(data, w);
  be32(data, h);
  data += char(depth);
  data += char(colour_type);
  data += std::string(3, '\0');  // deflate, adaptive filters, not interlaced
  return png_chunk("IHDR", data);
}

// A JPEG marker segment: the marker, its length (counting itself), the body.
std::string segment(uint8_t marker, const std::string& body) {
  std::string out = {char(0xFF), char(marker)};
  // The length counts its own two bytes but not the marker, so an empty body gives 2.
  const size_t n = body.size() + 2;
  out += char(n >> 8);
  out += char(n & 0xFF);
  return out + body;
}

}  // namespace

std::string png_chunk(const char* type, const std::string& data) {
  std::string out;
  be32(out, uint32_t(data.size()));
  std::string body = std::string(type, 4) + data;
  out += body;
  // The CRC covers the type and data but not the length field.
  be32(out, uint32_t(crc32(0, reinterpret_cast<const Bytef*>(body.data()), uInt(body.size()))));
  return out;
}

std::string png_declaring(uint32_t w, uint32_t h) {
  // Colour type 6 at depth 8 is RGBA. The IDAT holds only the two-byte zlib header, so no pixel
  // data backs the declared size.
  return png_signature() + ihdr(w, h, 8, 6) + png_chunk("IDAT", std::string("\x78\x9c", 2)) +
         png_chunk("IEND", "");
}

std::string png_blank(uint32_t w, uint32_t h, int colour_type, int depth, int level, int rows) {
  // Samples a pixel, indexed by colour type. Indices 1 and 5 hold 0, as PNG defines no such types.
  static const int kSamples[] = {1, 0, 3, 1, 2, 0, 4};
  // A filter byte plus the row's bits rounded up to bytes: w = 3, depth 1, grey gives 1 + (3 + 7)
  // / 8 = 2.
  const size_t row_bytes = 1 + (size_t(w) * depth * kSamples[colour_type] + 7) / 8;
  const size_t kept = rows < 0 ? h : size_t(rows);
  // Zero rows: filter byte 0 and samples 0, fed to zlib a row at a time.
  std::vector<Bytef> row(row_bytes, 0), out(row_bytes + 1024);
  z_stream z{};
  deflateInit(&z, level);
  std::string idat;
  for (size_t y = 0; y < kept; ++y) {
    z.next_in = row.data();
    z.avail_in = uInt(row_bytes);
    // Only the last row finishes the stream, so zlib writes its trailer once. With no rows kept
    // the loop never runs and the IDAT is empty.
    const int flush = y + 1 == kept ? Z_FINISH : Z_NO_FLUSH;
    // Drains deflate while it fills the output buffer or, when finishing, still has input.
    do {
      z.next_out = out.data();
      z.avail_out = uInt(out.size());
      deflate(&z, flush);
      idat.append(reinterpret_cast<const char*>(out.data()), out.size() - z.avail_out);
    } while (z.avail_out == 0 || (flush == Z_FINISH && z.avail_in > 0));
  }
  deflateEnd(&z);
  return png_signature() + ihdr(w, h, depth, colour_type) + png_chunk("IDAT", idat) +
         png_chunk("IEND", "");
}

std::string photo_rgb(int w, int h) {
  std::string samples(size_t(w) * h * 3, '\0');
  uint32_t grain = 1;
  char* p = samples.data();
  for (int y = 0; y < h; ++y)
    for (int x = 0; x < w; ++x, p += 3) {
      // A linear congruential step. Only its top bits are taken as grain.
      grain = grain * 1664525u + 1013904223u;
      // Three 5-bit grains, 0 to 31, one for each channel.
      p[0] = char(x * 223 / w + (grain >> 27));
      p[1] = char(y * 223 / h + (grain >> 22 & 31));
      p[2] = char((x + y) * 111 / (w + h) + 64 + (grain >> 17 & 31));
    }
  return samples;
}

std::string jpeg_grey(int w, int h, bool progressive, int scans, size_t data_bytes,
                      bool arithmetic) {
  std::string out = {char(0xFF), char(0xD8)};
  // DQT: 8-bit precision, table 0, all 64 entries 1.
  out += segment(0xDB, std::string(1, '\0') + std::string(64, '\1'));
  // Precision 8, height, width, one component (id 1) sampled 1x1 with quantisation table 0.
  std::string frame = {8, char(h >> 8), char(h & 0xFF), char(w >> 8), char(w & 0xFF), 1, 1,
                       0x11, 0};
  // SOF0 or SOF2. Adding 8 gives SOF9 or SOF10, the arithmetic-coded frames.
  out += segment(uint8_t((progressive ? 0xC2 : 0xC0) + (arithmetic ? 8 : 0)), frame);
  // One symbol per table, coded as the single bit 0: DC difference 0, and
  // end of block.
  const std::string counts = std::string(1, '\1') + std::string(15, '\0');
  // DC table 0 (class 0, id 0): one code of length 1, symbol 0.
  if (!arithmetic) out += segment(0xC4, std::string(1, '\0') + counts + std::string(1, '\0'));
  // Class 1 is AC. Its symbol 0 is end of block.
  if (!progressive && !arithmetic)
    out += segment(0xC4, std::string(1, '\x10') + counts + std::string(1, '\0'));
  // Spectral range 0 to 0 for the progressive DC-first scans and 0 to 63 for baseline, both on
  // table 0.
  const std::string sos = progressive ? std::string("\x01\x01\x00\x00\x00\x00", 6)
                                      : std::string("\x01\x01\x00\x00\x3f\x00", 6);
  // Baseline writes a single scan, whatever `scans` says.
  for (int s = 0; s < (progressive ? scans : 1); ++s)
    out += segment(0xDA, sos) + std::string(data_bytes, '\0');
  return out + std::string("\xFF\xD9", 2);
}

std::string wav_header(uint32_t rate, int bits, int channels, uint32_t data_bytes) {
  // Bytes a frame: two channels of 16 bits gives 4.
  const uint32_t frame = uint32_t(channels * bits / 8);
  std::string out = "RIFF";
  // The RIFF size counts all that follows its own field: 36 header bytes plus the data.
  le(out, 36 + data_bytes, 4);
  out += "WAVEfmt ";
  le(out, 16, 4);
  le(out, 1, 2);  // PCM
  le(out, uint32_t(channels), 2);
  le(out, rate, 4);
  le(out, rate * frame, 4);  // bytes a second
  le(out, frame, 2);         // block align
  le(out, uint32_t(bits), 2);
  out += "data";
  le(out, data_bytes, 4);
  return out;
}

std::string wav_8bit_mono(uint32_t rate, uint32_t bytes) {
  // 0x80 is the midpoint of unsigned 8-bit PCM, so the samples are silence.
  return wav_header(rate, 8, 1, bytes) + std::string(bytes, '\x80');
}

std::string package_of_textures(const std::string& texture_name, int count) {
  std::string text = ";KVW\n[textures]\ncount=" + std::to_string(count) + "\n";
  for (int i = 1; i <= count; ++i) text += std::to_string(i) + "=" + texture_name + "\n";
  return text + "[objects]\ncount=0\n";
}

std::string package_of_texture(const std::string& texture_name) {
  return package_of_textures(texture_name, 1);
}

std::string package_of_objects(const std::vector<std::string>& object_names) {
  std::string text = ";KVW\n[textures]\ncount=0\n[objects]\ncount=" +
                     std::to_string(object_names.size()) + "\n";
  for (size_t i = 0; i < object_names.size(); ++i)
    text += std::to_string(i + 1) + "=" + object_names[i] + "\n";
  return text;
}

std::string kvd_face_64k() {
  // Padded with spaces to exactly 65,536 bytes.
  const std::string text = kvd_face_over_frames(2018, 259);
  return text + std::string(65536 - text.size(), ' ');
}

std::string kvd_triangle() {
  return "KVDA 1.1\n1 0 0\n1 255 0 0 3 0 0 1 0 2 0\n1 3 0 0 0 0 0 1 1 0 0 0 0 1 0 1 0 0 0 1\n";
}

std::string kvd_face_over_frames(int corners, int frames) {
  std::string text = "KVDA 1.0 0 1 0 0 0 " + std::to_string(corners);
  for (int i = 0; i < corners; ++i) text += " 0 0";
  text += '\n';
  text += std::to_string(frames);
  for (int f = 0; f < frames; ++f) text += " 1 0 0 0";
  return text + "\n";
}

std::string kvd_grid(int triangles, int frames) {
  // A strip of squares `side` wide, two triangles each.
  const int squares = triangles / 2, side = 100;
  // Rows are rounded up: 250 triangles make 125 squares, 2 rows and (100 + 1) * 3 = 303 vertices.
  const int rows = (squares + side - 1) / side;
  const int vertices = (side + 1) * (rows + 1);
  std::string text = "KVDA 1.1\n" + std::to_string(vertices);
  char number[96];
  for (int v = 0; v < vertices; ++v) {
    std::snprintf(number, sizeof number, " %.4f %.4f", (v % (side + 1)) / double(side),
                  (v / (side + 1)) / double(rows));
    text += number;
  }
  text += '\n';
  text += std::to_string(squares * 2);
  text += '\n';
  for (int q = 0; q < squares; ++q) {
    // Square q's corners: a top left, b to its right, c below a, d below b. For q = 101, a = 101 +
    // 1 = 102.
    const int a = (q / side) * (side + 1) + q % side, b = a + 1, c = a + side + 1, d = c + 1;
    // Each corner's index is written twice. The two triangles split the square along a to d.
    std::snprintf(number, sizeof number, "200 180 160 3 %d %d %d %d %d %d\n", a, a, b, b, d, d);
    text += number;
    std::snprintf(number, sizeof number, "200 180 160 3 %d %d %d %d %d %d\n", a, a, d, d, c, c);
    text += number;
  }
  text += std::to_string(frames) + "\n";
  for (int f = 0; f < frames; ++f) {
    text += std::to_string(vertices);
    for (int v = 0; v < vertices; ++v) {
      // The third value grows with the frame number and with v % 5, so vertices move a little each
      // frame.
      std::snprintf(number, sizeof number, " %.3f %.3f %.3f 0 0 1", (v % (side + 1)) * 0.1,
                    (v / (side + 1)) * 0.1, 0.01 * f * (v % 5));
      text += number;
    }
    text += "\n";
  }
  return text;
}

std::string gif_declaring(uint16_t w, uint16_t h) {
  std::string out = "GIF89a";
  le(out, w, 2);
  le(out, h, 2);
  // Flag 0x80 marks a global colour table, and a size field of 0 means 2 entries.
  out += std::string("\x80\0\0", 3);                   // a table of 2 colours
  out += std::string("\0\0\0\xff\xff\xff", 6);           // black, white
  out += ',';                                            // the image
  le(out, 0, 4);                                         // at 0, 0
  le(out, w, 2);
  le(out, h, 2);
  // Descriptor flags 0, minimum code size 2, one 2-byte sub-block, a zero terminator, then the ';'
  // trailer.
  out += std::string("\0\x02\x02\x2c\0\0;", 7);        // codes of 3 bits: clear, end
  return out;
}

}  // namespace hostile
