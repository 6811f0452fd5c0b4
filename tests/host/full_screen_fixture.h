// What the full-screen tests share: a 400 x 300 program on a private X
// display, run in a child process, drawing one grey frame with a red box.
#pragma once

#include <SDL2/SDL.h>
#include <stdlib.h>
#include <unistd.h>

#include <chrono>
#include <cstdio>
#include <functional>
#include <string>

#include "files/app_name.h"
#include "gfx2d/draw_commands.h"
#include "host/project_settings.h"
#include "host/show_screen.h"
#include "host/startup.h"
#include "tests/support/virtual_display.h"

unsigned long qvl_test_x11_window(SDL_Window* window);  // x11_window.cpp

namespace full_screen_test {

constexpr int kWidth = 400, kHeight = 300;
constexpr int kGrey = 0x404040, kRed = 0x0000FF;  // 0xBBGGRR

// The project's multisampling and full-screen flag for the next start.
inline int g_samples = 0;
inline int g_full_screen = 0;

inline void settings() {
  qvl_win_project_settings = ProjectSettings{kWidth, kHeight, g_full_screen, g_samples, 60, 0};
  qvl_sys_app_name().assign_cstr("FullScreen");
}
inline int no_entry() { return 0; }

// In the child: the runtime started on the display, given `seconds` to
// finish.
inline void start_on(const std::string& display, int seconds = 60) {
  // What was printed before the alarm ends the child is kept.
  setvbuf(stdout, nullptr, _IOLBF, 0);
  setenv("DISPLAY", display.c_str(), 1);
  setenv("SDL_VIDEODRIVER", "x11", 1);
  alarm(static_cast<unsigned>(seconds));
  qvl_win_init_only(QvlApplication{settings, no_entry}, nullptr);
}

// One frame: grey, a red box at (10, 10) of 40 x 30.
inline void frame() {
  qvl_gfx_set_clear_colour(kGrey);
  qvl_gfx_draw_rect(10, 10, 40, 30, kRed);
  qvl_win_show_screen();
}

// Frames until done() holds (false after 20 s), and five more for the
// picture to settle after a switch.
inline bool frames_until(const std::function<bool()>& done) {
  const auto t0 = std::chrono::steady_clock::now();
  while (!done()) {
    if (std::chrono::steady_clock::now() - t0 > std::chrono::seconds(20)) return false;
    frame();
  }
  for (int i = 0; i < 5; ++i) frame();
  return true;
}

inline std::string rect_text(const ScreenRect& r) {
  char t[64];
  std::snprintf(t, sizeof t, "%d,%d %dx%d", r.x, r.y, r.w, r.h);
  return t;
}

}  // namespace full_screen_test
