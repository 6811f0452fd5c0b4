// FLAC frames read as the decoder reads them, without decoding samples:
// a frame header, and where the frame ends (its subframes, padding and
// CRC-16). The FLAC check (host/flac_check.h) walks a stream's frames with
// these and looks for headers among their bytes.
#pragma once

#include <cstddef>
#include <cstdint>

// No frame the format can make is larger (65,535 samples of 8 channels of
// 33 bits, stored as they are, and its header and CRC).
constexpr size_t kFlacMaxFrame = 2200000;

struct FlacFrameHeader {
  uint32_t block = 0;       // samples
  uint32_t assignment = 0;  // 0-7: that many channels less one; 8-10: a stereo pair with a side channel
  uint32_t channels = 0;
  uint32_t bits = 0;        // per sample; 0 where it is the STREAMINFO's and there is none
  size_t size = 0;          // bytes, the CRC-8 included
};

// A frame header at p, of which n bytes are there, as the decoder takes one:
// its sync, codes that mean something, a well-formed coded number, its
// CRC-8. stream_bits stands where the header defers to the STREAMINFO.
bool flac_read_header(const uint8_t* p, size_t n, uint32_t stream_bits, FlacFrameHeader& header);

enum class FlacFrame {
  whole,     // its subframes read and its CRC-16 matches
  damaged,   // its subframes read, but not its CRC-16 (or, strictly, padding that is not 0)
  unread,    // a subframe the decoder would not take
  cut,       // the bytes end before the frame does
};

// The frame at p (n bytes there) whose header is given. Strictly, as the
// decoder takes a frame, where a stream's frames are walked; or leniently,
// taking whatever the decoder might, where a header among other bytes is
// looked into. Its size, for a frame read to its end.
FlacFrame flac_read_frame(const uint8_t* p, size_t n, const FlacFrameHeader& header, bool strict,
                          size_t* size);
