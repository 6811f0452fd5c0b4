#include "host/music.h"

#include <gtest/gtest.h>

#include <cstdio>
#include <cstring>
#include <string>
#include <thread>
#include <vector>

#include "core/error_state.h"
#include "files/mem_file.h"
#include "host/wave_chunks.h"
#include "platform/music_player.h"
#include "tests/host/flac_bytes.h"
#include "tests/host/wave_bytes.h"
#include "tests/support/child_process.h"
#include "tests/support/test_files.h"

namespace {

// A decoder stand-in that records what the player asked of it.
struct FakePlayer {
  double length = 1000.0;  // < 0: the decoder cannot tell
  bool active = true;
  std::vector<bool> plays;  // the loop flag of every play
  std::vector<int> volumes;
  int pauses = 0, resumes = 0, closes = 0;
} fake;
double fake_now = 0.0;
PlatMusic* const kPiece = reinterpret_cast<PlatMusic*>(0x1000);

const QvlMusicBackend kFakeBackend = {
    [](const char*, const PlatMusicPiece*, size_t) { return kPiece; },
    [](const uint8_t*, size_t, const PlatMusicPiece*, size_t) { return kPiece; },
    [](PlatMusic*) { ++fake.closes; },
    [](PlatMusic*, bool loop) {
      fake.plays.push_back(loop);
      return true;
    },
    [] { ++fake.pauses; },
    [] { ++fake.resumes; },
    [](int v) { fake.volumes.push_back(v); },
    [](PlatMusic*) { return fake.length; },
    [](PlatMusic*) { return 0.0; },
    [] { return fake.active; },
};

class MusicRules : public ::testing::Test {
 protected:
  void SetUp() override {
    fake = FakePlayer{};
    fake_now = 10000.0;
    qvl_mus_backend = kFakeBackend;
    qvl_mus_clock = [] { return fake_now; };
    path_ = qvl_test::temp_dir() + "tune.ogg";
    std::fclose(std::fopen(path_.c_str(), "wb"));
  }
  void TearDown() override { qvl_mus_stop(); }
  void play(int loop) { qvl_mus_play(BasicString(path_.c_str()), loop); }
  std::string path_;
};

}  // namespace

TEST_F(MusicRules, LoopingPieceRestartsWhenItsLengthHasPassed) {
  play(1);
  ASSERT_EQ(fake.plays.size(), 1u);
  EXPECT_EQ(qvl_mus_loop_end, 11000.0);
  fake_now = 10999.0;
  qvl_mus_restart_if_due();
  EXPECT_EQ(fake.plays.size(), 1u);
  fake_now = 11003.0;
  qvl_mus_restart_if_due();
  EXPECT_EQ(fake.plays.size(), 2u);
  EXPECT_EQ(qvl_mus_loop_end, 12003.0);
  // Between its end and its restart a looping piece still counts as playing.
  fake.active = false;
  EXPECT_EQ(qvl_mus_is_playing(), 1);
}

TEST_F(MusicRules, ShortPiecesRestartEvery500ms) {
  fake.length = 120.0;
  play(1);
  EXPECT_EQ(qvl_mus_loop_end, 10500.0);
  fake_now = 10500.0;
  qvl_mus_restart_if_due();
  EXPECT_EQ(fake.plays.size(), 2u);
  EXPECT_EQ(qvl_mus_loop_end, 11000.0);
}

TEST_F(MusicRules, PieceOfUnknownLengthLoopsInTheDecoder) {
  fake.length = -1.0;
  play(1);
  ASSERT_EQ(fake.plays.size(), 1u);
  EXPECT_TRUE(fake.plays[0]);
  for (int i = 1; i <= 10; ++i) {
    fake_now = 10000.0 + i * 500.0;
    qvl_mus_restart_if_due();
  }
  EXPECT_EQ(fake.plays.size(), 1u) << "restarted while it was still playing";
  // Should the decoder stop after all, the timer starts it again.
  fake.active = false;
  fake_now += 500.0;
  qvl_mus_restart_if_due();
  EXPECT_EQ(fake.plays.size(), 2u);
}

