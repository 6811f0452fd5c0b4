// Built into the fuzz targets that start SDL. With a display set, SDL's
// start-up reaches D-Bus, which keeps a block for the life of the process;
// only that library is suppressed, since SDL's, SDL_mixer's and our
// loaders' leaks are what the targets exist to find.
extern "C" const char* __lsan_default_suppressions() { return "leak:libdbus-1.so\n"; }
