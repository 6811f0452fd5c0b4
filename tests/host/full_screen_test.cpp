// Full screen on a desktop whose mode is not the window's size: the window
// covers the screen (as a window manager grants it, or placed there where
// none runs), the program's picture is scaled into it with black bars, and
// the program still sees the screen it asked for: its pixels, its grabs and
// the pointer in its coordinates. Back in a window, it is the size it was,
// centred with its frame on the screen. A window manager that does not
// grant full screen leaves everything as it was.
#include <SDL2/SDL.h>
#include <gtest/gtest.h>
#include <unistd.h>

#include <algorithm>
#include <chrono>
#include <cstdio>
#include <cstdlib>
#include <functional>
#include <string>
#include <vector>

#include "core/basic_array.h"
#include "core/error_state.h"
#include "files/app_name.h"
#include "gfx2d/draw_commands.h"
#include "gfx2d/opengl_rainbows.h"
#include "gfx2d/viewport.h"
#include "host/input_manager.h"
#include "host/project_settings.h"
#include "host/show_screen.h"
#include "host/startup.h"
#include "platform/scaled_screen.h"
#include "platform/video.h"
#include "tests/host/full_screen_fixture.h"
#include "tests/support/child_process.h"
#include "tests/support/test_files.h"
#include "tests/support/virtual_display.h"