TEST_F(MusicRules, PauseShiftsTheRestartTime) {
  play(1);
  fake_now = 10400.0;
  qvl_mus_pause(1);
  EXPECT_EQ(qvl_mus_loop_end, -11000.0);
  EXPECT_EQ(qvl_mus_is_playing(), 1);  // paused pieces are still there
  fake_now = 13000.0;
  qvl_mus_restart_if_due();
  EXPECT_EQ(fake.plays.size(), 1u);  // no restart while paused
  qvl_mus_pause(0);
  EXPECT_EQ(qvl_mus_loop_end, 13600.0);
  EXPECT_EQ(fake.pauses, 1);
  EXPECT_EQ(fake.resumes, 1);
}

TEST_F(MusicRules, OncePlayedPieceEndsWithTheDecoder) {
  play(0);
  EXPECT_EQ(qvl_mus_loop_end, 0.0);
  EXPECT_FALSE(fake.plays[0]);
  EXPECT_EQ(qvl_mus_is_playing(), 1);
  fake.active = false;
  EXPECT_EQ(qvl_mus_is_playing(), 0);
  fake_now = 20000.0;
  qvl_mus_restart_if_due();
  EXPECT_EQ(fake.plays.size(), 1u);
  // Restarting it by hand plays it once more, also when its length is unknown.
  fake.length = -1.0;
  play(0);
  qvl_mus_restart();
  EXPECT_EQ(fake.plays, (std::vector<bool>{false, false, false}));
}

TEST_F(MusicRules, VolumeIsSentOnlyWhenItChanges) {
  play(0);
  EXPECT_EQ(fake.volumes, std::vector<int>{1000});
  qvl_mus_set_volume(0.25);
  qvl_mus_set_volume(0.25);
  EXPECT_EQ(fake.volumes, (std::vector<int>{1000, 250}));
  qvl_mus_stop();
  EXPECT_EQ(fake.closes, 1);
  EXPECT_EQ(qvl_mus_window, nullptr);
  qvl_mus_set_volume(0.25);  // no piece: remembered, nothing sent
  play(0);
  qvl_mus_set_volume(0.25);  // play reset the volume to 1, so this is sent
  EXPECT_EQ(fake.volumes, (std::vector<int>{1000, 250, 1000, 250}));
  qvl_mus_set_volume(7.0);
  EXPECT_EQ(fake.volumes.back(), 1000);
}

TEST_F(MusicRules, MissingFileRaises3AndNothingPlays) {
  qvl_err_clear();
  qvl_mus_play(BasicString("no/such/tune.ogg"), 1);
  EXPECT_EQ(qvl_err_state.last_error, 3);
  EXPECT_EQ(qvl_mus_window, nullptr);
  EXPECT_EQ(qvl_mus_is_playing(), 0);
  EXPECT_TRUE(fake.plays.empty());
}

// The real decoder on SDL's dummy driver: a WAVE file as music, from disk and
// from a memory block that goes away right after the play starts.
TEST(MusicPlayer, PlaysFromDiskAndFromACopiedBlock) {
  using namespace wave_bytes;
  Bytes wav = wave16_stereo(square16(22050 * 3 / 10, 8000, 8000));  // 300 ms
  std::string path = qvl_test::temp_dir() + "tune.wav";
  FILE* f = std::fopen(path.c_str(), "wb");
  std::fwrite(wav.data(), 1, wav.size(), f);
  std::fclose(f);

  qvl_mus_play(BasicString(path.c_str()), 0);
  ASSERT_NE(qvl_mus_window, nullptr);
  ASSERT_NE(qvl_mus_window->music, nullptr);
  EXPECT_NEAR(qvl_mus_length_ms(), 300.0, 1.0);
  EXPECT_EQ(qvl_mus_is_playing(), 1);
  for (int i = 0; i < 200 && qvl_mus_is_playing(); ++i)
    std::this_thread::sleep_for(std::chrono::milliseconds(10));
  EXPECT_EQ(qvl_mus_is_playing(), 0);

  auto* block = new Bytes(wav);
  char name[kMemFileNameSize];
  ASSERT_TRUE(qvl_mem_file_register(block->data(), static_cast<uint32_t>(block->size()), nullptr, name));
  qvl_mus_play(BasicString(name), 1);
  qvl_mem_file_release(block->data());
  std::fill(block->begin(), block->end(), 0xEE);
  delete block;
  ASSERT_NE(qvl_mus_window->music, nullptr);
  EXPECT_NEAR(qvl_mus_length_ms(), 300.0, 1.0);
  EXPECT_EQ(qvl_mus_is_playing(), 1);
  qvl_mus_stop();
  EXPECT_EQ(qvl_mus_is_playing(), 0);
}

