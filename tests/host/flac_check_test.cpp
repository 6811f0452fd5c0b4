// The check a FLAC stream passes before SDL_mixer sees it: what its FLAC
// loader leaks over or crashes on (found with hostile files and the music
// fuzzer) is refused; what encoders write, and what the decoder reads
// safely, passes.
#include "host/flac_check.h"

#include <gtest/gtest.h>

#include "tests/host/flac_bytes.h"

namespace {

using namespace flac_bytes;

// Stereo stream info and frames of every stereo assignment.
const Bytes kStereo = stream_info(4 * kBlock, 2);
const std::vector<Bytes> kStereoFrames = stereo_frames();

// Stereo frames whose samples carry a mono frame: one whose last byte is
// not carried (its CRC-16 does not match), and a whole one.
const Bytes kMono = frame(9, 0, Subframe::constant);
const Bytes kHiding = frame(0, 1, Subframe::verbatim, kMono);
const Bytes kHidingWhole = frame(0, 1, Subframe::verbatim, with(kMono, Bytes{0}));
// The same whole mono frame in a frame the decoder finds damaged only once
// it has decoded it (its second channel runs out of range).
const Bytes kHidingInRunaway = frame(0, 1, {Subframe::verbatim, Subframe::runaway}, with(kMono, Bytes{0}));

// A frame whose CRC-16 does not match.
Bytes damaged(Bytes frame) {
  frame.back() ^= 1;
  return frame;
}

}  // namespace

TEST(FlacCheck, OnlyWhatTheLoaderWouldMishandleIsRefused) {
  const struct {
    const char* name;
    Bytes bytes;
    WaveChunks expected;
  } cases[] = {
      {"an encoder's layout, every kind of subframe", honest(), WaveChunks::whole},
      {"stereo of left, right, mid and side channels", flac({kStereo, padding()}, kStereoFrames), WaveChunks::whole},
      {"an application block of its id alone", flac({stream_info(0), block(2, Bytes{'q', 'v', 'l', ' '}), padding()}, frames(2)), WaveChunks::whole},
      {"stream info not first", flac({block(1, Bytes(4, 0)), stream_info(0), padding()}, frames(2)), WaveChunks::whole},
      {"no comments, then an empty vendor text", flac({stream_info(0), comments({}), comments({"A=1"}, ""), padding(3)}), WaveChunks::whole},
      {"no stream info", flac({padding()}, frames(2, 1)), WaveChunks::whole},
      {"a tag after the frames", with(honest(), with(Bytes{'T', 'A', 'G'}, Bytes(125, ' '))), WaveChunks::whole},
      {"cut inside a frame", [] { Bytes b = honest(); b.erase(b.end() - 100, b.end()); return b; }(), WaveChunks::whole},
      {"a damaged frame among frames of its channels", flac({stream_info(0), padding()}, {frame(0, 0, Subframe::fixed), damaged(frame(1, 0, Subframe::lpc)), frame(2, 0, Subframe::constant)}), WaveChunks::whole},
      {"a block past the end", flac({stream_info(0), block(2, Bytes{'a', 'b', 'c', 'd'}, true, 5000)}), WaveChunks::broken},
      {"metadata that never ends", flac({stream_info(0), block(1, Bytes(4, 0))}), WaveChunks::broken},
      {"half a block header at the end", with(flac({stream_info(0)}), Bytes{0x84, 0}), WaveChunks::broken},
      {"a stream info cut short", flac({block(0, Bytes(20, 0)), padding()}), WaveChunks::broken},
      {"two stream infos", flac({stream_info(0), block(1, {}), stream_info(0), padding()}, frames(2)), WaveChunks::broken},
      {"an application block too short for its id", flac({stream_info(0), block(2, Bytes{'q', 'v', 'l'}), padding()}), WaveChunks::broken},
      {"two seek tables", flac({stream_info(0), block(3, Bytes(18, 0)), block(3, {}), padding()}), WaveChunks::broken},
      {"a vendor text past its block", flac({stream_info(0), comments({}, "qvl", 300), padding(400)}), WaveChunks::broken},
      {"more comments than the block has room for", flac({stream_info(0), comments({"A=1"}, "qvl", ~0u, 0xFFFFFFF0u), padding()}), WaveChunks::broken},
      {"a comment past its block", flac({stream_info(0), comments({"A=1"}, "qvl", ~0u, 2), padding(64)}), WaveChunks::broken},
      {"an empty comment", flac({stream_info(0), comments({"TITLE=Tune", ""}), padding()}), WaveChunks::broken},
      {"mono frames under stereo stream info", flac({stream_info(0, 2), padding()}, frames(3)), WaveChunks::broken},
      {"stereo frames under mono stream info", flac({stream_info(0), padding()}, kStereoFrames), WaveChunks::broken},
      {"stereo frames under stream info of three channels", flac({stream_info(0, 3), padding()}, kStereoFrames), WaveChunks::broken},
      {"a mono frame after stereo ones", flac({kStereo, padding()}, {kStereoFrames[0], kStereoFrames[1], frame(2, 0, Subframe::constant)}), WaveChunks::broken},
      {"a mono frame after bytes that are no frame", flac({kStereo, padding()}, {kStereoFrames[0], Bytes(37, 0x5A), frame(1, 0, Subframe::constant)}), WaveChunks::broken},
      {"a mono frame after a damaged stereo one", flac({kStereo, padding()}, {damaged(kStereoFrames[0]), frame(1, 0, Subframe::fixed)}), WaveChunks::broken},
      {"a damaged mono frame among a frame's samples, after frames of every kind", flac({kStereo, padding()}, {kStereoFrames[0], kStereoFrames[1], kStereoFrames[3], kHiding, kStereoFrames[2]}), WaveChunks::whole},
      {"the same in a damaged frame", flac({kStereo, padding()}, {damaged(kHiding), kStereoFrames[1]}), WaveChunks::broken},
      {"a whole mono frame among a frame's samples, where a seek may land", flac({kStereo, padding()}, {kHidingWhole, kStereoFrames[1]}), WaveChunks::broken},
      {"the same in a frame whose samples run out of range", flac({kStereo, padding()}, {kHidingInRunaway, kStereoFrames[1]}), WaveChunks::broken},
  };
  for (const auto& c : cases) {
    WaveMemorySource source(c.bytes.data(), c.bytes.size());
    EXPECT_EQ(wave_check_chunks(source), c.expected) << c.name;
  }
}

