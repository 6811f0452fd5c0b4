#include "host/wave_chunks.h"

#include <algorithm>
#include <cmath>
#include <cstring>

#include "host/flac_check.h"

namespace {

// 'smpl': nine 32-bit words, the ninth-but-one the loop count, then 24
// bytes a loop.
constexpr uint32_t kSamplerHeader = 36;
constexpr uint32_t kLoopCountAt = 28;
constexpr uint32_t kLoopSize = 24;

// AIFF is big-endian.
uint32_t u32_be(const uint8_t* p) {
  return static_cast<uint32_t>(p[0]) << 24 | static_cast<uint32_t>(p[1]) << 16 |
         static_cast<uint32_t>(p[2]) << 8 | static_cast<uint32_t>(p[3]);
}

// What SDL's converter takes safely: it holds the channel count in a byte
// (256 channels became 0 and a division by zero) and refuses more than 8
// itself; past a few million samples a second its buffer sizes overflow.
// No real recording comes near the rate bound.
constexpr uint32_t kMaxChannels = 8;
constexpr double kMaxRate = 1000000.0;

bool playable(uint32_t channels, double rate) {
  return channels >= 1 && channels <= kMaxChannels && !(rate > kMaxRate);
}

// An AIFF rate: an 80-bit float, sign and 15-bit exponent, then a 64-bit
// mantissa with its integer bit. A negative rate or zero is SDL's to refuse.
double aiff_rate(const uint8_t* p) {
  const int exponent = (p[0] & 0x7F) << 8 | p[1];
  uint64_t mantissa = 0;
  for (int i = 2; i < 10; ++i) mantissa = mantissa << 8 | p[i];
  const double value = std::ldexp(static_cast<double>(mantissa), exponent - 16383 - 63);
  return (p[0] & 0x80) ? -value : value;
}

// 'fmt ': format tag, channels, rate, ... in 16 bytes at least; a shorter
// one the loader refuses as too small.
WaveChunks check_wave_format(WaveSource& source, uint32_t size) {
  constexpr uint32_t kRead = 8;
  if (size < 16) return source.skip(size) ? WaveChunks::whole : WaveChunks::broken;
  uint8_t head[kRead];
  if (!source.read(head, kRead)) return WaveChunks::broken;
  if (!playable(wave_u16(head + 2), wave_u32(head + 4))) return WaveChunks::bad_format;
  return source.skip(size - kRead) ? WaveChunks::whole : WaveChunks::broken;
}

// 'COMM': channels, frames, bits, rate in 18 bytes (more in AIFF-C); no
// writer makes a shorter one, and it is refused here rather than left to
// what the loader would read past it.
WaveChunks check_aiff_common(WaveSource& source, uint32_t size) {
  constexpr uint32_t kRead = 18;
  uint8_t head[kRead];
  if (size < kRead || !source.read(head, kRead)) return WaveChunks::broken;
  if (!playable(head[0] << 8 | head[1], aiff_rate(head + 8))) return WaveChunks::bad_format;
  return source.skip(size - kRead) ? WaveChunks::whole : WaveChunks::broken;
}

bool check_sampler(WaveSource& source, uint32_t size) {
  uint8_t header[kSamplerHeader];
  if (size < kSamplerHeader || !source.read(header, kSamplerHeader)) return false;
  if (wave_u32(header + kLoopCountAt) > (size - kSamplerHeader) / kLoopSize) return false;
  return source.skip(size - kSamplerHeader);
}

// A piece of the file as it is, with no header of its own.
PlatMusicPiece as_is(uint64_t offset, uint64_t size) { return PlatMusicPiece{offset, size, {}, 0}; }

// A chunk's header as the decoder is to see it, then size bytes from offset.
PlatMusicPiece chunk_piece(const char* id, uint32_t stated, uint64_t offset, uint64_t size) {
  PlatMusicPiece piece{offset, size, {}, 8};
  std::memcpy(piece.head, id, 4);
  for (int i = 0; i < 4; ++i) piece.head[4 + i] = uint8_t(stated >> (8 * i));
  return piece;
}

// The end of a RIFF or FORM chunk of `size` bytes in a file of file_size:
// the file's end where the size passes it or leaves no room for a chunk (a
// writer that never filled it in).
uint64_t container_end(uint32_t size, uint64_t file_size) {
  const uint64_t end = 8 + uint64_t(size);
  return end < 12 + 8 || end > file_size ? file_size : end;
}

// SDL_mixer's AIFF loader walks the chunks with their pad byte to the end
// of what it is handed, takes a text chunk's (NAME, AUTH, ...) declared
// size for the size of its copy, and the format from 'COMM'. So every chunk
// must lie inside the FORM chunk, nothing but chunks may follow the last
// (it would take a few bytes there for the start of another, whose size it
// then reads past the end), and 'COMM' is looked into. It is handed the
// FORM chunk alone.
WaveChunks check_aiff(WaveSource& source, uint64_t file_size, uint32_t form_size,
                      std::vector<PlatMusicPiece>& pieces) {
  const uint64_t end = container_end(form_size, file_size);
  auto left = [&] { return end - (file_size - source.remaining()); };
  while (left() >= 8) {
    uint8_t header[8];
    if (!source.read(header, sizeof header)) return WaveChunks::broken;
    const uint32_t size = u32_be(header + 4);
    if (size > left()) return WaveChunks::broken;
    const uint32_t pad = (size % 2 == 1 && left() > size) ? 1 : 0;
    if (std::memcmp(header, "COMM", 4) == 0) {
      const WaveChunks comm = check_aiff_common(source, size);
      if (comm != WaveChunks::whole) return comm;
      if (!source.skip(pad)) return WaveChunks::broken;
    } else if (!source.skip(size + pad)) {
      return WaveChunks::broken;
    }
  }
  if (left() != 0) return WaveChunks::broken;
  pieces.push_back(as_is(0, end));
  return WaveChunks::whole;
}

// A WAVE's chunks inside its RIFF chunk, each handed to the decoder as a
// piece of its own (see wave_chunks.h).
WaveChunks check_wave(WaveSource& source, uint64_t file_size, uint32_t riff_size,
                      std::vector<PlatMusicPiece>& pieces) {
  const uint64_t end = container_end(riff_size, file_size);
  pieces.push_back(as_is(0, 12));
  WaveChunkWalk walk(source);
  // Where the next header starts: a byte before the source's position when
  // an odd chunk had no pad byte.
  auto at = [&] { return file_size - source.remaining() - walk.carried(); };
  WaveChunkHeader header;
  for (uint32_t chunks = 0; at() < end && end - at() >= 8 && walk.next(header); ++chunks) {
    if (chunks == kWaveMaxChunks) return WaveChunks::broken;
    const uint64_t body = at();
    const uint64_t present = end - body;
    uint32_t size = header.size;
    const char* id = header.id;
    const bool data = std::memcmp(id, "data", 4) == 0;
    if (data) {
      // To the end: the bytes present, as many as a size can say.
      if (size == 0xFFFFFFFFu || size > present)
        size = uint32_t(std::min<uint64_t>(present, 0xFFFFFFFEu));
    } else if (size > file_size - body) {
      return WaveChunks::broken;
    }
    bool fits = true;
    if (std::memcmp(id, "fmt ", 4) == 0) {
      const WaveChunks format = check_wave_format(source, size);
      if (format != WaveChunks::whole) return format;
    } else if (std::memcmp(id, "smpl", 4) == 0) {
      fits = check_sampler(source, size);
    } else {
      fits = source.skip(size);
    }
    if (!fits || !walk.skip_rest(0, size)) return WaveChunks::broken;
    // The decoder's walk would stop at a chunk of size 0.
    if (size == 0 && !data) continue;
    if (std::memcmp(id, "LIST", 4) == 0) id = "JUNK";
    pieces.push_back(chunk_piece(id, size, body, std::min<uint64_t>(size, present)));
  }
  return WaveChunks::whole;
}

}  // namespace

WaveChunks wave_check_chunks(WaveSource& source, std::vector<PlatMusicPiece>* pieces) {
  const uint64_t file_size = source.remaining();
  uint8_t head[12];
  if (source.remaining() < 4 || !source.read(head, 4)) return WaveChunks::not_wave;
  if (std::memcmp(head, "fLaC", 4) == 0) return flac_check(source);
  if (source.remaining() < sizeof head - 4 || !source.read(head + 4, sizeof head - 4))
    return WaveChunks::not_wave;
  std::vector<PlatMusicPiece> laid;
  WaveChunks result = WaveChunks::not_wave;
  if (std::memcmp(head, "RIFF", 4) == 0 && std::memcmp(head + 8, "WAVE", 4) == 0)
    result = check_wave(source, file_size, wave_u32(head + 4), laid);
  else if (std::memcmp(head, "FORM", 4) == 0 &&
           (std::memcmp(head + 8, "AIFF", 4) == 0 || std::memcmp(head + 8, "AIFC", 4) == 0))
    result = check_aiff(source, file_size, u32_be(head + 4), laid);
  if (result == WaveChunks::whole && pieces) *pieces = std::move(laid);
  return result;
}