namespace {

using namespace wave_bytes;

// A 'smpl' chunk: nine words, the eighth the loop count, then the loops.
Bytes sampler(uint32_t loops, int loops_held) {
  Bytes body(28, 0);
  put32(body, loops);
  put32(body, 0);
  for (int i = 0; i < loops_held; ++i) {
    const Bytes loop(24, 0);
    body.insert(body.end(), loop.begin(), loop.end());
  }
  return chunk("smpl", body);
}

Bytes info(const std::vector<Bytes>& texts) {
  Bytes body{'I', 'N', 'F', 'O'};
  for (const Bytes& t : texts) body.insert(body.end(), t.begin(), t.end());
  return chunk("LIST", body);
}

Bytes text(const char* id, const std::string& value, bool pad = false) {
  Bytes b = chunk(id, Bytes(value.begin(), value.end()));
  if (pad) b.push_back(0);
  return b;
}

const Bytes kFmt = chunk("fmt ", fmt_body(2, 22050, 16));
const Bytes kData = chunk("data", square16(1100, 8000, 8000));

// The file: 4.5 KB whose 'smpl' chunk declares 0xFFFFFFF0 loops.
Bytes endless_loops() { return riff({kFmt, sampler(0xFFFFFFF0u, 0), kData}); }

// A float WAVE of no channels, as the music fuzzer found it: SDL's
// converter divided by the count (SIGFPE); so it did for 4,096 channels,
// which it holds in a byte.
Bytes no_channels() { return riff({chunk("fmt ", fmt_body(0, 22050, 32, 3, 8)), kData}); }
Bytes channels_4096() { return riff({chunk("fmt ", fmt_body(4096, 22050, 16, 1, 4)), kData}); }

// AIFF, big-endian, each chunk padded to an even size.
void put32_be(Bytes& b, uint32_t v) {
  for (int shift = 24; shift >= 0; shift -= 8) b.push_back((v >> shift) & 0xFF);
}
Bytes aiff_chunk(const char* id, const Bytes& body) {
  Bytes b(id, id + 4);
  put32_be(b, static_cast<uint32_t>(body.size()));
  b.insert(b.end(), body.begin(), body.end());
  if (body.size() % 2 == 1) b.push_back(0);
  return b;
}
// 'COMM': channels, frames, 16 bits, then the rate as an 80-bit float, its
// exponent byte 0x0D for 22,050 (0x13 for 64 times that, 1,411,200).
Bytes aiff_comm(int channels, uint8_t exponent = 0x0D, uint32_t frames = 4) {
  Bytes body{uint8_t(channels >> 8), uint8_t(channels)};
  put32_be(body, frames);
  body.insert(body.end(), {0, 16, 0x40, exponent, 0xAC, 0x44, 0, 0, 0, 0, 0, 0});
  return aiff_chunk("COMM", body);
}
Bytes aiff(const std::vector<Bytes>& chunks) {
  Bytes body{'A', 'I', 'F', 'F'};
  for (const Bytes& c : chunks) body.insert(body.end(), c.begin(), c.end());
  Bytes b{'F', 'O', 'R', 'M'};
  put32_be(b, static_cast<uint32_t>(body.size()));
  b.insert(b.end(), body.begin(), body.end());
  return b;
}
const Bytes kSound = aiff_chunk("SSND", Bytes(24, 0));

// A second of 16-bit mono AIFF at 22,050 Hz.
Bytes aiff_second() {
  return aiff({aiff_comm(1, 0x0D, 22050), aiff_chunk("SSND", Bytes(8 + 2 * 22050, 0))});
}

// A chunk as RIFF lays it out: a pad byte of 0 after an odd size.
Bytes padded(const char* id, const Bytes& body, uint32_t stated) {
  Bytes b = chunk(id, body, stated);
  if (body.size() % 2 == 1) b.push_back(0);
  return b;
}
Bytes padded(const char* id, const Bytes& body) { return padded(id, body, uint32_t(body.size())); }

// A mono WAVE's format chunk and `frames` frames of silence of `bits` bits.
Bytes mono_fmt(int rate, int bits) { return chunk("fmt ", fmt_body(1, rate, bits)); }
Bytes mono_data(int frames, int bits) {
  return Bytes(size_t(frames) * size_t(bits / 8), bits == 8 ? 0x80 : 0);
}

// An INFO list as a tagging tool writes one: each text padded.
Bytes tags(const std::vector<std::pair<const char*, std::string>>& texts) {
  Bytes body{'I', 'N', 'F', 'O'};
  for (const auto& [id, value] : texts) {
    const Bytes t = padded(id, Bytes(value.begin(), value.end()));
    body.insert(body.end(), t.begin(), t.end());
  }
  return padded("LIST", body);
}
const std::string kTitle("Tune\0", 5);

// A well-formed 'smpl' chunk of one loop over the first `frames` frames.
Bytes one_loop(uint32_t frames) {
  Bytes body(28, 0);
  put32(body, 1);
  put32(body, 0);
  for (const uint32_t word : {0u, 0u, 0u, frames - 1, 0u, 0u}) put32(body, word);
  return chunk("smpl", body);
}

// An ID3v1 tag: "TAG" and 125 bytes of title, artist, album, year, comment
// and genre.
Bytes id3v1() {
  Bytes b{'T', 'A', 'G'};
  const std::string title = "A Tune";
  b.insert(b.end(), title.begin(), title.end());
  b.resize(128, ' ');
  return b;
}

// The WAVE with its RIFF size and its data size as a streaming writer
// leaves them.
Bytes streamed(Bytes wave) {
  for (size_t i = 0; i < 4; ++i) wave[4 + i] = 0xFF;
  for (size_t at = 12; at + 8 <= wave.size();) {
    const uint32_t size = wave_u32(&wave[at + 4]);
    if (std::memcmp(&wave[at], "data", 4) == 0) {
      for (size_t i = 0; i < 4; ++i) wave[at + 4 + i] = 0xFF;
      break;
    }
    at += 8 + size + size % 2;
  }
  return wave;
}

// A WAVE of `chunks` chunks in all: format, data and small others.
Bytes many_chunks(uint32_t chunks) {
  std::vector<Bytes> list{mono_fmt(11025, 8)};
  for (uint32_t i = 2; i < chunks; ++i) list.push_back(chunk("junk", Bytes{1, 2}));
  list.push_back(chunk("data", mono_data(11025, 8)));
  return riff(list);
}

// Plays a copy of the bytes as a memory file, as the archive hands pieces
// over: report() runs while it plays; whether the copy came back as it went
// in.
template <class Report>
bool play_from_memory(const Bytes& bytes, Report report) {
  Bytes block(bytes);
  char name[kMemFileNameSize];
  qvl_mem_file_register(block.data(), uint32_t(block.size()), nullptr, name);
  qvl_mus_play(BasicString(name), 0);
  report();
  qvl_mus_stop();
  qvl_mem_file_release(block.data());
  return block == bytes;
}

// Whether the decoder took a memory copy of the bytes, and left it intact.
bool opens_from_memory(const Bytes& bytes) {
  bool opened = false;
  const bool intact = play_from_memory(bytes, [&] {
    opened = qvl_mus_window != nullptr && qvl_mus_window->music != nullptr;
  });
  return opened && intact;
}

// Plays the bytes through the real decoder in a child process, from the
// file at path and from a memory copy, and tells the length each reported,
// as lengths() writes it (-1.00 where nothing plays).
qvl_test::ChildResult lengths_from_disk_and_memory(const std::string& path, const Bytes& bytes) {
  qvl_test::write_file(path, std::string(bytes.begin(), bytes.end()));
  return qvl_test::run_in_child([&] {
    qvl_mus_play(BasicString(path.c_str()), 0);
    std::printf("disk %.2f\n", qvl_mus_length_ms());
    qvl_mus_stop();
    play_from_memory(bytes, [] { std::printf("memory %.2f\n", qvl_mus_length_ms()); });
  });
}
std::string lengths(double ms) {
  char text[64];
  std::snprintf(text, sizeof text, "disk %.2f\nmemory %.2f\n", ms, ms);
  return text;
}

struct ChunkCase {
  const char* name;
  Bytes bytes;
  WaveChunks expected;
};

}  // namespace