// A frame larger than the format can make is no frame: past the walk's
// bound the search for headers goes on from inside it.
TEST(FlacCheck, AFrameWithoutEndIsSearchedForHeaders) {
  // A FIXED subframe whose residual is one endless run of zeros.
  BitWriter w;
  w.bytes = {0xFF, 0xF8, 0xC9, 0x18, 0};
  w.bytes.push_back(uint8_t(crc(w.bytes, 0, 8, 0x07)));
  w.put(0x10, 8);  // FIXED, order 0
  w.put(0, 6);     // 4-bit parameters, one partition
  w.put(0, 4);
  const Bytes endless = with(w.bytes, Bytes(5 << 20, 0));
  const Bytes clean = flac({stream_info(0, 2), padding()}, {endless});
  const Bytes planted = flac({stream_info(0, 2), padding()}, {endless, frame(1, 0, Subframe::constant)});
  for (const auto& [bytes, expected] : {std::pair{&clean, WaveChunks::whole}, std::pair{&planted, WaveChunks::broken}}) {
    WaveMemorySource source(bytes->data(), bytes->size());
    EXPECT_EQ(wave_check_chunks(source), expected);
  }
}

// Each header of other channels among the samples costs a frame's reading:
// a stream holding 64 of them (their frames damaged) passes, one of 65 is
// refused. Honest streams hold one in some 100 MB.
TEST(FlacCheck, HeadersOfOtherChannelsAmongSamplesAreReadUpToABound) {
  for (const int headers : {64, 65}) {
    Bytes carried;
    for (int i = 0; i < headers; ++i) carried = with(carried, with(Bytes(kMono.begin(), kMono.begin() + 6), Bytes(10, 0x11)));
    const Bytes bytes = flac({kStereo, padding()}, {frame(0, 1, {Subframe::verbatim, Subframe::constant}, carried)});
    WaveMemorySource source(bytes.data(), bytes.size());
    EXPECT_EQ(wave_check_chunks(source), headers <= 64 ? WaveChunks::whole : WaveChunks::broken) << headers;
  }
}
