// "Star Patrol", the demo game: two ships fly up a scrolling star field,
// shoot saucers and mines, dodge rock walls and pick up a power-up and an
// extra life; the second level ends with a saucer that must be destroyed.
#include "tools/demo_game.h"

#include <cstdint>
#include <cstdio>
#include <cstdlib>
#include <initializer_list>
#include <vector>

#include "files/whole_file.h"
#include "game/gamefile.h"
#include "game/palette_sprites.h"
#include "gfx2d/image_bytes.h"
#include "gfx2d/pixel_image.h"
#include "gfx2d/png_codec.h"

namespace {

// ---- Palette (0xBBGGRR) --------------------------------------------------

enum Colour {
  // Each enumerator's value is its index in kPalette; index 0 is the key colour that both '.' and
  // '0' in the art produce.
  kKey, kBlack, kWhite, kRed, kGreen, kBlue, kYellow, kCyan, kMagenta, kOrange,
  kDarkGrey, kLightGrey, kNavy, kDarkGreen, kBrown, kSky, kDeepBlue, kSand,
  kRockDark, kRockLight, kPink, kPaleYellow, kBrightBlue, kDarkRed
};

// One entry per Colour, in the order of the enum; demo_game_build takes the count from sizeof.
const int kPalette[] = {
    0x8000FF, 0x000000, 0xFFFFFF, 0x2020E0, 0x30C030, 0xE06020, 0x20E0F0, 0xF0E020,
    0xC040C0, 0x2090F0, 0x505050, 0xA0A0A0, 0x301008, 0x205020, 0x204060, 0xF0C080,
    0x402018, 0x6080A0, 0x303838, 0x606870, 0x8080FF, 0x80FFFF, 0xFF8040, 0x0000A0};

// ---- Object images ---------------------------------------------------------
// 16 x 16 pixel art, one character per pixel: '.' transparent, '0'-'9' and
// 'a'-'n' palette entries 0 to 23; 'X' is the body colour of a variant.

constexpr int kSize = 16;
using Art = const char* [kSize];

// 'X' is filled with the body colour from add_images, so this one drawing gives the blue, red and
// magenta ships.
const Art kShip = {
    ".......22.......", "......2bb2......", "......2bb2......", ".....2bXXb2.....",
    ".....2X77X2.....", "....2XX77XX2....", "...2XXX77XXX2...", "..2XXXXXXXXXX2..",
    ".2XXXXXXXXXXXX2.", "2XXbbXXXXXXbbXX2", "2XXXXXXXXXXXXXX2", "2XXX22222222XXX2",
    ".22..2....2..22.", "......9..9......", ".....9....9.....", "................"};
// Alternated with kShip by the moving animation; only the bottom rows differ.
const Art kShipFlame = {
    ".......22.......", "......2bb2......", "......2bb2......", ".....2bXXb2.....",
    ".....2X77X2.....", "....2XX77XX2....", "...2XXX77XXX2...", "..2XXXXXXXXXX2..",
    ".2XXXXXXXXXXXX2.", "2XXbbXXXXXXbbXX2", "2XXXXXXXXXXXXXX2", "2XXX22222222XXX2",
    ".22..2....2..22.", "......6..6......", "......96.69.....", ".......9..9....."};
// The firing frame; only the top rows differ from kShip.
const Art kShipFiring = {
    ".......66.......", "......2662......", "......2bb2......", ".....2bXXb2.....",
    ".....2X77X2.....", "....2XX77XX2....", "...2XXX77XXX2...", "..2XXXXXXXXXX2..",
    ".2XXXXXXXXXXXX2.", "2XXbbXXXXXXbbXX2", "2XXXXXXXXXXXXXX2", "2XXX22222222XXX2",
    ".22..2....2..22.", "......9..9......", ".....9....9.....", "................"};
const Art kBolt = {
    "................", "................", "................", ".......XX.......",
    "......X22X......", "......X22X......", "......X22X......", "......X22X......",
    ".......XX.......", ".......99.......", "........9.......", "................",
    "................", "................", "................", "................"};
const Art kSaucer = {
    "................", "................", "................", "......bbbb......",
    ".....b7777b.....", "....b777777b....", "..bbbbbbbbbbbb..", ".bXaaXaaXaaXaaXb",
    "bbbbbbbbbbbbbbbb", ".baaaaaaaaaaaab.", "..bbbbbbbbbbbb..", "....3......3....",
    "................", "................", "................", "................"};
// kBlastSmall, kBlastLarge and kBlastSmoke become kBlast1, kBlast2 and kBlast3, played in that
// order by the enemies' dying animations.
const Art kBlastSmall = {
    "................", "................", "................", "................",
    "................", "......9..9......", ".......66.......", "......6226......",
    "......6226......", ".......66.......", "......9..9......", "................",
    "................", "................", "................", "................"};
const Art kBlastLarge = {
    "................", "....9......9....", ".....9.66.9.....", "......6666......",
    "...966222266....", "....6622226.9...", "..9.62222226....", "...66222222669..",
    "...66222222669..", "..9.62222226....", "....6622226.9...", "...966222266....",
    "......6666......", ".....9.66.9.....", "....9......9....", "................"};
const Art kBlastSmoke = {
    "................", "................", "......aa........", "....aaaaa..a....",
    "...aabbbaa......", "..aabbbbbaa.....", "..abbbbbbba..a..", ".aabbbbbbbaa....",
    "..abbbbbbbba....", "..aabbbbbbaa....", "...aabbbbaa..a..", "....aaaaaa......",
    "..a...aa........", "................", "................", "................"};
const Art kPellet = {
    "................", "................", "................", "................",
    "................", "................", "......3333......", ".....3k22k3.....",
    ".....3k22k3.....", "......3333......", "................", "................",
    "................", "................", "................", "................"};
const Art kMine = {
    "................", ".......a........", "...a...a...a....", "....a.bbb.a.....",
    ".....bbbbbb.....", "....bbaaaabb....", "..aabaaXXaabaa..", "....baaXXaab....",
    "....bbaaaabb....", ".....bbbbbb.....", "....a.bbb.a.....", "...a...a...a....",
    ".......a........", "................", "................", "................"};
const Art kStar = {
    "................", ".......X........", ".......X........", "......XXX.......",
    "......X6X.......", "XXXXXXX6XXXXXXX.", ".XX66666666XX...", "...X666666X.....",
    "....X6666X......", "...X66XX66X.....", "...X6X..X6X.....", "..XXX....XXX....",
    "..X........X....", "................", "................", "................"};
const Art kHeart = {
    "................", "................", "..XXX.....XXX...", ".X333X...X333X..",
    "X33k33X.X33333X.", "X3k3333X3333333X", "X33333333333333X", "X33333333333333X",
    ".X333333333333X.", "..X3333333333X..", "...X33333333X...", "....X333333X....",
    ".....X3333X.....", "......X33X......", ".......XX.......", "................"};

// Image indexes of the object images, in array order.
enum Image {
  // Must match sources[] in add_images entry for entry; the values are indexes into g.images and
  // serve as animation frames.
  kShip1, kShip1Flame, kShip1Firing, kShip2, kShip2Flame, kShip2Firing,
  kPowerShip, kPowerShipFlame, kPowerShipFiring, kPlayerBolt, kPowerBolt,
  kSaucerA, kSaucerB, kBlast1, kBlast2, kBlast3, kEnemyPellet, kMineA, kMineB,
  kStarA, kStarB, kHeartA, kHeartB, kImageCount
};

// '0' to '9' give 0 to 9 and 'a' to 'n' give 10 to 23, so 'b' is 11; 'X' with a body of 0 would be
// transparent.
int art_index(char c, int body) {
  if (c == '.') return 0;
  if (c == 'X') return body;
  if (c >= '0' && c <= '9') return c - '0';
  return 10 + (c - 'a');
}

Timage from_art(const Art& art, int body) {
  Timage image;
  // 16 by 16 indexes.
  image.pixels.dim(kSize, kSize, 0, 0);
  for (int y = 0; y < kSize; ++y) {
    for (int x = 0; x < kSize; ++x) {
      const char c = art[y][x];
      // A row shorter than 16 characters ends at its terminator; reading on would run past the
      // string, so the build stops with a message.
      if (c == 0) {
        std::fprintf(stderr, "demo art row %d is short\n", y);
        std::abort();
      }
      // at2 takes the column first, then the row.
      image.pixels.at2(x, y) = art_index(c, body);
    }
  }
  return image;
}

void add_images(Tgame& g) {
  struct Source {
    const Art* art;
    int body;
  };
  // Entry i builds image i of the Image enum, such as kShip with kRed giving kShip2.
  const Source sources[kImageCount] = {
      {&kShip, kBlue},         {&kShipFlame, kBlue},      {&kShipFiring, kBlue},
      {&kShip, kRed},          {&kShipFlame, kRed},       {&kShipFiring, kRed},
      {&kShip, kMagenta},      {&kShipFlame, kMagenta},   {&kShipFiring, kMagenta},
      {&kBolt, kCyan},         {&kBolt, kMagenta},        {&kSaucer, kGreen},
      {&kSaucer, kYellow},     {&kBlastSmall, 0},         {&kBlastLarge, 0},
      {&kBlastSmoke, 0},       {&kPellet, 0},             {&kMine, kRed},
      {&kMine, kOrange},       {&kStar, kOrange},         {&kStar, kWhite},
      {&kHeart, kWhite},       {&kHeart, kPink}};
  g.images.dim(kImageCount, 0, 0, 0);
  // Each image gets kSize x kSize palette indexes, 0 where transparent.
  for (int i = 0; i < kImageCount; ++i) g.images.at(i) = from_art(*sources[i].art, sources[i].body);
}

// ---- Tiles -------------------------------------------------------------------

enum Tile { kSpace, kSpaceStar, kSpaceStars, kNebula, kRock, kRockCracked, kMetal, kTileCount };

// A small generator of its own, so the game is the same on every build.
struct Lcg {
  // The same seed always gives the same sequence; next keeps the bits from 16 upward and reduces
  // them modulo n, so the result lies in 0 to n - 1.
  uint32_t state;
  int next(int n) {
    state = state * 1103515245u + 12345u;
    return int((state >> 16) % uint32_t(n));
  }
};

Timage make_tile(Tile kind) {
  Timage image;
  image.pixels.dim(kSize, kSize, 0, 0);
  // Each kind seeds differently, so nebula, rock and cracked rock get their own speckle patterns,
  // the same on every build.
  Lcg rnd{uint32_t(kind) * 7919u + 17u};
  for (int y = 0; y < kSize; ++y) {
    for (int x = 0; x < kSize; ++x) {
      int c = kNavy;
      switch (kind) {
        case kSpace: break;
        case kSpaceStar: c = (x == 5 && y == 9) ? kWhite : kNavy; break;
        case kSpaceStars:
          c = (x == 3 && y == 3) || (x == 12 && y == 10) ? kWhite : (x == 8 && y == 14) ? kLightGrey : kNavy;
          break;
        case kNebula: c = rnd.next(3) == 0 ? kDeepBlue : kNavy; break;
        case kRock: c = rnd.next(5) == 0 ? kRockLight : kRockDark; break;
        // The crack is a black diagonal two pixels wide, where x equals y or y - 1.
        case kRockCracked: c = (x == y || x + 1 == y) ? kBlack : rnd.next(4) == 0 ? kRockLight : kRockDark; break;
        case kMetal:
          // The light top and left edges, black bottom and right edges and one white pixel give a
          // raised plate.
          c = (x == 0 || y == 0) ? kLightGrey : (x == 15 || y == 15) ? kBlack : (x == 3 && y == 3) ? kWhite : kDarkGrey;
          break;
        default: break;
      }
      image.pixels.at2(x, y) = c;
    }
  }
  return image;
}

void add_tiles(Tgame& g) {
  g.tiles.dim(kTileCount, 0, 0, 0);
  // Tile i is built from Tile(i), so tile indexes in the levels are Tile values.
  for (int i = 0; i < kTileCount; ++i) g.tiles.at(i) = make_tile(Tile(i));
}

// ---- Animations --------------------------------------------------------------

// Collision groups (Tanim::mask): bit 0 makes walls count for a player and
// lets a shot pass walls; the others pair bodies, shots and targets.
constexpr int kWallBit = 1;
constexpr int kHitsEnemy = 2;   // a player's shot ... an enemy's hurt animation
constexpr int kBody = 4;        // an enemy's body ... a player
constexpr int kHitsPlayer = 8;  // an enemy's shot ... a player's hurt animation

// Sound slots (slot 0 stays empty: 0 means "no sound").
enum Sound { kNoSound, kLaser, kEnemyShot, kExplosion, kPowerUp, kPickup, kExtraLife };

// mode is passed through; in every call here it equals the number of frames.
Tanim anim(std::initializer_list<int> frames, int mode, int speed, int sound, int flags,
           int mask) {
  Tanim a;
  a.frames.dim(int(frames.size()), 0, 0, 0);
  int k = 0;
  for (int f : frames) a.frames.at(k++) = f;
  a.mode = mode;
  a.speed = speed;
  a.sound = sound;
  a.flags = flags;
  a.mask = mask;
  // Every animation gets one second.
  a.seconds = 1.0;
  return a;
}

// Kinds, five animations each: moving, firing, hurt or dying, shot, wall shape.
enum Kind { kPlayer1Kind, kPlayer2Kind, kSaucerKind, kMineKind, kStarKind, kPowerKind, kHeartKind };

// add_anims must call these in Kind order, since the templates find a kind's animations at kind *
// kAnimsPerKind.
void add_player_kind(std::vector<Tanim>& out, int ship, int flame, int firing, int bolt) {
  out.push_back(anim({ship, flame}, 2, 3, kNoSound, 0, kWallBit | kBody));
  out.push_back(anim({firing}, 1, 3, kLaser, kShotFixed, kWallBit | kBody));
  // Blast frames alternate with the ship, and the mask lets enemy bodies and enemy shots reach it.
  out.push_back(anim({kBlast2, ship, kBlast1, ship}, 4, 7, kExplosion, 0, kBody | kHitsPlayer));
  // The bolt's mask holds kHitsEnemy only, without kWallBit.
  out.push_back(anim({bolt}, 1, 0, kNoSound, 0, kHitsEnemy));
  // The wall shape has an empty mask.
  out.push_back(anim({ship}, 1, 0, kNoSound, 0, 0));
}

void add_enemy_kind(std::vector<Tanim>& out, int a, int b, int speed, int fire_sound,
                    int flags, int hurt_sound, int hurt_mask, std::initializer_list<int> dying) {
  out.push_back(anim({a, b}, 2, speed, kNoSound, 0, kBody));
  out.push_back(anim({a}, 1, 0, fire_sound, flags, kBody));
  // With hurt_mask 0, as for the star and the heart, no shot reaches the pickup.
  out.push_back(anim(dying, int(dying.size()), 5, hurt_sound, 0, hurt_mask));
  // The pellet's mask includes kWallBit, unlike the players' bolt.
  out.push_back(anim({kEnemyPellet}, 1, 0, kNoSound, 0, kHitsPlayer | kWallBit));
  out.push_back(anim({a}, 1, 0, kNoSound, 0, 0));
}

void add_anims(Tgame& g) {
  std::vector<Tanim> a;
  add_player_kind(a, kShip1, kShip1Flame, kShip1Firing, kPlayerBolt);
  add_player_kind(a, kShip2, kShip2Flame, kShip2Firing, kPlayerBolt);
  add_enemy_kind(a, kSaucerA, kSaucerB, 3, kEnemyShot, kShotDown | kShotLeft | kShotRight | kShotDiagonals,
                 kExplosion, kHitsEnemy, {kBlast1, kBlast2, kBlast3});
  add_enemy_kind(a, kMineA, kMineB, 1, kNoSound, 0, kExplosion, kHitsEnemy,
                 {kBlast1, kBlast2, kBlast3});
  add_enemy_kind(a, kStarA, kStarB, 3, kNoSound, 0, kPowerUp, 0, {kStarB});
  // The power ship comes after the star because kPowerKind is sixth in Kind.
  add_player_kind(a, kPowerShip, kPowerShipFlame, kPowerShipFiring, kPowerBolt);
  add_enemy_kind(a, kHeartA, kHeartB, 2, kNoSound, 0, kExtraLife, 0, {kHeartB});
  g.anims.dim(int(a.size()), 0, 0, 0);
  for (size_t i = 0; i < a.size(); ++i) g.anims.at(int(i)) = a[i];
  // The size a load gives the array.
  gamefile_size_anims(g.anims, gamefile_anims_in_use(g.anims));
}

// ---- Enemy templates ---------------------------------------------------------

Tobject saucer() {
  Tobject o;
  // Every saucer starts with the first animation of the saucer kind.
  o.anim = kSaucerKind * kAnimsPerKind;
  o.lives = 1;
  o.speed = 3;
  o.score = 100;
  o.fire_rate = 3;
  o.shot_speed = 3;
  o.shot_time = 3000;
  o.bonus = 0;
  o.stompable = 0;
  return o;
}

// A saucer with 12 lives instead of 1, slower, firing more often and worth 2500, marked must_kill.
Tobject boss() {
  Tobject o = saucer();
  o.lives = 12;
  o.speed = 1;
  o.score = 2500;
  o.fire_rate = 7;
  o.must_kill = 1;
  return o;
}

Tobject mine() {
  Tobject o;
  o.anim = kMineKind * kAnimsPerKind;
  o.lives = 3;
  o.speed = 1;
  o.score = 250;
  // A fire rate of 0: mines shoot nothing.
  o.fire_rate = 0;
  o.bonus = 0;
  o.stompable = 0;
  return o;
}

// Touching collects it: no damage, no shots stop at it.
Tobject pickup(Kind kind, int lives, int score, int powerup) {
  Tobject o;
  o.anim = kind * kAnimsPerKind;
  o.lives = lives;  // a bonus that does not hurt gives its lives to the player
  o.speed = 1;
  o.score = score;
  o.fire_rate = 0;
  o.solid = 0;
  o.hurts = 0;
  o.shootable = 0;
  o.stompable = 0;
  // The star passes 1 and the heart -1.
  o.powerup = powerup;
  return o;
}

// ---- Levels ------------------------------------------------------------------

constexpr int kColumns = 20;  // 320 pixels, the width of the play picture

struct WallBlock {
  // row and column are the top-left tile of the block; rows and columns its height and width in
  // tiles.
  int row, rows, column, columns;
  Tile tile;
};

Tlevel make_level(int rows, int scroll_speed, std::initializer_list<WallBlock> walls,
                  uint32_t seed) {
  Tlevel level;
  level.scroll_type = 1;
  level.scroll_speed = scroll_speed;
  level.wall_mode = 1;
  // Layer 0 is the star field and layer 1 holds the walls.
  BasicArray<int>& back = level.layers.at(0).tiles;
  BasicArray<int>& front = level.layers.at(1).tiles;
  back.dim(kColumns, rows, 0, 0);
  front.dim(kColumns, rows, 0, 0);
  Lcg rnd{seed};
  for (int y = 0; y < rows; ++y) {
    for (int x = 0; x < kColumns; ++x) {
      // r in 0 to 19: 0 gives kSpaceStars, 1 and 2 kSpaceStar, 3 and 4 kNebula, the rest plain
      // kSpace.
      const int r = rnd.next(20);
      back.at2(x, y) = r == 0 ? kSpaceStars : r < 3 ? kSpaceStar : r < 5 ? kNebula : kSpace;
      // -1 marks an empty front cell.
      front.at2(x, y) = -1;
    }
  }
  // Walls draw from the same generator after the background, so changing the background loop
  // changes which rock tiles come out cracked.
  for (const WallBlock& w : walls)
    for (int y = w.row; y < w.row + w.rows; ++y)
      for (int x = w.column; x < w.column + w.columns; ++x)
        front.at2(x, y) = w.tile == kRock && rnd.next(4) == 0 ? kRockCracked : w.tile;
  // Rows are 16 pixels, so level 1's 100 rows put the bottom at 1600 and both players start at y
  // 1536, at x 112 and 192.
  const int bottom = rows * kSize;
  level.starts.at(0) = Tpoint{112, bottom - 64};
  level.starts.at(1) = Tpoint{192, bottom - 64};
  return level;
}

Twave& add_wave(Tlevel& level, std::initializer_list<Tpoint> spawns,
                std::initializer_list<Tpoint> path, std::initializer_list<Tobject> enemies) {
  // push returns the new element, which the loops below fill in place.
  Twave& wave = level.waves.push(Twave());
  // The third spawn field is always 0 here.
  for (Tpoint p : spawns) wave.spawns.push(TSpawnPt{p.x, p.y, 0});
  for (Tpoint p : path) wave.path.push(p);
  // The enemy list is emptied before the given templates are pushed.
  wave.enemies.dim(0, 0, 0, 0);
  for (const Tobject& o : enemies) wave.enemies.push(o);
  return wave;
}

// Three saucers in a row, weaving down from just above the picture's top
// edge at the moment the first spawn point comes into view.
void saucer_run(Tlevel& level, int y, bool from_left) {
  // From the left the path swings x 40, 264, 40, 264, then ends at 152 about 420 pixels below y.
  const int a = from_left ? 40 : 264, b = from_left ? 264 : 40;
  // Three spawn points 24 pixels apart share one saucer template; with y 1080 they sit at 1080,
  // 1056 and 1032.
  add_wave(level, {{160, y}, {160, y - 24}, {160, y - 48}},
           {{a, y - 40}, {b, y + 60}, {a, y + 160}, {b, y + 260}, {152, y + 420}}, {saucer()});
}

void mine_drop(Tlevel& level, int x, int y) {
  // Straight down from 30 pixels above the spawn to 420 below it.
  add_wave(level, {{x, y}}, {{x, y - 30}, {x, y + 420}}, {mine()});
}

void add_levels(Tgame& g) {
  g.levels.dim(2, 0, 0, 0);
  // Level 1: 100 rows, rock walls narrowing the field twice and a metal
  // island in the middle.
  Tlevel& one = g.levels.at(0) = make_level(
      100, 3,
      {{30, 14, 0, 3, kRock}, {30, 14, 17, 3, kRock}, {58, 4, 8, 4, kMetal},
       {74, 10, 0, 5, kRock}, {74, 10, 15, 5, kRock}},
      11u);
  // Level 1's waves fall in y from 1080 to 120, the order in which a view rising from the bottom
  // at 1600 reaches them.
  saucer_run(one, 1080, true);
  mine_drop(one, 80, 950);
  mine_drop(one, 232, 900);
  saucer_run(one, 800, false);
  // The star gives 500 points and power-up level 1, the level add_players maps to the power ship.
  add_wave(one, {{160, 700}}, {{152, 670}, {152, 1000}}, {pickup(kStarKind, 0, 500, 1)});
  saucer_run(one, 560, true);
  mine_drop(one, 152, 420);
  saucer_run(one, 300, false);
  // The heart gives one life and 100 points, with power-up -1.
  add_wave(one, {{100, 180}}, {{100, 150}, {100, 500}}, {pickup(kHeartKind, 1, 100, -1)});
  saucer_run(one, 120, true);

  // Level 2: 120 rows, faster, ending with a saucer that must be destroyed.
  Tlevel& two = g.levels.at(1) = make_level(
      120, 4,
      {{20, 8, 0, 4, kRock}, {40, 6, 6, 8, kMetal}, {60, 12, 0, 3, kRock},
       {60, 12, 17, 3, kRock}, {86, 6, 12, 8, kRock}},
      23u);
  // Level 2's bottom is at 1920; its waves run from 1400 up to the boss near the top.
  saucer_run(two, 1400, false);
  mine_drop(two, 60, 1280);
  mine_drop(two, 160, 1240);
  mine_drop(two, 260, 1200);
  saucer_run(two, 1060, true);
  add_wave(two, {{160, 960}}, {{152, 930}, {152, 1300}}, {pickup(kStarKind, 0, 500, 1)});
  saucer_run(two, 820, false);
  saucer_run(two, 640, true);
  mine_drop(two, 100, 520);
  mine_drop(two, 220, 480);
  saucer_run(two, 380, false);
  // The boss enters near the top edge and follows a four-point path from the middle to both sides
  // and back.
  add_wave(two, {{160, 60}}, {{152, 0}, {40, 100}, {264, 100}, {152, 140}}, {boss()});
}

// ---- Players, text, sounds ---------------------------------------------------

void add_players(Tgame& g) {
  g.players.dim(2, 0, 0, 0);
  g.jumps.dim(2, 0, 0, 0);
  g.powerups.dim(2, 0, 0, 0);
  for (int i = 0; i < 2; ++i) {
    Tobject& p = g.players.at(i);
    // Player i uses the animations of Kind i.
    p.anim = kAnimsPerKind * i;
    p.lives = 3;
    p.speed = 2;
    p.fire_rate = 6;
    p.shot_speed = 6;
    p.shot_time = 1200;
    Tpowerups& pu = g.powerups.at(i);
    const int own = p.anim, power = kPowerKind * kAnimsPerKind;
    // Power-up level 1 swaps in the power ship's animations, for 15 seconds; the other listed
    // levels keep the player's own.
    const int anims[kPowerupLevels] = {own, power, own, own};
    for (int k = 0; k < kPowerupLevels; ++k) pu.anims.at(k) = anims[k];
    pu.seconds.at(1) = 15;
  }
}

void add_sounds(Tgame& g) {
  // wave, attack, sustain, punch, decay, frequency, limit, slide, delta slide,
  // vibrato depth and speed, arpeggio amount and speed, duty, duty sweep,
  // repeat, phaser offset and sweep, low-pass cutoff, sweep and resonance,
  // high-pass cutoff and sweep.
  const char* strings[] = {
      "",
      "1,0,0.12,0.1,0.18,0.8,0.2,-0.35,0,0,0,0,0,0.2,0,0,0,0,1,0,0,0.1,0",
      "0,0,0.1,0,0.15,0.55,0.2,-0.25,0,0,0,0,0,0.5,0,0,0,0,1,0,0,0,0",
      "3,0,0.25,0.5,0.4,0.15,0,-0.05,0,0,0,0,0,0,0,0,0.1,-0.1,1,0,0,0,0",
      "1,0,0.3,0,0.4,0.35,0,0.2,0,0,0,0,0,0,0,0.5,0,0,1,0,0,0,0",
      "0,0,0.05,0.4,0.3,0.55,0,0,0,0,0,0.4,0.6,0.5,0,0,0,0,1,0,0,0,0",
      "0,0,0.2,0.3,0.35,0.4,0,0.15,0,0.3,0.5,0.3,0.5,0.4,0,0,0,0,1,0,0,0,0",
  };
  // Seven strings, slot 0 included, so each index matches its Sound value.
  const int n = int(sizeof(strings) / sizeof(strings[0]));
  g.sounds.dim(n, 0, 0, 0);
  for (int i = 0; i < n; ++i) g.sounds.at(i).assign_cstr(strings[i]);
}

// Sprite ids and alpha as the end of a load sets them.
void as_loaded(BasicArray<Timage>& images, int first_id) {
  for (int i = 0; i < images.size1; ++i) {
    // Consecutive ids from first_id, so image i gets first_id + i.
    images.at(i).sprite = first_id + i;
    images.at(i).update_alpha();
  }
}

}  // namespace