// The chunk check: what SDL_mixer's loaders were found to trust to their
// harm (hostile files under valgrind and the music fuzzer) is refused;
// honest layouts, and what the decoder is handed in a form it reads safely,
// pass.
TEST(MusicWaveChunks, OnlyWhatTheLoadersWouldMisreadIsRefused) {
  const ChunkCase cases[] = {
      {"plain", riff({kFmt, kData}), WaveChunks::whole},
      {"loops that fit", riff({kFmt, sampler(2, 2), kData}), WaveChunks::whole},
      {"no loops", riff({kFmt, sampler(0, 0), kData}), WaveChunks::whole},
      {"texts", riff({kFmt, info({text("INAM", std::string("ab\0", 3), true), text("IART", std::string("xyz\0", 4))}), kData}), WaveChunks::whole},
      {"texts without the pad byte", riff({kFmt, info({text("INAM", std::string("ab\0", 3)), text("IART", std::string("xyz\0", 4))}), kData}), WaveChunks::whole},
      {"a text without its NUL", riff({kFmt, info({text("IART", "wxyz")}), kData}), WaveChunks::whole},
      {"an empty text", riff({kFmt, info({text("INAM", "")}), kData}), WaveChunks::whole},
      {"a text past its list", riff({kFmt, info({chunk("IART", Bytes{'a', 'b', 'c', 0}, 7)}), kData}), WaveChunks::whole},
      {"a text header cut short", riff({kFmt, info({Bytes{'I', 'N', 'A', 'M'}}), kData}), WaveChunks::whole},
      {"a list too short for its type", riff({kFmt, chunk("LIST", Bytes{'I', 'N'}), kData}), WaveChunks::whole},
      {"another list", riff({kFmt, chunk("LIST", Bytes{'a', 'd', 't', 'l', 1, 2}), kData}), WaveChunks::whole},
      {"odd data, its pad byte, then a list", riff({mono_fmt(11025, 8), padded("data", mono_data(101, 8)), tags({{"INAM", kTitle}})}), WaveChunks::whole},
      {"a pad byte after the data", [] { Bytes b = riff({kFmt, chunk("data", Bytes(5, 0))}); b.push_back(0); return b; }(), WaveChunks::whole},
      {"data past the end", riff({kFmt, chunk("data", Bytes(64, 0), 0x7FFFFFF0u)}), WaveChunks::whole},
      {"data of a streaming writer", streamed(riff({kFmt, chunk("data", Bytes(64, 0))})), WaveChunks::whole},
      {"a tag after the RIFF chunk", with(riff({kFmt, kData}), id3v1()), WaveChunks::whole},
      {"4,096 chunks", many_chunks(kWaveMaxChunks), WaveChunks::whole},
      {"an ogg file", Bytes{'O', 'g', 'g', 'S', 0, 2, 0, 0, 0, 0, 0, 0, 0, 0}, WaveChunks::not_wave},
      {"4,097 chunks", many_chunks(kWaveMaxChunks + 1), WaveChunks::broken},
      {"endless loops", endless_loops(), WaveChunks::broken},
      {"endless loops after the data", riff({kFmt, kData, sampler(0xFFFFFFF0u, 0)}), WaveChunks::broken},
      {"one loop more than its chunk holds", riff({kFmt, sampler(3, 2), kData}), WaveChunks::broken},
      {"a sampler chunk too short for its header", riff({kFmt, chunk("smpl", Bytes(8, 0)), kData}), WaveChunks::broken},
      {"loops after an odd chunk without its pad", riff({kFmt, chunk("junk", Bytes(3, 1)), sampler(0xFFFFFFF0u, 0), kData}), WaveChunks::broken},
      {"loops after an odd chunk and its pad", riff({kFmt, padded("junk", Bytes(3, 1)), sampler(0xFFFFFFF0u, 0), kData}), WaveChunks::broken},
      {"a chunk past the end", riff({kFmt, chunk("junk", Bytes(4, 0), 0xFFFFFFF0u), kData}), WaveChunks::broken},
      {"a list past the end", riff({kFmt, kData, chunk("LIST", Bytes{'I', 'N', 'F', 'O'}, 0x100)}), WaveChunks::broken},
      {"8 channels at 768 kHz", riff({chunk("fmt ", fmt_body(8, 768000, 16)), kData}), WaveChunks::whole},
      {"no channels", no_channels(), WaveChunks::bad_format},
      {"4,096 channels", channels_4096(), WaveChunks::bad_format},
      {"9 channels", riff({chunk("fmt ", fmt_body(9, 22050, 16)), kData}), WaveChunks::bad_format},
      {"16 million samples a second", riff({chunk("fmt ", fmt_body(2, 16165410, 32, 3, 8)), kData}), WaveChunks::bad_format},
      {"a format too short for the loader", riff({chunk("fmt ", Bytes{1, 0, 0, 0}), kData}), WaveChunks::whole},
      {"an AIFF", aiff({aiff_comm(1), kSound}), WaveChunks::whole},
      {"an AIFF and a byte after its FORM", with(aiff({aiff_comm(1), kSound}), Bytes{0}), WaveChunks::whole},
      {"an AIFF and half a chunk header after its FORM", with(aiff({aiff_comm(1), kSound}), Bytes{'N', 'A', 'M', 'E', 0x98}), WaveChunks::whole},
      {"an AIFF ending in an odd chunk without its pad", [] { Bytes b = aiff({aiff_comm(1), kSound, aiff_chunk("NAME", Bytes{'a'})}); b.pop_back(); return b; }(), WaveChunks::whole},
      {"an AIFF of no channels", aiff({aiff_comm(0), kSound}), WaveChunks::bad_format},
      {"an AIFF of no channels after an odd chunk", aiff({aiff_chunk("NAME", Bytes{'a', 'b', 'c'}), aiff_comm(0), kSound}), WaveChunks::bad_format},
      {"an AIFF of 256 channels", aiff({aiff_comm(256), kSound}), WaveChunks::bad_format},
      {"an AIFF of 1,411,200 samples a second", aiff({aiff_comm(1, 0x13), kSound}), WaveChunks::bad_format},
      {"an AIFF whose 'COMM' is cut short", aiff({aiff_chunk("COMM", Bytes{0, 1}), kSound}), WaveChunks::broken},
      {"an AIFF text past the end", [] { Bytes b = aiff({aiff_chunk("NAME", Bytes{'a', 'b'}), aiff_comm(1), kSound}); b[16] = b[17] = b[18] = b[19] = 0xFF; return b; }(), WaveChunks::broken},
      {"an AIFF text past its FORM", [] { Bytes b = with(aiff({aiff_comm(1), kSound, aiff_chunk("NAME", Bytes{'a', 'b'})}), Bytes(8, 'x')); b[b.size() - 11] = 10; return b; }(), WaveChunks::broken},
      {"an AIFF ending in half a chunk header", [] { Bytes b = aiff({aiff_comm(1), kSound, Bytes{'N', 'A', 'M', 'E'}}); return b; }(), WaveChunks::broken},
  };
  for (const ChunkCase& c : cases) {
    WaveMemorySource source(c.bytes.data(), c.bytes.size());
    EXPECT_EQ(wave_check_chunks(source), c.expected) << c.name;
  }
}

