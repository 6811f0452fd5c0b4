// One piece of music at a time over SDL2_mixer's music stream (WAV, OGG,
// MP3, FLAC, MOD, MIDI: whatever the installed decoders read). Opening a
// piece opens the mixing device when the sound device has not.
#pragma once

#include <cstddef>
#include <cstdint>

struct PlatMusic;

// A piece of what the decoder reads of a file or block: head_size bytes
// of head (a chunk's header as the decoder is to see it, or none), then
// size bytes of the file or block from offset. A WAVE or AIFF goes to the
// decoder as a list of these, so that it is handed its chunks as it walks
// them: without pad bytes, with some renamed or sized to what is present,
// and nothing after its RIFF or FORM chunk.
struct PlatMusicPiece {
  uint64_t offset;
  uint64_t size;
  uint8_t head[8];
  uint8_t head_size;
};

// With no pieces the whole file goes to the decoder, by name, so that it
// may also go by the name's extension.
PlatMusic* plat_music_open_file(const char* path, const PlatMusicPiece* pieces, size_t count);
// The bytes are copied (only the pieces' bytes, when pieces are given); the
// caller's block may go at once.
PlatMusic* plat_music_open_memory(const uint8_t* data, size_t size, const PlatMusicPiece* pieces,
                                  size_t count);
// Stops the piece when it is the one playing, then frees it.
void plat_music_close(PlatMusic* music);

// From the start; loop makes the decoder repeat it without end.
bool plat_music_play(PlatMusic* music, bool loop);
void plat_music_pause();
void plat_music_resume();
// 0 (silent) ... 1000 (full).
void plat_music_set_volume(int volume_1000);
// Negative when the decoder cannot tell.
double plat_music_length_ms(PlatMusic* music);
double plat_music_position_ms(PlatMusic* music);
// Playing or paused, and not yet at its end.
bool plat_music_active();