void demo_game_build(Tgame& g) {
  // Starts from a default game, so nothing from an earlier build remains.
  g = Tgame();
  g.file_name.assign_cstr("Star Patrol.zemo");
  g.title.assign_cstr("Star Patrol");
  g.palette.fill(int(sizeof(kPalette) / sizeof(kPalette[0])), kPalette);
  add_images(g);
  add_tiles(g);
  // Sprite ids are set once images and tiles exist, images from kFirstImageSprite and tiles from
  // kFirstTileSprite.
  as_loaded(g.images, kFirstImageSprite);
  as_loaded(g.tiles, kFirstTileSprite);
  add_anims(g);
  add_levels(g);
  add_players(g);
  g.game_text.assign_cstr(
      "STAR PATROL\n"
      "\n"
      "Player 1: cursor keys, fire with right Ctrl\n"
      "Player 2: W A S D, fire with left Ctrl\n"
      "\n"
      "Shoot the saucers, catch the star\n"
      "\n"
      "Press fire to start");
  g.extra_life_step = 10000;
  // 320 is kColumns tiles of 16 pixels.
  g.game_width = 320;
  g.game_height = 480;
  add_sounds(g);
}

// ---- Media files -----------------------------------------------------------

namespace {

void put_rgb(PixelImage& image, int x, int y, uint32_t rgb) {
  // Bytes go in the order R, G, B, A at full opacity: 0x6080C0 stores 0x60, 0x80, 0xC0, 255.
  uint8_t* p = image.pixel(x, y);
  p[0] = uint8_t(rgb >> 16);
  p[1] = uint8_t(rgb >> 8);
  p[2] = uint8_t(rgb);
  p[3] = 255;
}

std::vector<uint8_t> png_bytes(const PixelImage& image) {
  ImageBytes png;
  // An encoding failure gives an empty vector, which demo_game_media treats as failure.
  if (!qvl_png_encode(image.pixels, image.width, image.height, png)) return {};
  return std::vector<uint8_t>(png.data, png.data + png.size);
}

// The in-game font: the built-in 8 x 8 glyphs in white, and glyph 1, the
// lives icon of the head-up display, a small ship. Around the glyphs it is
// transparent black (the player also loads it with black as the
// transparent colour, which only an image without alpha would need), so
// text shows over the pause dialog's widgets as over play.
std::vector<uint8_t> font_png() {
  PixelImage font;
  if (!font.build_system_font()) return {};
  const char* icon[8] = {"...##...", "..####..", "..####..", ".######.",
                         "########", "##.##.##", "#......#", "........"};
  // The icon overwrites pixels x 8 to 15, y 0 to 7.
  for (int y = 0; y < 8; ++y)
    for (int x = 0; x < 8; ++x) put_rgb(font, 8 + x, y, icon[y][x] == '#' ? 0xFFFFFF : 0x000000);
  for (int y = 0; y < font.height; ++y)
    for (int x = 0; x < font.width; ++x) {
      uint8_t* p = font.pixel(x, y);
      // Any pixel that is transparent or pure black becomes fully transparent black, so only the
      // white parts stay opaque.
      if (p[3] == 0 || (p[0] | p[1] | p[2]) == 0) p[0] = p[1] = p[2] = p[3] = 0;
    }
  return png_bytes(font);
}

// A gamepad picture (nothing in the player draws it yet).
std::vector<uint8_t> joypad_png(uint32_t body) {
  PixelImage pad;
  if (!pad.resize(64, 32)) return {};
  for (int y = 0; y < 32; ++y) {
    for (int x = 0; x < 64; ++x) {
      // The body is the rectangle x 4 to 59, y 6 to 27; pixels outside it keep what resize left.
      const bool inside = x >= 4 && x < 60 && y >= 6 && y < 28;
      // The cross is a vertical bar 4 wide and 14 high over a horizontal bar 14 wide and 4 high.
      const bool cross = (x >= 14 && x < 18 && y >= 10 && y < 24) ||
                         (x >= 9 && x < 23 && y >= 15 && y < 19);
      const int bx = x - 46, by = y - 17;
      // Two discs of squared radius under 10, centred at (46, 17) and (39, 20).
      const bool button = (bx * bx + by * by) < 10 || ((bx + 7) * (bx + 7) + (by - 3) * (by - 3)) < 10;
      if (!inside) continue;
      // Where the cross and a button overlap, the cross colour wins.
      put_rgb(pad, x, y, cross ? 0x202020 : button ? 0xE02020 : body);
    }
  }
  return png_bytes(pad);
}

}  // namespace

bool demo_game_media(std::vector<MediaFile>& files) {
  Tgame g;
  demo_game_build(g);
  files.clear();
  // The game file goes first with empty bytes, which gamefile_encode then fills in place.
  files.push_back({"zzz_game.zemo", {}});
  BasicString reason;
  // The encoder's reason is dropped; the caller only sees false.
  if (!gamefile_encode(g, files.back().bytes, reason)) return false;
  files.push_back({"ingamefont.png", font_png()});
  files.push_back({"joypad0.png", joypad_png(0xA0A0A0)});
  files.push_back({"joypad1.png", joypad_png(0x6080C0)});
  // Any empty file, such as a failed font build, fails the whole set.
  for (const MediaFile& f : files)
    if (f.bytes.empty()) return false;
  return true;
}

bool demo_game_write_media(const std::string& folder) {
  std::vector<MediaFile> files;
  if (!demo_game_media(files)) return false;
  for (const MediaFile& f : files)
    if (!qvl_file_replace_whole((folder + f.name).c_str(), f.bytes.data(), f.bytes.size()))
      return false;
  return true;
}
