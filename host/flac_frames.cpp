#include "host/flac_frames.h"

#include <array>
#include <cstring>

namespace {

// The frames' CRCs, most significant bit first: CRC-8 over a header
// (x^8 + x^2 + x + 1), CRC-16 over a whole frame (x^16 + x^15 + x^2 + 1).
template <typename T, T kPoly>
constexpr std::array<T, 256> crc_table() {
  std::array<T, 256> table{};
  constexpr int kTop = sizeof(T) * 8 - 1;
  for (int i = 0; i < 256; ++i) {
    T crc = T(T(i) << (kTop - 7));
    for (int k = 0; k < 8; ++k) crc = T((crc >> kTop) ? (crc << 1) ^ kPoly : crc << 1);
    table[i] = crc;
  }
  return table;
}
constexpr auto kCrc8 = crc_table<uint8_t, 0x07>();
constexpr auto kCrc16 = crc_table<uint16_t, 0x8005>();

uint8_t crc8(const uint8_t* p, size_t n) {
  uint8_t crc = 0;
  for (size_t i = 0; i < n; ++i) crc = kCrc8[crc ^ p[i]];
  return crc;
}
uint16_t crc16(const uint8_t* p, size_t n) {
  uint16_t crc = 0;
  for (size_t i = 0; i < n; ++i) crc = uint16_t(crc << 8) ^ kCrc16[(crc >> 8) ^ p[i]];
  return crc;
}

// Bits of a frame in memory, most significant first. A read past the bytes
// there fails and marks the frame cut.
class Bits {
 public:
  Bits(const uint8_t* p, size_t n, size_t from) : p_(p), n_(n), bit_(uint64_t(from) * 8) {}

  // count <= 57.
  bool read(int count, uint64_t& value) {
    if (!have(uint64_t(count))) return false;
    value = count == 0 ? 0 : (load(size_t(bit_ / 8)) << (bit_ % 8)) >> (64 - count);
    bit_ += uint64_t(count);
    return true;
  }
  bool skip(uint64_t count) {
    if (!have(count)) return false;
    bit_ += count;
    return true;
  }
  // The zeros before the next 1, and the 1.
  bool unary(uint32_t& zeros) {
    const uint64_t start = bit_;
    for (;;) {
      const uint64_t left = uint64_t(n_) * 8 - bit_;
      if (left == 0) {
        cut_ = true;
        return false;
      }
      const int offset = int(bit_ % 8);
      const uint64_t window = load(size_t(bit_ / 8)) << offset;
      const uint64_t valid = left < uint64_t(64 - offset) ? left : uint64_t(64 - offset);
      if (window != 0 && uint64_t(__builtin_clzll(window)) < valid) {
        bit_ += uint64_t(__builtin_clzll(window));
        const uint64_t run = bit_ - start;
        ++bit_;  // the 1
        zeros = run > UINT32_MAX ? UINT32_MAX : uint32_t(run);
        return true;
      }
      bit_ += valid;
    }
  }
  // The padding to the next byte; whether it is all 0.
  bool align(bool& zero) {
    uint64_t pad = 0;
    if (!read(int((8 - bit_ % 8) % 8), pad)) return false;
    zero = pad == 0;
    return true;
  }
  size_t byte() const { return size_t(bit_ / 8); }
  bool cut() const { return cut_; }

 private:
  bool have(uint64_t count) {
    if (count <= uint64_t(n_) * 8 - bit_) return true;
    cut_ = true;
    return false;
  }
  // Eight bytes from byte on, the first at the top; 0 past the end.
  uint64_t load(size_t byte) const {
    uint64_t window = 0;
    if (byte + 8 <= n_) {
      std::memcpy(&window, p_ + byte, 8);
      return __builtin_bswap64(window);
    }
    for (size_t i = 0; i < 8; ++i) window = window << 8 | (byte + i < n_ ? p_[byte + i] : 0);
    return window;
  }
  const uint8_t* p_;
  size_t n_;
  uint64_t bit_;
  bool cut_ = false;
};

// A residual: its coding (4- or 5-bit Rice parameters), its partitions and
// their samples, a partition's samples less the warm-up ones in the first;
// an escaped partition holds raw samples of the bits it states.
bool skip_residual(Bits& in, uint32_t block, uint32_t order) {
  uint64_t method = 0, partition_order = 0;
  if (!in.read(2, method) || method > 1 || !in.read(4, partition_order)) return false;
  const int parameter_bits = method == 0 ? 4 : 5;
  const uint64_t escape = method == 0 ? 15 : 31;
  const uint32_t per_partition = block >> partition_order;
  if (per_partition < order) return false;
  for (uint32_t p = 0; p < 1u << partition_order; ++p) {
    const uint32_t samples = per_partition - (p == 0 ? order : 0);
    uint64_t parameter = 0;
    if (!in.read(parameter_bits, parameter)) return false;
    if (parameter == escape) {
      uint64_t raw = 0;
      if (!in.read(5, raw) || !in.skip(raw * samples)) return false;
      continue;
    }
    for (uint32_t s = 0; s < samples; ++s) {
      uint32_t zeros = 0;
      if (!in.unary(zeros) || !in.skip(parameter)) return false;
    }
  }
  return true;
}

// A subframe: CONSTANT, VERBATIM, FIXED (orders 0-4) or LPC (orders 1-32),
// after a zero bit, its type and its wasted bits. Leniently, the values the
// decoder refuses (a pad bit of 1, wasted bits past the sample's, a
// coefficient precision of 15, a negative shift) are read as they stand.
bool skip_subframe(Bits& in, uint32_t block, uint32_t bits, bool strict) {
  uint64_t head = 0;
  if (!in.read(8, head) || (strict && (head & 0x80))) return false;
  const uint32_t type = uint32_t(head >> 1) & 0x3F;
  if (head & 1) {
    uint32_t wasted = 0;
    if (!in.unary(wasted)) return false;
    if (wasted + 1 >= bits && strict) return false;
    bits = wasted + 1 >= bits ? 0 : bits - (wasted + 1);
  }
  if (type == 0) return in.skip(bits);
  if (type == 1) return in.skip(uint64_t(block) * bits);
  uint32_t order = 0;
  if (type >= 8 && type <= 12) {
    order = type - 8;
    return block >= order && in.skip(uint64_t(order) * bits) && skip_residual(in, block, order);
  }
  if (type < 32) return false;
  order = type - 31;
  uint64_t precision = 0, shift = 0;
  if (block < order || !in.skip(uint64_t(order) * bits) || !in.read(4, precision) ||
      !in.read(5, shift))
    return false;
  if (strict && (precision == 15 || (shift & 0x10))) return false;
  return in.skip(uint64_t(order) * (precision + 1)) && skip_residual(in, block, order);
}

}  // namespace

