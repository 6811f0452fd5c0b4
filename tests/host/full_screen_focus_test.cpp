// Focus and full screen. A focus loss the window manager undoes at once is
// no deactivation: the full-screen program is neither minimised nor paused
// for it. A real one minimises and pauses it, and activated again it
// covers the screen and runs. The file requester's own hiding of the window
// is no deactivation either. Where full screen is refused, the project's
// setting says windowed, so that a deactivation never minimises the window.
#include <SDL2/SDL.h>
#include <gtest/gtest.h>
#include <sys/stat.h>

#include <chrono>
#include <cstdio>
#include <cstdlib>
#include <functional>
#include <string>
#include <thread>

#include "core/basic_string.h"
#include "core/call_by_name.h"
#include "files/sys_process.h"
#include "gfx2d/draw_commands.h"
#include "gfx2d/opengl_rainbows.h"
#include "host/project_settings.h"
#include "host/text_input.h"
#include "platform/focus_blinks.h"
#include "platform/video.h"
#include "tests/host/full_screen_fixture.h"
#include "tests/support/child_process.h"
#include "tests/support/test_files.h"
#include "tests/support/virtual_display.h"

namespace {

using namespace full_screen_test;
using Clock = std::chrono::steady_clock;

int ms_since(Clock::time_point t0) {
  return int(std::chrono::duration_cast<std::chrono::milliseconds>(Clock::now() - t0).count());
}

// Runs the window's messages (no frames: a paused program's frame would
// wait in the pause loop) until done() holds; false after timeout_ms.
bool pump_until(const std::function<bool()>& done, int timeout_ms = 10000) {
  const auto t0 = Clock::now();
  while (!done()) {
    if (ms_since(t0) > timeout_ms) return false;
    qvl_gfx_rainbows->pump_messages(nullptr, 0);
    std::this_thread::sleep_for(std::chrono::milliseconds(2));
  }
  return true;
}

void pump_for(int ms) {
  pump_until([] { return false; }, ms);
}

bool has_focus() { return SDL_GetKeyboardFocus() == qvl_win_handle(); }

// How the program's window stands, as one line: where it is (when a place
// is given), whether it is shown or minimised, whether the program runs.
std::string standing(Display* dpy, unsigned long window, const ScreenRect* place = nullptr) {
  std::string s;
  if (place) s = qvl_test::x11_geometry(dpy, window) == *place ? "in place, " : "moved, ";
  s += qvl_test::x11_viewable(dpy, window) ? "shown" : "not shown";
  s += qvl_test::x11_wm_state(dpy, window) == 3 ? ", minimised" : "";
  s += qvl_call_paused ? ", paused" : ", running";
  return s;
}

class FullScreenFocus : public ::testing::TestWithParam<WindowManager> {
 protected:
  void SetUp() override {
    if (!display_.start(1280, 1024, GetParam()))
      GTEST_SKIP() << "no virtual display: " << display_.error();
  }
  VirtualDisplay display_;
};

// In full screen, the focus goes to another window and comes back after
// the layer has read the loss but within the bound: nothing happens. Then
// it goes and stays away: once the bound has passed, and not before, the
// window is minimised and the program paused. Activated again, as a panel
// does, it covers the screen and runs.
TEST_P(FullScreenFocus, ALossUndoneWithinTheBoundIsNoDeactivation) {
  const std::string name = display_.name();
  auto r = qvl_test::run_in_child([&] {
    // Made before the program starts: a window manager may give a new
    // window the focus in its own time.
    Display* dpy = qvl_test::x11_open(name);
    if (!dpy) return;
    const unsigned long other = qvl_test::x11_other_window(dpy);
    start_on(name);
    const unsigned long window = qvl_test_x11_window(qvl_win_handle());
    if (!window) return;
    const ScreenRect whole{0, 0, 1280, 1024};
    qvl_test::x11_focus(dpy, window);
    if (!pump_until(has_focus)) return;
    qvl_win_set_screen(kWidth, kHeight, 1);
    if (!frames_until([&] { return qvl_test::x11_geometry(dpy, window) == whole && has_focus(); }))
      return;

    // Away and back within the bound. A machine too slow to bring the
    // focus back in time gets a few more tries.
    bool in_time = false;
    for (int round = 0; round < 5 && !in_time; ++round) {
      const auto t0 = Clock::now();
      qvl_test::x11_focus(dpy, other);
      if (!pump_until([] { return !has_focus(); })) return;
      pump_for(int(kFocusBlinkMs / 3));
      qvl_test::x11_focus(dpy, window);
      if (!pump_until(has_focus)) return;
      in_time = ms_since(t0) < int(kFocusBlinkMs);
      pump_for(int(2 * kFocusBlinkMs));
      std::printf("blink: %s\n", standing(dpy, window, &whole).c_str());
    }
    std::printf("in time %d\n", in_time);

    // Away for good.
    const auto t0 = Clock::now();
    qvl_test::x11_focus(dpy, other);
    if (!pump_until([] { return qvl_call_paused == 1; })) return;
    std::printf("paused %s\n", ms_since(t0) >= int(kFocusBlinkMs) ? "after the bound" : "too soon");
    pump_until([&] { return qvl_test::x11_wm_state(dpy, window) == 3; }, 5000);
    std::printf("away: %s\n", standing(dpy, window).c_str());

    qvl_test::x11_activate(dpy, window);
    pump_until([&] {
      return qvl_call_paused == 0 && qvl_test::x11_geometry(dpy, window) == whole;
    });
    pump_for(int(2 * kFocusBlinkMs));
    std::printf("back: %s\n", standing(dpy, window, &whole).c_str());
    qvl_test::x11_close(dpy);
  });
  EXPECT_EQ(r.exit_status, 0) << r.err;
  // One line per try of the blink, each the same.
  while (r.out.rfind("blink: ", 0) == 0 && r.out.find('\n') != std::string::npos) {
    const size_t end = r.out.find('\n') + 1;
    EXPECT_EQ(r.out.substr(0, end), "blink: in place, shown, running\n");
    r.out.erase(0, end);
  }
  EXPECT_EQ(r.out,
            "in time 1\n"
            "paused after the bound\n"
            "away: not shown, minimised, paused\n"
            "back: in place, shown, running\n")
      << r.err;
}

// A program that starts in full screen: the switch's own focus changes
// leave it shown and running.
TEST_P(FullScreenFocus, AProgramStartingInFullScreenRuns) {
  const std::string name = display_.name();
  auto r = qvl_test::run_in_child([&] {
    g_full_screen = 1;
    start_on(name);
    Display* dpy = qvl_test::x11_open(name);
    const unsigned long window = qvl_test_x11_window(qvl_win_handle());
    if (!dpy || !window) return;
    const ScreenRect whole{0, 0, 1280, 1024};
    pump_until([&] { return qvl_test::x11_geometry(dpy, window) == whole; });
    pump_for(1000);
    std::printf("%s, setting %d\n", standing(dpy, window, &whole).c_str(),
                qvl_win_project_settings.full_screen);
    qvl_test::x11_close(dpy);
  });
  EXPECT_EQ(r.exit_status, 0) << r.err;
  EXPECT_EQ(r.out, "in place, shown, running, setting 1\n") << r.err;
}

// The file requester hides the full-screen window while its dialog runs
// (a stand-in for zenity that takes a second to answer) and brings it back
// after. The focus the hidden window lost was lost by the program's own
// doing: back, the window covers the screen and the program runs.
TEST_P(FullScreenFocus, TheFileRequesterBringsTheProgramBackRunning) {
  const std::string bin = qvl_test::temp_dir() + "bin";
  ASSERT_EQ(mkdir(bin.c_str(), 0755), 0);
  qvl_test::write_file(bin + "/zenity", "#!/bin/sh\nsleep 1\necho /tmp/chosen.png\n");
  ASSERT_EQ(chmod((bin + "/zenity").c_str(), 0755), 0);
  const std::string name = display_.name();
  auto r = qvl_test::run_in_child([&] {
    setenv("PATH", (bin + ":/usr/bin:/bin").c_str(), 1);
    start_on(name, 30);  // a program paused for good would wait here
    Display* dpy = qvl_test::x11_open(name);
    const unsigned long window = qvl_test_x11_window(qvl_win_handle());
    if (!dpy || !window) return;
    const ScreenRect whole{0, 0, 1280, 1024};
    qvl_win_set_screen(kWidth, kHeight, 1);
    qvl_test::x11_focus(dpy, window);
    if (!frames_until([&] { return qvl_test::x11_geometry(dpy, window) == whole && has_focus(); }))
      return;
    BasicString chosen;
    qvl_win_file_requester(chosen, 1, BasicString("Images|*.png"));
    std::printf("chosen %s\n", chosen.c_str());
    pump_until([&] { return qvl_test::x11_geometry(dpy, window) == whole && has_focus(); });
    pump_for(int(2 * kFocusBlinkMs));
    std::printf("%s\n", standing(dpy, window, &whole).c_str());
    qvl_test::x11_close(dpy);
  });
  EXPECT_EQ(r.exit_status, 0) << r.err;
  EXPECT_EQ(r.out, "chosen /tmp/chosen.png\nin place, shown, running\n") << r.err;
}

INSTANTIATE_TEST_SUITE_P(Desktops, FullScreenFocus,
                         ::testing::Values(WindowManager::openbox, WindowManager::metacity),
                         WindowManagerLabel());

// twm refuses full screen every time. Wherever the program asks for it (at
// the start, through set-screen, back from running a process), the project
// setting then says windowed; a deactivation pauses the window but never
// minimises it.
TEST(FullScreenRefusedSetting, SaysWindowedWhereverTheSwitchWasRefused) {
  VirtualDisplay display;
  if (!display.start(1280, 1024, WindowManager::twm))
    GTEST_SKIP() << "no virtual display: " << display.error();
  const std::string name = display.name();
  auto r = qvl_test::run_in_child([&] {
    g_full_screen = 1;
    start_on(name);
    Display* dpy = qvl_test::x11_open(name);
    const unsigned long window = qvl_test_x11_window(qvl_win_handle());
    if (!dpy || !window) return;
    std::printf("start: full screen %d, setting %d\n", qvl_gfx_is_fullscreen(),
                qvl_win_project_settings.full_screen);
    qvl_win_set_screen(kWidth, kHeight, 1);
    std::printf("set-screen: full screen %d, setting %d\n", qvl_gfx_is_fullscreen(),
                qvl_win_project_settings.full_screen);
    // As though full screen had been granted before the process ran.
    qvl_win_project_settings.full_screen = 1;
    qvl_gfx_rainbows->fullscreen = 1;
    BasicString command("true");
    double code = 0;
    qvl_sys_run_process(command, 1, 0, code);
    std::printf("process: full screen %d, setting %d\n", qvl_gfx_is_fullscreen(),
                qvl_win_project_settings.full_screen);

    const ScreenRect place = qvl_test::x11_geometry(dpy, window);
    qvl_test::x11_focus(dpy, window);
    frames_until(has_focus);
    const unsigned long other = qvl_test::x11_other_window(dpy);
    qvl_test::x11_focus(dpy, other);
    pump_until([] { return qvl_call_paused == 1; });
    pump_for(500);
    std::printf("away: %s\n", standing(dpy, window, &place).c_str());
    qvl_test::x11_focus(dpy, window);
    pump_until([] { return qvl_call_paused == 0; });
    std::printf("back: %s\n", standing(dpy, window, &place).c_str());
    qvl_test::x11_close(dpy);
  });
  EXPECT_EQ(r.exit_status, 0) << r.err;
  EXPECT_EQ(r.out,
            "start: full screen 0, setting 0\n"
            "set-screen: full screen 0, setting 0\n"
            "process: full screen 0, setting 0\n"
            "away: in place, shown, paused\n"
            "back: in place, shown, running\n")
      << r.err;
}

}  // namespace
