// The temporary folder: $TMPDIR where it names a folder this user can
// write, else /tmp/. Every temporary file of the runtime (the error log and
// start-up's clean-up of it, the synthesiser's WAVE, the texture cache,
// movie copies) takes its folder from here, so they all agree.
#pragma once

// Writes the folder, always ending in '/', with its NUL into out and returns
// its length. When $TMPDIR does not fit into size bytes (NUL included) the
// default "/tmp/" is used instead, so callers never get a cut path.
int qvl_os_temp_folder(char* out, int size);