bool flac_read_header(const uint8_t* p, size_t n, uint32_t stream_bits, FlacFrameHeader& h) {
  if (n < 6 || p[0] != 0xFF || (p[1] & 0xFE) != 0xF8) return false;
  const uint32_t block_code = p[2] >> 4, rate_code = p[2] & 15;
  const uint32_t assignment = p[3] >> 4, size_code = (p[3] >> 1) & 7;
  if (block_code == 0 || rate_code == 15 || assignment > 10 || size_code == 3 || (p[3] & 1))
    return false;
  // The frame or sample number, coded as UTF-8 codes characters (up to 7
  // bytes, 0xFE leading the longest).
  int ones = 0;
  while (ones < 8 && (p[4] << ones) & 0x80) ++ones;
  if (ones == 1 || ones == 8) return false;
  size_t at = 4 + (ones == 0 ? 1 : size_t(ones));
  if (n < at) return false;
  for (size_t i = 5; i < at; ++i)
    if ((p[i] & 0xC0) != 0x80) return false;
  uint32_t block = 0;
  if (block_code == 1) {
    block = 192;
  } else if (block_code <= 5) {
    block = 576u << (block_code - 2);
  } else if (block_code == 6) {
    if (n < at + 1) return false;
    block = p[at++] + 1u;
  } else if (block_code == 7) {
    if (n < at + 2) return false;
    block = (uint32_t(p[at]) << 8 | p[at + 1]) + 1u;
    at += 2;
  } else {
    block = 256u << (block_code - 8);
  }
  at += rate_code == 12 ? 1 : (rate_code == 13 || rate_code == 14) ? 2 : 0;
  if (n < at + 1 || crc8(p, at) != p[at]) return false;
  static constexpr uint32_t kBits[8] = {0, 8, 12, 0, 16, 20, 24, 32};
  h.block = block;
  h.assignment = assignment;
  h.channels = assignment < 8 ? assignment + 1 : 2;
  h.bits = size_code == 0 ? stream_bits : kBits[size_code];
  h.size = at + 1;
  return true;
}

FlacFrame flac_read_frame(const uint8_t* p, size_t n, const FlacFrameHeader& h, bool strict,
                          size_t* size) {
  // A frame longer than any the format makes is none; one that runs past
  // the bytes there is cut.
  const bool bounded = n > kFlacMaxFrame;
  const FlacFrame short_of_bytes = bounded ? FlacFrame::unread : FlacFrame::cut;
  Bits in(p, bounded ? kFlacMaxFrame : n, h.size);
  for (uint32_t c = 0; c < h.channels; ++c) {
    // The side channel of a stereo pair takes a bit more.
    const bool side = (h.assignment == 8 || h.assignment == 10) ? c == 1 : h.assignment == 9 && c == 0;
    if (!skip_subframe(in, h.block, h.bits + (side ? 1 : 0), strict))
      return in.cut() ? short_of_bytes : FlacFrame::unread;
  }
  bool zero = false;
  uint64_t crc = 0;
  if (!in.align(zero)) return short_of_bytes;
  const size_t footer = in.byte();
  if (!in.read(16, crc)) return short_of_bytes;
  *size = footer + 2;
  if (crc != crc16(p, footer)) return FlacFrame::damaged;
  return zero || !strict ? FlacFrame::whole : FlacFrame::damaged;
}
