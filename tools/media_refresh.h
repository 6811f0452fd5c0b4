// A build's files in a folder that is also the user's: the player's Media
// folder, where every build puts the demo game and where users are told to
// put their own game. A build may bring its own files up to date there, but
// never replaces one the user put in their place.
#pragma once

#include <cstdint>
#include <string>
#include <vector>

struct MediaFile {
  std::string name;  // the file's name inside the folder
  std::vector<uint8_t> bytes;
};

enum class MediaOutcome {
  written,  // was missing, or was what a build last wrote: now holds the bytes
  current,  // held the bytes already
  kept,     // is someone else's (or cannot be read): left as it was
  failed,   // could not be written: whatever was there is as it was
};

// Puts each file into folder (which must exist; given with its trailing
// "/") where the file there is missing or is what a build last wrote there.
// The record file, which should lie outside folder (in the build's own
// folder), tells a build's files by size and checksum; a file's date says
// nothing, since copying a game in may keep the game's own. Each file and
// then the record is replaced through a temporary file and a rename, so an
// interrupted build leaves no half file. outcomes receives one entry per
// file, in order. False when a file or the record could not be written.
bool media_refresh(const std::string& folder, const std::string& record,
                   const std::vector<MediaFile>& files, std::vector<MediaOutcome>& outcomes);