// Honest music from writers of all kinds, with what the check must not hold
// against it (odd chunks and their pad bytes, texts without a NUL or empty,
// a streaming writer's sizes, tags and bytes after the RIFF or FORM chunk),
// plays through the real decoder from disk and from memory, for as long as
// the samples present last: SDL_mixer alone plays each, some with a false
// length.
TEST(MusicPlayer, HonestFilesOfEveryWriterPlayForTheirTrueLength) {
  const Bytes odd8 = mono_data(22051, 8);  // 11,025 Hz: 2,000.09 ms
  const double odd8_ms = 22051 * 1000.0 / 11025;
  const struct {
    const char* name;
    Bytes bytes;
    double ms;
  } cases[] = {
      {"8-bit mono of odd samples, then texts", riff({mono_fmt(11025, 8), padded("data", odd8), tags({{"INAM", kTitle}, {"IART", std::string("Someone\0", 8)}})}), odd8_ms},
      {"the same with a loop after the data", riff({mono_fmt(11025, 8), padded("data", odd8), one_loop(11025), tags({{"INAM", kTitle}})}), odd8_ms},
      {"24-bit mono of odd frames, then texts", riff({mono_fmt(22050, 24), padded("data", mono_data(22051, 24)), tags({{"INAM", kTitle}})}), 22051 * 1000.0 / 22050},
      {"texts without a NUL", riff({mono_fmt(11025, 8), tags({{"INAM", "Tune"}, {"ICMT", "odd"}}), padded("data", odd8)}), odd8_ms},
      {"an empty artist", riff({mono_fmt(11025, 8), tags({{"IART", ""}, {"INAM", kTitle}}), padded("data", odd8)}), odd8_ms},
      {"a streaming writer's sizes", streamed(riff({mono_fmt(11025, 8), chunk("data", mono_data(11025, 8))})), 1000.0},
      {"data claiming more than it holds", riff({mono_fmt(11025, 8), chunk("data", mono_data(11025, 8), 0x7FFFFFF0u)}), 1000.0},
      {"an ID3v1 tag after the RIFF chunk", with(riff({mono_fmt(11025, 8), padded("data", odd8)}), id3v1()), odd8_ms},
      {"4,096 chunks", many_chunks(kWaveMaxChunks), 1000.0},
      {"an AIFF and a byte after its FORM", with(aiff_second(), Bytes{0}), 1000.0},
      {"an AIFF and 4 bytes after its FORM", with(aiff_second(), Bytes{'I', 'D', '3', 0}), 1000.0},
  };
  for (const auto& c : cases) {
    const std::string path = qvl_test::temp_dir() + "tune.wav";
    const qvl_test::ChildResult r = lengths_from_disk_and_memory(path, c.bytes);
    const std::string expected = lengths(c.ms);
    EXPECT_EQ(r.signal, 0) << c.name;
    EXPECT_EQ(r.out, expected) << c.name << "\n" << qvl_test::error_log();
  }
}

