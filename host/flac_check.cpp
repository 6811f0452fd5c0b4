#include "host/flac_check.h"

#include <cstddef>
#include <cstring>
#include <vector>

#include "host/flac_frames.h"

namespace {

// --- Metadata ------------------------------------------------------------------------

// A metadata block: a byte of type (its top bit marks the last block) and a
// 24-bit big-endian size.
constexpr uint8_t kLast = 0x80;
constexpr uint8_t kStreamInfo = 0;
constexpr uint8_t kApplication = 2;
constexpr uint8_t kSeekTable = 3;
constexpr uint8_t kComments = 4;
constexpr uint32_t kStreamInfoSize = 34;

// What the frames are held to; channels 0 where there is no STREAMINFO
// (the loader then makes no converter and takes no frame).
struct StreamInfo {
  uint32_t channels = 0;
  uint32_t bits = 0;
};

// STREAMINFO: block sizes, frame sizes, then 20 bits of rate, 3 of
// channels less one and 5 of bits per sample less one, and more.
bool read_stream_info(WaveSource& source, uint32_t size, StreamInfo& info) {
  uint8_t b[kStreamInfoSize];
  if (size < kStreamInfoSize || !source.read(b, kStreamInfoSize)) return false;
  info.channels = ((b[12] >> 1) & 7) + 1;
  info.bits = ((b[12] & 1) << 4 | b[13] >> 4) + 1;
  return source.skip(size - kStreamInfoSize);
}

// VORBIS_COMMENT: a vendor text, a count, and that many texts, each after
// its 32-bit little-endian length; all inside the block, no more texts than
// it has room for lengths (the decoder takes a block of the count's size
// before it reads one), none empty.
bool check_comments(WaveSource& source, uint32_t size) {
  uint32_t left = size;
  auto length = [&](uint32_t& value) {
    uint8_t b[4];
    if (left < 4 || !source.read(b, 4)) return false;
    left -= 4;
    value = wave_u32(b);
    return true;
  };
  auto text = [&](bool may_be_empty) {
    uint32_t bytes = 0;
    if (!length(bytes) || bytes > left || (bytes == 0 && !may_be_empty) || !source.skip(bytes))
      return false;
    left -= bytes;
    return true;
  };
  uint32_t count = 0;
  if (!text(true) || !length(count) || count > left / 4) return false;
  for (uint32_t i = 0; i < count; ++i)
    if (!text(false)) return false;
  return source.skip(left);
}

bool check_metadata(WaveSource& source, StreamInfo& info) {
  bool seek_table = false;
  bool stream_info = false;
  for (;;) {
    uint8_t header[4];
    if (!source.read(header, sizeof header)) return false;
    const uint8_t type = header[0] & ~kLast;
    const uint32_t size = uint32_t(header[1]) << 16 | uint32_t(header[2]) << 8 | header[3];
    if (size > source.remaining()) return false;
    bool fits = true;
    if (type == kStreamInfo) {
      fits = !stream_info && read_stream_info(source, size, info);
      stream_info = true;
    } else if (type == kSeekTable) {
      fits = !seek_table && source.skip(size);
      seek_table = true;
    } else if (type == kComments) {
      fits = check_comments(source, size);
    } else if (type == kApplication) {
      // Its 4-byte id comes first; the decoder takes what a shorter block
      // lacks for a length of gigabytes and fails to allocate it.
      fits = size >= 4 && source.skip(size);
    } else {
      fits = source.skip(size);
    }
    if (!fits) return false;
    if (header[0] & kLast) return true;
  }
}

// --- Frames --------------------------------------------------------------------------

// The audio after the metadata, held a stretch at a time: from a place on,
// as much as the largest frame takes, where the file has it.
class Window {
 public:
  explicit Window(WaveSource& source) : source_(source) {}
  const uint8_t* at(uint64_t offset, size_t& n) {
    if (offset - base_ > kFlacMaxFrame) {
      held_.erase(held_.begin(), held_.begin() + std::ptrdiff_t(offset - base_));
      base_ = offset;
    }
    while (base_ + held_.size() < offset + kFlacMaxFrame && source_.remaining() > 0) {
      const uint64_t left = source_.remaining();
      const uint32_t piece = left < kPiece ? uint32_t(left) : kPiece;
      const size_t old = held_.size();
      held_.resize(old + piece);
      if (!source_.read(held_.data() + old, piece)) {
        held_.resize(old);
        break;
      }
    }
    n = size_t(base_ + held_.size() - offset);
    return held_.data() + (offset - base_);
  }

 private:
  static constexpr uint32_t kPiece = 1 << 16;
  WaveSource& source_;
  std::vector<uint8_t> held_;
  uint64_t base_ = 0;
};

// Whether the frames hold the stream's channel count wherever the decoder
// may come to one. It reads them one after another from the end of the
// metadata; every frame on that way must carry the STREAMINFO's channels,
// damaged or not (a damaged one goes to the loader as silence). Once a
// frame there is damaged or unreadable, the decoder searches for its next
// frame from just after that one's start, so from there on every frame of
// other channels that reads to its CRC is refused. Elsewhere, among the
// bytes of frames, the decoder may still come to a header (it searches
// from inside a frame whose samples it finds out of range, and from where
// a seek lands), and a frame there of other channels whose CRC-16 matches
// is refused; a CRC-16 matching by chance (one in 65,536 of the rare
// headers among samples) is all an honest file risks.
//
// Reading a frame from such a header may take milliseconds, so a stream
// may hold only so many of them: a header of other channels with its CRC-8
// turns up among an honest stream's samples about once in 100 MB.
constexpr int kHeadersLookedInto = 64;

bool check_frames(WaveSource& source, const StreamInfo& info) {
  Window window(source);
  uint64_t next = 0;  // where the next frame on the decoder's way starts
  bool walking = true;
  bool lost = false;
  int looked_into = 0;
  for (uint64_t at = 0;;) {
    size_t n = 0;
    const uint8_t* p = window.at(at, n);
    if (n == 0) return true;
    FlacFrameHeader h;
    size_t size = 0;
    if (walking && at == next) {
      if (!flac_read_header(p, n, info.bits, h)) {
        walking = false;
        lost = true;
      } else if (h.channels != info.channels) {
        return false;
      } else {
        switch (flac_read_frame(p, n, h, true, &size)) {
          case FlacFrame::whole: next = at + size; break;
          case FlacFrame::cut: walking = false; break;  // the decoder's end too
          case FlacFrame::damaged:
          case FlacFrame::unread: walking = false; lost = true; break;
        }
      }
      ++at;
      continue;
    }
    if (p[0] == 0xFF && flac_read_header(p, n, info.bits, h) && h.channels != info.channels) {
      if (++looked_into > kHeadersLookedInto) return false;
      const FlacFrame frame = flac_read_frame(p, n, h, false, &size);
      if (frame == FlacFrame::whole || (lost && frame == FlacFrame::damaged)) return false;
    }
    // On to the next byte that may start a header, but not past the next
    // frame on the way.
    const size_t limit = walking && next - at < n ? size_t(next - at) : n;
    const void* ff = limit > 1 ? std::memchr(p + 1, 0xFF, limit - 1) : nullptr;
    at += ff ? size_t(static_cast<const uint8_t*>(ff) - p) : limit;
  }
}

}  // namespace

WaveChunks flac_check(WaveSource& source) {
  StreamInfo info;
  if (!check_metadata(source, info)) return WaveChunks::broken;
  if (info.channels == 0) return WaveChunks::whole;
  return check_frames(source, info) ? WaveChunks::whole : WaveChunks::broken;
}
