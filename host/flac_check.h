// The check a FLAC stream passes before it is handed to SDL_mixer as music.
//
// SDL_mixer's FLAC loader trusts the stream in ways that cost memory or
// crash it, so the check walks the metadata blocks and then the frames:
//
// - The metadata must end (a block marked last) inside the file, with one
//   STREAMINFO (at least the 34 bytes the format gives it) and one
//   SEEKTABLE at most, an APPLICATION block holding at least its id, and a
//   VORBIS_COMMENT's texts inside their block, none empty. The loader makes
//   its converter when the STREAMINFO comes and leaks it when the metadata
//   fails to read after that, or when a second one comes; an empty comment
//   reaches it as a null pointer, whose length it takes.
// - Every frame the decoder may come to must carry as many channels as the
//   STREAMINFO says: the loader reads that many of a frame's channels, and
//   a frame of fewer hands it null pointers for the rest. The frames are
//   walked as the decoder reads them (host/flac_frames.h), so a header
//   among a frame's samples is not taken for one; but the decoder searches
//   for a header among them where a frame fails (damaged, or its samples
//   out of range) and where a seek lands, so a frame found there of other
//   channels is refused too (flac_check.cpp says which), as is a stream
//   holding more such headers than the check reads frames from. A frame
//   cut off by the file's end is the decoder's end as well.
//
// A stream that passes goes to the decoder whole.
#pragma once

#include "host/wave_chunks.h"
#include "host/wave_file.h"

// Reads from the source's position, just past "fLaC", and leaves it
// anywhere.
WaveChunks flac_check(WaveSource& source);