// A WAVE whose 'smpl' chunk declares 0xFFFFFFF0 loops in 4.5 KB, played as
// music from disk and from memory through the real decoder on SDL's dummy
// driver (whose WAV loader would walk the loops past the block): the piece
// plays nothing, with a line in the error log, and honest loops and texts
// play.
TEST(MusicPlayer, WaveWithEndlessLoopsIsRefusedFromDiskAndMemory) {
  const std::string path = qvl_test::temp_dir() + "loops.wav";
  const Bytes bad = endless_loops();
  ASSERT_GT(bad.size(), 4000u);
  qvl_test::write_file(path, std::string(bad.begin(), bad.end()));
  const qvl_test::ChildResult r = qvl_test::run_in_child([&path, &bad] {
    qvl_mus_play(BasicString(path.c_str()), 1);
    std::printf("disk %d %d\n", qvl_mus_window != nullptr && qvl_mus_window->music == nullptr,
                qvl_err_state.last_error);
    std::printf("memory %d\n", !opens_from_memory(bad));
    const Bytes good = riff({kFmt, sampler(1, 1), info({text("INAM", std::string("tune\0", 5), true)}), kData});
    std::printf("honest %d\n", opens_from_memory(good));
  });
  EXPECT_EQ(r.signal, 0);
  EXPECT_EQ(r.out, "disk 1 0\nmemory 1\nhonest 1\n");
  const std::string log = qvl_test::error_log();
  EXPECT_NE(log.find("Music can't be played: its chunks claim more than they hold: " + path),
            std::string::npos)
      << log;
  EXPECT_NE(log.find("Music can't be played: its chunks claim more than they hold: mem://"),
            std::string::npos)
      << log;
}

