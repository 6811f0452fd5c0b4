// The chunk check a WAVE, AIFF or FLAC file passes before it is handed to
// SDL_mixer as music, and what of the file it is handed.
//
// The check walks the chunks as RIFF and AIFF define them (a pad byte after
// an odd size) and refuses only what SDL_mixer's loaders would trust to
// their harm: a 'smpl' chunk whose loop count passes its chunk (0xFFFFFFF0
// loops in 4.5 KB crash the WAV loader), any chunk other than a WAVE's
// 'data' that claims more than the file holds (the AIFF loader takes a text
// chunk's size for the size of its copy), an AIFF chunk past its FORM's end
// or a part of a header after its last chunk, more chunks than any writer
// makes, and a format SDL's converter cannot take (no channels make it
// divide by zero) in a WAVE's 'fmt ' or an AIFF's 'COMM'.
//
// What passes is handed over as pieces (platform/music_player.h), so that
// the loader reads what the check read: SDL_mixer walks a WAVE's chunks
// without pad bytes and stops at a chunk of size 0, so it is handed each
// chunk without its pad; a 'data' chunk whose size passes the end, or is
// 0xFFFFFFFF (a streaming writer's), goes with the size of the bytes
// present, so the length it reports is true; 'LIST' chunks go renamed
// "JUNK", which it skips (it walks an INFO list's texts by a rule of its
// own that reads past the list), so their texts are never read here
// either; nothing after the RIFF or FORM chunk (a tag, padding) is handed,
// so it plays and cannot be over-read. The RIFF size itself is not held
// against the file's length: streaming writers leave it at 0xFFFFFFFF.
//
// A FLAC stream passes its own check (host/flac_check.h).
#pragma once

#include <cstdint>
#include <vector>

#include "host/wave_file.h"
#include "platform/music_player.h"

enum class WaveChunks {
  not_wave,     // neither "RIFF" ... "WAVE", "FORM" ... "AIFF"/"AIFC" nor "fLaC"
  whole,        // every chunk holds what it claims
  broken,       // a chunk claims more than the file or its chunk holds,
                // or more chunks than kWaveMaxChunks; a FLAC that fails
                // its check (host/flac_check.h)
  bad_format,   // a format chunk's channels or rate are out of range
};

// The most chunks a WAVE may have: writers make a few dozen at most, and
// the decoder is handed a piece for each.
constexpr uint32_t kWaveMaxChunks = 4096;

// Reads from the source's position (the file's first byte) and leaves it
// anywhere. For a file that passes, what the decoder is to be handed goes
// to pieces, when given.
WaveChunks wave_check_chunks(WaveSource& source, std::vector<PlatMusicPiece>* pieces = nullptr);
