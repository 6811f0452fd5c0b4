#include "platform/music_player.h"

#include <SDL.h>
#include <SDL_mixer.h>
#include <unistd.h>

#include <algorithm>
#include <cerrno>
#include <cstdint>
#include <cstring>
#include <vector>

#include "platform/audio.h"
#include "platform/file_io.h"

struct PlatMusic {
  Mix_Music* mix = nullptr;
  std::vector<uint8_t> bytes;  // the data a memory piece is decoded from
};

namespace {
PlatMusic* g_current = nullptr;
}

namespace {

// A file read through its descriptor as the pieces lay it out, for the
// mixer's RWops.
struct PiecedFile {
  int fd;
  std::vector<PlatMusicPiece> pieces;
  std::vector<int64_t> starts;  // where each piece begins in what is read
  int64_t size = 0;             // all the pieces together
  int64_t position = 0;
};

PiecedFile* pieced(SDL_RWops* rw) { return static_cast<PiecedFile*>(rw->hidden.unknown.data1); }

Sint64 pieced_size(SDL_RWops* rw) { return pieced(rw)->size; }

Sint64 pieced_seek(SDL_RWops* rw, Sint64 offset, int whence) {
  PiecedFile* f = pieced(rw);
  const int64_t base = whence == RW_SEEK_SET ? 0 : whence == RW_SEEK_CUR ? f->position : f->size;
  if (offset < -base) return SDL_SetError("Seek before the start");
  f->position = base + offset;
  return f->position;
}

// Up to count bytes of the file from offset; fewer where it ends sooner.
uint64_t read_at(int fd, uint8_t* out, uint64_t count, uint64_t offset) {
  uint64_t got = 0;
  while (got < count) {
    const ssize_t n = pread(fd, out + got, count - got, off_t(offset + got));
    if (n < 0 && errno == EINTR) continue;
    if (n <= 0) break;
    got += uint64_t(n);
  }
  return got;
}

size_t pieced_read(SDL_RWops* rw, void* destination, size_t size, size_t count) {
  PiecedFile* f = pieced(rw);
  if (size == 0 || count == 0 || f->position >= f->size) return 0;
  const uint64_t asked = count > SIZE_MAX / size ? SIZE_MAX : uint64_t(size) * count;
  const uint64_t wanted = std::min<uint64_t>(asked, uint64_t(f->size - f->position));
  auto* out = static_cast<uint8_t*>(destination);
  // The last piece that starts at or before the position holds it.
  size_t i = size_t(std::upper_bound(f->starts.begin(), f->starts.end(), f->position) -
                    f->starts.begin()) - 1;
  uint64_t got = 0;
  for (; got < wanted && i < f->pieces.size(); ++i) {
    const PlatMusicPiece& p = f->pieces[i];
    uint64_t into = uint64_t(f->position) + got - uint64_t(f->starts[i]);
    if (into < p.head_size) {
      const uint64_t n = std::min<uint64_t>(p.head_size - into, wanted - got);
      std::memcpy(out + got, p.head + into, n);
      got += n;
      into += n;
    }
    if (got == wanted) break;
    const uint64_t body = into - p.head_size;
    if (body >= p.size) continue;
    const uint64_t n = std::min<uint64_t>(p.size - body, wanted - got);
    const uint64_t read = read_at(f->fd, out + got, n, p.offset + body);
    got += read;
    if (read < n) break;  // the file is shorter than it was
  }
  f->position += int64_t(got);
  return size_t(got / size);
}

size_t pieced_write(SDL_RWops*, const void*, size_t, size_t) { return 0; }

int pieced_close(SDL_RWops* rw) {
  PiecedFile* f = pieced(rw);
  close(f->fd);
  delete f;
  SDL_FreeRW(rw);
  return 0;
}

SDL_RWops* open_pieced(int fd, const PlatMusicPiece* pieces, size_t count) {
  SDL_RWops* rw = SDL_AllocRW();
  if (!rw) {
    close(fd);
    return nullptr;
  }
  auto* f = new PiecedFile{fd, {pieces, pieces + count}, {}};
  for (const PlatMusicPiece& p : f->pieces) {
    f->starts.push_back(f->size);
    f->size += int64_t(p.head_size + p.size);
  }
  rw->type = SDL_RWOPS_UNKNOWN;
  rw->size = pieced_size;
  rw->seek = pieced_seek;
  rw->read = pieced_read;
  rw->write = pieced_write;
  rw->close = pieced_close;
  rw->hidden.unknown.data1 = f;
  return rw;
}

// The pieces' bytes of a block, one after another; what a piece names
// past the block's end is left out.
void lay_out(const uint8_t* data, size_t size, const PlatMusicPiece* pieces, size_t count,
             std::vector<uint8_t>& out) {
  for (size_t i = 0; i < count; ++i) {
    const PlatMusicPiece& p = pieces[i];
    out.insert(out.end(), p.head, p.head + p.head_size);
    if (p.offset >= size) continue;
    const uint64_t n = std::min<uint64_t>(p.size, size - p.offset);
    out.insert(out.end(), data + p.offset, data + p.offset + n);
  }
}

}  // namespace