// A WAVE or AIFF of no channels (or 4,096, which SDL's converter holds in a
// byte) would make the converter divide by zero: from disk and from memory
// it plays nothing, with a line in the error log, while the same AIFF of
// one channel plays.
TEST(MusicPlayer, FormatsOfNoChannelsAreRefusedFromDiskAndMemory) {
  const struct {
    const char* file;
    Bytes bytes;
  } cases[] = {{"float.wav", no_channels()},
               {"wide.wav", channels_4096()},
               {"tune.aiff", aiff({aiff_comm(0), kSound})}};
  const Bytes honest = aiff({aiff_comm(1), kSound});
  for (const auto& c : cases) {
    SCOPED_TRACE(c.file);
    const std::string path = qvl_test::temp_dir() + c.file;
    qvl_test::write_file(path, std::string(c.bytes.begin(), c.bytes.end()));
    const qvl_test::ChildResult r = qvl_test::run_in_child([&] {
      qvl_mus_play(BasicString(path.c_str()), 1);
      std::printf("disk %d\n", qvl_mus_window != nullptr && qvl_mus_window->music == nullptr);
      for (const Bytes* bytes : {&c.bytes, &honest}) std::printf("memory %d\n", opens_from_memory(*bytes));
    });
    EXPECT_EQ(r.signal, 0);
    EXPECT_EQ(r.out, "disk 1\nmemory 0\nmemory 1\n");
    const std::string log = qvl_test::error_log();
    const std::string why = "Music can't be played: its format's channels or rate are out of range: ";
    EXPECT_NE(log.find(why + path), std::string::npos) << log;
    EXPECT_NE(log.find(why + "mem://"), std::string::npos) << log;
  }
}