namespace {

using namespace full_screen_test;

// Moves the pointer to screen point (x, y) and prints where the program
// reads it, once that is the picture's middle or after 20 s.
void print_pointer_at(int x, int y) {
  const std::string move = "xdotool mousemove " + std::to_string(x) + " " + std::to_string(y);
  std::system(move.c_str());
  int mx = -1, my = -1, b1, b2;
  frames_until([&] {
    qvl_input_mouse_state(&mx, &my, &b1, &b2);
    return mx == kWidth / 2 && my == kHeight / 2;
  });
  std::printf("pointer %d,%d\n", mx, my);
}

// The windowed place of a w x h window on a screen: centred, but with its
// frame's top-left corner on the screen.
ScreenRect windowed_place(int screen_w, int screen_h, int w, int h, const FrameSides& frame) {
  return ScreenRect{std::max((screen_w - w) / 2, frame.left), std::max((screen_h - h) / 2, frame.top),
                    w, h};
}

struct Screen {
  int width, height;
  ScreenRect picture;  // where the 400 x 300 picture lands
  int samples;         // the window's multisampling
  WindowManager manager;
};

void PrintTo(const Screen& s, std::ostream* os) {
  *os << s.width << " x " << s.height << " with " << s.samples << " samples, "
      << window_manager_name(s.manager);
}

class FullScreen : public ::testing::TestWithParam<Screen> {
 protected:
  void SetUp() override {
    if (!display_.start(GetParam().width, GetParam().height, GetParam().manager))
      GTEST_SKIP() << "no virtual display: " << display_.error();
  }
  VirtualDisplay display_;
};

TEST_P(FullScreen, ThePictureIsScaledIntoTheScreenAndTheProgramSeesItsOwnSize) {
  const Screen screen = GetParam();
  const std::string name = display_.name();
  auto r = qvl_test::run_in_child([&] {
    g_samples = screen.samples;
    start_on(name);
    qvl_err_state.debug_mode = 1;  // focus changes do not pause
    Display* dpy = qvl_test::x11_open(name);
    const unsigned long window = qvl_test_x11_window(qvl_win_handle());
    if (!dpy || !window) return;
    const ScreenRect whole{0, 0, screen.width, screen.height};
    frame();

    qvl_win_set_screen(kWidth, kHeight, 1);
    std::printf("full screen %d\n", qvl_gfx_is_fullscreen());
    if (!frames_until([&] { return qvl_test::x11_geometry(dpy, window) == whole; })) {
      std::printf("window at %s\n", rect_text(qvl_test::x11_geometry(dpy, window)).c_str());
      return;
    }
    // The screen: black bars, the picture scaled into the rest.
    const ScreenRect p = screen.picture;
    const std::vector<uint32_t> shown = qvl_test::x11_screen_pixels(dpy, whole);
    auto at = [&](int x, int y) { return shown[size_t(y) * size_t(screen.width) + size_t(x)]; };
    int wrong = 0;
    for (int y = 0; y < screen.height; ++y)
      for (int x = 0; x < screen.width; ++x) {
        const bool inside = x >= p.x && x < p.x + p.w && y >= p.y && y < p.y + p.h;
        if (!inside && at(x, y) != 0) ++wrong;
      }
    std::printf("bars %s\n", wrong == 0 ? "black" : "not black");
    const double s = double(p.w) / kWidth;
    std::printf("box %06x grey %06x\n", at(p.x + int(30 * s), p.y + int(25 * s)),
                at(p.x + int(200 * s), p.y + int(200 * s)));

    // The program's own view: its screen size, its pixels, a grab of the
    // frame being drawn.
    qvl_gfx_draw_rect(10, 10, 40, 30, kRed);
    int w = 0, h = 0;
    qvl_gfx_screen_size(&w, &h);
    std::printf("screen %dx%d pixel %06x %06x\n", w, h, qvl_gfx_get_pixel(30, 25),
                qvl_gfx_get_pixel(200, 200));
    qvl_sprite_grab(5, 0, 0, kWidth, kHeight);
    qvl_sprite_size(5, &w, &h);
    BasicArray<int> grabbed;
    qvl_sprite_to_int_array(grabbed, 5);
    std::printf("grab %dx%d %06x %06x\n", w, h, grabbed.data[25 * kWidth + 30] & 0xFFFFFF,
                grabbed.data[200 * kWidth + 200] & 0xFFFFFF);

    // The pointer over the picture's middle and over the top bar.
    print_pointer_at(p.x + p.w / 2, p.y + p.h / 2);

    // A touch on picture pixel (100, 50), off the middle, where the bars
    // shift it.
    SDL_Event touch{};
    touch.type = SDL_FINGERDOWN;
    touch.tfinger.touchId = 1;
    touch.tfinger.fingerId = 7;
    touch.tfinger.x = float((p.x + 100.5 * s) / screen.width);
    touch.tfinger.y = float((p.y + 50.5 * s) / screen.height);
    touch.tfinger.windowID = SDL_GetWindowID(qvl_win_handle());
    SDL_PushEvent(&touch);
    frame();
    int tx = -1, ty = -1, tb = -1;
    qvl_input_touch_entry(0, &tx, &ty, &tb);
    std::printf("touch %d,%d\n", tx, ty);

    // Back to a window of its own size, centred in the screen, its frame
    // on it.
    qvl_win_set_screen(kWidth, kHeight, 0);
    const ScreenRect windowed = windowed_place(screen.width, screen.height, kWidth, kHeight,
                                               qvl_test::x11_frame_extents(dpy, window));
    const bool back =
        frames_until([&] { return qvl_test::x11_geometry(dpy, window) == windowed; });
    std::printf("windowed %d %s\n", qvl_gfx_is_fullscreen(),
                back ? "centred" : rect_text(qvl_test::x11_geometry(dpy, window)).c_str());
    qvl_test::x11_close(dpy);
  });
  EXPECT_EQ(r.exit_status, 0) << r.err;
  EXPECT_EQ(r.out,
            "full screen 1\n"
            "bars black\n"
            "box ff0000 grey 404040\n"
            "screen 400x300 pixel 0000ff 404040\n"
            "grab 400x300 0000ff 404040\n"
            "pointer 200,150\n"
            "touch 100,50\n"
            "windowed 0 centred\n")
      << r.err;
}

// A screen of 1280 x 1024 takes the 400 x 300 picture at 3.2 (1280 x 960,
// bars of 32 rows); 1920 x 1080 at 3.6 with bars at the sides; a screen of
// the picture's own size shows it as it is (and back in a window, the frame
// keeps its title bar on the screen). A multisampled window cannot take a
// scaling blit: its picture is drawn in. On bare X (a kiosk) nobody grants
// full screen: the window is placed over the screen. metacity takes the
// focus away and gives it back while it grants full screen and while it
// takes the window out of it: the window is not minimised for it.
constexpr WindowManager kOpenbox = WindowManager::openbox;
INSTANTIATE_TEST_SUITE_P(
    Screens, FullScreen,
    ::testing::Values(Screen{1280, 1024, {0, 32, 1280, 960}, 0, kOpenbox},
                      Screen{1920, 1080, {240, 0, 1440, 1080}, 0, kOpenbox},
                      Screen{kWidth, kHeight, {0, 0, kWidth, kHeight}, 0, kOpenbox},
                      Screen{1280, 1024, {0, 32, 1280, 960}, 4, kOpenbox},
                      Screen{1280, 1024, {0, 32, 1280, 960}, 0, WindowManager::none},
                      Screen{1280, 1024, {0, 32, 1280, 960}, 0, WindowManager::metacity}),
    [](const ::testing::TestParamInfo<Screen>& i) {
      const WindowManager m = i.param.manager;
      return std::to_string(i.param.width) + "x" + std::to_string(i.param.height) + "_" +
             std::to_string(i.param.samples) + "_samples" +
             (m == WindowManager::none ? "_bare" : m == WindowManager::metacity ? "_metacity" : "");
    });

// twm knows nothing of full screen and never grants it. The switch is
// undone once its time is up, and the second try the switch makes is
// refused at once rather than waiting as long again; the window, what it
// shows and where the pointer reads stay as they were, the log says why,
// and the program is told it is windowed.
TEST(FullScreenRefused, TheWindowStaysAsItWasAndTheProgramIsTold) {
  VirtualDisplay display;
  if (!display.start(1280, 1024, WindowManager::twm))
    GTEST_SKIP() << "no virtual display: " << display.error();
  const std::string name = display.name();
  auto r = qvl_test::run_in_child([&] {
    start_on(name);
    qvl_err_state.debug_mode = 1;
    Display* dpy = qvl_test::x11_open(name);
    const unsigned long window = qvl_test_x11_window(qvl_win_handle());
    if (!dpy || !window) return;
    for (int i = 0; i < 5; ++i) frame();
    const ScreenRect before = qvl_test::x11_geometry(dpy, window);

    const auto t0 = std::chrono::steady_clock::now();
    qvl_win_set_screen(kWidth, kHeight, 1);
    const auto took = std::chrono::steady_clock::now() - t0;
    for (int i = 0; i < 5; ++i) frame();
    std::printf("full screen %d\n", qvl_gfx_is_fullscreen());
    // One grant's wait of a second, not two.
    std::printf("took %s\n", took < std::chrono::milliseconds(1900) ? "one wait" : "two waits");
    std::printf("window %s\n", qvl_test::x11_geometry(dpy, window) == before
                                   ? "kept"
                                   : rect_text(qvl_test::x11_geometry(dpy, window)).c_str());
    int w = 0, h = 0;
    qvl_gfx_screen_size(&w, &h);
    const PlatRect client = plat_window_rect(qvl_win_handle());
    std::printf("screen %dx%d client %dx%d\n", w, h, client.w, client.h);
    // The window shows its picture as it is: the box at its own pixels.
    const std::vector<uint32_t> shown = qvl_test::x11_screen_pixels(dpy, before);
    std::printf("box %06x grey %06x\n", shown[25 * kWidth + 30], shown[200 * kWidth + 200]);
    print_pointer_at(before.x + kWidth / 2, before.y + kHeight / 2);
    qvl_test::x11_close(dpy);
  });
  EXPECT_EQ(r.exit_status, 0) << r.err;
  EXPECT_EQ(r.out,
            "full screen 0\n"
            "took one wait\n"
            "window kept\n"
            "screen 400x300 client 400x300\n"
            "box ff0000 grey 404040\n"
            "pointer 200,150\n")
      << r.err;
  const std::string log = qvl_test::read_file(qvl_test::temp_dir() + "ErrorLog.txt");
  EXPECT_NE(log.find("No Fullscreen Mode available"), std::string::npos) << log;
}

// Where the picture lands and how window points map into it, without a
// display.
TEST(ScaledPicture, LandsAsLargeAsItFitsCentredAndPointsMapBack) {
  struct Case {
    int ww, wh, pw, ph;
    PlatRect rect;
  } cases[] = {
      {1280, 1024, 1024, 768, {0, 32, 1280, 960}},  // the 1.25 that stepped scales round down
      {1920, 1080, 1024, 768, {240, 0, 1440, 1080}},
      {1024, 768, 1024, 768, {0, 0, 1024, 768}},
      {800, 600, 1024, 768, {0, 0, 800, 600}},  // a display smaller than the picture
      {1366, 768, 1024, 768, {171, 0, 1024, 768}},
      {0, 0, 1024, 768, {0, 0, 0, 0}},
  };
  for (const Case& c : cases) {
    const PlatRect r = plat_scaled_picture_rect(c.ww, c.wh, c.pw, c.ph);
    EXPECT_TRUE(r.x == c.rect.x && r.y == c.rect.y && r.w == c.rect.w && r.h == c.rect.h)
        << c.ww << "x" << c.wh << ": " << r.x << "," << r.y << " " << r.w << "x" << r.h;
  }
  // 1280 x 1024 over 1024 x 768: the bars lie outside the picture, its
  // corners at its corners, and every pixel's middle maps back to it.
  struct Point {
    int x, y, px, py;
  } points[] = {
      {0, 0, 0, -26}, {0, 31, 0, -1}, {0, 32, 0, 0}, {1279, 991, 1023, 767}, {640, 1000, 512, 774},
  };
  for (const Point& p : points) {
    int x = p.x, y = p.y;
    plat_scaled_area_to_picture(1280, 1024, 1024, 768, &x, &y);
    EXPECT_TRUE(x == p.px && y == p.py) << p.x << "," << p.y << " -> " << x << "," << y;
  }
  for (int px : {0, 1, 2, 3, 4, 511, 1023}) {
    int x = px, y = px % 768;
    plat_scaled_picture_to_area(1280, 1024, 1024, 768, &x, &y);
    plat_scaled_area_to_picture(1280, 1024, 1024, 768, &x, &y);
    EXPECT_TRUE(x == px && y == px % 768) << px;
  }
}

}  // namespace