PlatMusic* plat_music_open_file(const char* path, const PlatMusicPiece* pieces, size_t count) {
  if (!plat_audio_open(nullptr)) return nullptr;
  // The mixer would wait in its open for a named pipe's writer, or stream a
  // device without end: only a regular file goes to it.
  const int fd = plat_open_regular_fd(path);
  if (fd < 0) return nullptr;
  Mix_Music* mix = nullptr;
  if (count == 0) {
    // By name, so that the mixer may also go by the name's extension.
    close(fd);
    mix = Mix_LoadMUS(path);
  } else {
    SDL_RWops* rw = open_pieced(fd, pieces, count);
    mix = rw ? Mix_LoadMUSType_RW(rw, MUS_WAV, 1) : nullptr;
  }
  if (!mix) return nullptr;
  auto* music = new PlatMusic;
  music->mix = mix;
  return music;
}

PlatMusic* plat_music_open_memory(const uint8_t* data, size_t size, const PlatMusicPiece* pieces,
                                  size_t count) {
  if (!plat_audio_open(nullptr) || size == 0 || size > 0x7FFFFFFF) return nullptr;
  auto* music = new PlatMusic;
  if (count == 0)
    music->bytes.assign(data, data + size);
  else
    lay_out(data, size, pieces, count, music->bytes);
  SDL_RWops* rw = music->bytes.size() > 0x7FFFFFFF
                      ? nullptr
                      : SDL_RWFromConstMem(music->bytes.data(), static_cast<int>(music->bytes.size()));
  music->mix = rw ? Mix_LoadMUS_RW(rw, 1) : nullptr;
  if (!music->mix) {
    delete music;
    return nullptr;
  }
  return music;
}

void plat_music_close(PlatMusic* music) {
  if (!music) return;
  if (music == g_current) {
    Mix_HaltMusic();
    g_current = nullptr;
  }
  Mix_FreeMusic(music->mix);
  delete music;
}

bool plat_music_play(PlatMusic* music, bool loop) {
  if (!music) return false;
  g_current = music;
  return Mix_PlayMusic(music->mix, loop ? -1 : 1) == 0;
}

void plat_music_pause() {
  if (g_current) Mix_PauseMusic();
}

void plat_music_resume() {
  if (g_current) Mix_ResumeMusic();
}

void plat_music_set_volume(int volume_1000) {
  if (!plat_audio_is_open()) return;
  if (volume_1000 < 0) volume_1000 = 0;
  if (volume_1000 > 1000) volume_1000 = 1000;
  Mix_VolumeMusic((volume_1000 * MIX_MAX_VOLUME + 500) / 1000);
}

double plat_music_length_ms(PlatMusic* music) {
  if (!music) return -1.0;
  double seconds = Mix_MusicDuration(music->mix);
  return seconds > 0.0 ? seconds * 1000.0 : -1.0;
}

double plat_music_position_ms(PlatMusic* music) {
  if (!music) return -1.0;
  double seconds = Mix_GetMusicPosition(music->mix);
  return seconds >= 0.0 ? seconds * 1000.0 : -1.0;
}

bool plat_music_active() { return g_current && plat_audio_is_open() && Mix_PlayingMusic(); }
