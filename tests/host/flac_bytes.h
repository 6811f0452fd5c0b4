// Builds FLAC streams byte by byte for the music tests: metadata blocks and
// frames of every kind of subframe an encoder writes, with their CRCs, and
// the malformed ones a hostile file holds.
#pragma once

#include <algorithm>
#include <cstdint>
#include <string>
#include <vector>

#include "tests/host/wave_bytes.h"

namespace flac_bytes {

using wave_bytes::Bytes;
using wave_bytes::with;

// A metadata block: a type byte, its top bit marking the last, and a
// 24-bit big-endian size (stated, where it is not the body's).
inline Bytes block(uint8_t type, const Bytes& body, bool last = false, uint32_t stated = ~0u) {
  const uint32_t size = stated == ~0u ? uint32_t(body.size()) : stated;
  Bytes b(4 + body.size());
  b[0] = uint8_t(type | (last ? 0x80 : 0));
  b[1] = uint8_t(size >> 16);
  b[2] = uint8_t(size >> 8);
  b[3] = uint8_t(size);
  std::copy(body.begin(), body.end(), b.begin() + 4);
  return b;
}
inline Bytes padding(size_t size = 0) { return block(1, Bytes(size, 0), true); }

// Every frame holds 4,096 samples of 16 bits at 44,100 Hz.
constexpr uint32_t kBlock = 4096;

inline Bytes stream_info(uint64_t samples, int channels = 1) {
  Bytes b{kBlock >> 8, kBlock & 0xFF, kBlock >> 8, kBlock & 0xFF, 0, 0, 0, 0, 0, 0};
  const uint64_t fields = uint64_t(44100) << 44 | uint64_t(channels - 1) << 41 | uint64_t(15) << 36 | samples;
  for (int shift = 56; shift >= 0; shift -= 8) b.push_back(uint8_t(fields >> shift));
  b.resize(34, 0);  // no MD5 of the samples
  return block(0, b);
}

// VORBIS_COMMENT: the vendor text, then the count and texts as given.
inline Bytes comments(const std::vector<std::string>& texts, const std::string& vendor = "qvl",
                      uint32_t vendor_stated = ~0u, uint32_t count_stated = ~0u) {
  Bytes b;
  wave_bytes::put32(b, vendor_stated == ~0u ? uint32_t(vendor.size()) : vendor_stated);
  b.insert(b.end(), vendor.begin(), vendor.end());
  wave_bytes::put32(b, count_stated == ~0u ? uint32_t(texts.size()) : count_stated);
  for (const std::string& t : texts) {
    wave_bytes::put32(b, uint32_t(t.size()));
    b.insert(b.end(), t.begin(), t.end());
  }
  return block(4, b);
}

// The frames' CRCs, most significant bit first.
inline uint32_t crc(const Bytes& bytes, size_t from, int bits, uint32_t poly) {
  uint32_t c = 0;
  const uint32_t top = 1u << (bits - 1), mask = (1u << bits) - 1;
  for (size_t i = from; i < bytes.size(); ++i) {
    c ^= uint32_t(bytes[i]) << (bits - 8);
    for (int k = 0; k < 8; ++k) c = (c & top) ? ((c << 1) ^ poly) & mask : (c << 1) & mask;
  }
  return c;
}

// Bits most significant first, as frames hold them.
struct BitWriter {
  Bytes bytes;
  int used = 8;  // bits used of the last byte
  void put(uint64_t value, int count) {
    for (int i = count - 1; i >= 0; --i) {
      if (used == 8) {
        bytes.push_back(0);
        used = 0;
      }
      if ((value >> i) & 1) bytes.back() |= uint8_t(0x80 >> used);
      ++used;
    }
  }
  void unary(uint32_t zeros) {
    for (; zeros > 32; zeros -= 32) put(0, 32);
    put(1, zeros + 1);
  }
  void rice(int32_t value, int parameter) {
    const uint32_t folded = value >= 0 ? uint32_t(value) << 1 : (uint32_t(-value) << 1) - 1;
    unary(folded >> parameter);
    put(folded, parameter);
  }
};

// runaway: FIXED of order 2 whose residuals drive the samples past their
// bits, which the decoder takes for a damaged frame.
enum class Subframe { constant, verbatim, fixed, lpc, wasted, runaway };

// A residual of four partitions: Rice-coded samples (4-bit parameters, or
// 5-bit ones), the last partition escaped to raw 5-bit samples.
inline void residual(BitWriter& w, int order, int method) {
  constexpr int kPartitionOrder = 2;
  const int parameter_bits = method == 0 ? 4 : 5;
  w.put(method, 2);
  w.put(kPartitionOrder, 4);
  for (int p = 0; p < 1 << kPartitionOrder; ++p) {
    const int samples = int(kBlock >> kPartitionOrder) - (p == 0 ? order : 0);
    if (p == 3) {
      w.put(method == 0 ? 15 : 31, parameter_bits);
      w.put(5, 5);
      for (int s = 0; s < samples; ++s) w.put(s & 31, 5);
      continue;
    }
    const int parameter = 2 + p;
    w.put(parameter, parameter_bits);
    for (int s = 0; s < samples; ++s) w.rice(s * 7 % 23 - 11, parameter);
  }
}

// A VERBATIM subframe's first samples may carry given bytes, two a sample.
inline void subframe(BitWriter& w, Subframe kind, int bits, const Bytes& carried = {}) {
  switch (kind) {
    case Subframe::constant:
      w.put(0x00, 8);
      w.put(0, bits);
      break;
    case Subframe::verbatim:
      w.put(0x02, 8);
      for (uint32_t s = 0; s < kBlock; ++s)
        w.put(2 * s + 1 < carried.size() ? carried[2 * s] << 8 | carried[2 * s + 1] : s % 64, bits);
      break;
    case Subframe::fixed:  // order 2
      w.put(0x14, 8);
      w.put(0, 2 * bits);
      residual(w, 2, 0);
      break;
    case Subframe::lpc:  // order 4, 12-bit coefficients, a shift of 10
      w.put(0x46, 8);
      w.put(0, 4 * bits);
      w.put(11, 4);
      w.put(10, 5);
      for (int c = 0; c < 4; ++c) w.put(c == 0 ? 512 : 0, 12);
      residual(w, 4, 1);
      break;
    case Subframe::wasted:  // 3 wasted bits, then a constant
      w.put(0x01, 8);
      w.unary(2);
      w.put(0, bits - 3);
      break;
    case Subframe::runaway:
      w.put(0x14, 8);
      w.put(0, 2 * bits);
      w.put(0, 6);  // 4-bit parameters, one partition
      w.put(4, 4);
      for (uint32_t s = 2; s < kBlock; ++s) w.rice(11, 4);
      break;
  }
}

// Frame n: its header (channel assignment 0-7 for that many channels less
// one, 8-10 for a stereo pair with a side channel), a subframe of the kind
// for each channel, the padding to a byte and the CRC-16.
// With several kinds, channel c takes the c-th.
inline Bytes frame(int n, uint8_t assignment, const std::vector<Subframe>& kinds,
                   const Bytes& carried = {}) {
  BitWriter w;
  w.bytes = {0xFF, 0xF8, 0xC9, uint8_t(assignment << 4 | 0x08), uint8_t(n)};
  w.bytes.push_back(uint8_t(crc(w.bytes, 0, 8, 0x07)));
  const int channels = assignment < 8 ? assignment + 1 : 2;
  for (int c = 0; c < channels; ++c) {
    const bool side = (assignment == 8 || assignment == 10) ? c == 1 : assignment == 9 && c == 0;
    subframe(w, kinds[size_t(c) % kinds.size()], 16 + (side ? 1 : 0), carried);
  }
  const uint32_t crc16 = crc(w.bytes, 0, 16, 0x8005);
  w.bytes.push_back(uint8_t(crc16 >> 8));
  w.bytes.push_back(uint8_t(crc16));
  return w.bytes;
}

inline Bytes flac(const std::vector<Bytes>& blocks, const std::vector<Bytes>& frames = {}) {
  Bytes b{'f', 'L', 'a', 'C'};
  for (const Bytes& part : blocks) b.insert(b.end(), part.begin(), part.end());
  for (const Bytes& part : frames) b.insert(b.end(), part.begin(), part.end());
  return b;
}

inline Bytes frame(int n, uint8_t assignment, Subframe kind, const Bytes& carried = {}) {
  return frame(n, assignment, std::vector<Subframe>{kind}, carried);
}

// Frames of one assignment, each kind of subframe in turn.
inline std::vector<Bytes> frames(int count, uint8_t assignment = 0) {
  const Subframe kinds[] = {Subframe::constant, Subframe::fixed, Subframe::lpc, Subframe::verbatim,
                            Subframe::wasted};
  std::vector<Bytes> list;
  for (int n = 0; n < count; ++n) list.push_back(frame(n, assignment, kinds[n % 5]));
  return list;
}

// Four stereo frames, one of each assignment: independent channels (LPC),
// left and side (FIXED), side and right (VERBATIM), mid and side (wasted
// bits).
inline std::vector<Bytes> stereo_frames() {
  return {frame(0, 1, Subframe::lpc), frame(1, 8, Subframe::fixed), frame(2, 9, Subframe::verbatim),
          frame(3, 10, Subframe::wasted)};
}

// Ten mono frames as an encoder lays them out: stream info, comments with
// loop tags, a seek point and padding.
constexpr int kFrames = 10;
inline Bytes honest() {
  Bytes seek(18, 0);
  seek[16] = kBlock >> 8;
  seek[17] = kBlock & 0xFF;
  return flac({stream_info(kFrames * kBlock), comments({"TITLE=Tune", "LOOPSTART=0"}), block(3, seek),
               padding(64)},
              frames(kFrames));
}

}  // namespace flac_bytes
