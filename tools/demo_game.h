// The demo game: a small but complete vertical shooter for two players,
// built in code so that a fresh checkout has a game to play, and the
// fixture of the player's end-to-end tests.
#pragma once

#include <string>
#include <vector>

#include "game/model.h"
#include "tools/media_refresh.h"

// The game as the kit would hold it after a load: sprite ids, alpha values
// and the animation array's size are those a read of its file gives, so a
// written and read-back demo equals this one field by field.
void demo_game_build(Tgame& game);

// The demo's files for the player's Media folder, each by its name and its
// bytes: "zzz_game.zemo", "ingamefont.png", "joypad0.png" and
// "joypad1.png". False when any of them cannot be made.
bool demo_game_media(std::vector<MediaFile>& files);

// Writes them all into folder (which must exist; given with its trailing
// "/"), over whatever is there: for a folder of the caller's own, such as
// a test's. False when any of them cannot be written.
bool demo_game_write_media(const std::string& folder);