// SDL_mixer walks an INFO list's texts by a rule of its own, a text's size
// taken from the start of its header: here it lands on an "INAM" whose text
// would begin at the list's end and reads past it (found by the music
// fuzzer). The list is well formed, so the piece plays, from disk and from
// memory, with its 'LIST' renamed for the decoder; the bytes on disk stay.
TEST(MusicPlayer, AListTheDecoderWouldMisreadIsSkipped) {
  const Bytes list = chunk("LIST", Bytes{'I', 'N', 'F', 'O', 'f', 'm', 't', ' ', 16, 0, 0, 0, 1, 0, 0, 0,
                                         'I', 'N', 'F', 'O', 'I', 'N', 'A', 'M', 0, 0, 0, 0});
  const Bytes wave = riff({kFmt, list, kData});
  const std::string path = qvl_test::temp_dir() + "listed.wav";
  qvl_test::write_file(path, std::string(wave.begin(), wave.end()));
  const qvl_test::ChildResult r = qvl_test::run_in_child([&] {
    qvl_mus_play(BasicString(path.c_str()), 1);
    std::printf("disk %d\n", qvl_mus_window != nullptr && qvl_mus_window->music != nullptr);
    qvl_mus_stop();
    std::printf("memory %d\n", opens_from_memory(wave));
  });
  EXPECT_EQ(r.signal, 0);
  EXPECT_EQ(r.out, "disk 1\nmemory 1\n");
  EXPECT_EQ(qvl_test::read_file(path), std::string(wave.begin(), wave.end()));
}

// FLAC through the real decoder, from disk and from memory: an encoder's
// layout plays for its length, while what the loader would leak its
// converter over (a block past the end, a second stream info or seek table)
// or crash on (an empty comment, frames of fewer channels than the stream
// info says) plays nothing, with a line in the error log.
TEST(MusicPlayer, FlacTheLoaderMishandlesIsRefused) {
  using namespace flac_bytes;
  const double honest_ms = kFrames * kBlock * 1000.0 / 44100;
  const std::vector<Bytes> one = frames(1);
  const struct {
    const char* name;
    Bytes bytes;
    double ms;  // -1: refused
  } cases[] = {
      {"an encoder's file", honest(), honest_ms},
      {"stereo frames of every kind", flac({stream_info(4 * kBlock, 2), padding()}, stereo_frames()), 4 * kBlock * 1000.0 / 44100},
      {"a block past the end", flac({stream_info(kBlock), block(2, Bytes(4, 'a'), true, 5000)}, one), -1},
      {"two stream infos", flac({stream_info(kBlock), stream_info(kBlock), padding()}, one), -1},
      {"an empty comment", flac({stream_info(kBlock), comments({"TITLE=Tune", ""}), padding()}, one), -1},
      {"a second seek table without a point", flac({stream_info(kBlock), comments({"TITLE=Tune"}), block(3, Bytes(18, 0)), block(3, {}), padding()}, one), -1},
      {"mono frames under stereo stream info", flac({stream_info(kBlock, 2), padding()}, one), -1},
  };
  for (const auto& c : cases) {
    SCOPED_TRACE(c.name);
    const std::string path = qvl_test::temp_dir() + "tune.flac";
    const qvl_test::ChildResult r = lengths_from_disk_and_memory(path, c.bytes);
    const std::string expected = lengths(c.ms);
    EXPECT_EQ(r.signal, 0);
    EXPECT_EQ(r.out, expected) << qvl_test::error_log();
    if (c.ms < 0) {
      const std::string log = qvl_test::error_log();
      EXPECT_NE(log.find("Music can't be played: its chunks claim more than they hold: " + path), std::string::npos) << log;
      EXPECT_NE(log.find("Music can't be played: its chunks claim more than they hold: mem://"), std::string::npos) << log;
    }
  }
}
