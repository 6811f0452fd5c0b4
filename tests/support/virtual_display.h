// A private Xvfb display for end-to-end tests, a child program running on
// it, key presses, clicks and focus changes injected through XTest and
// Xlib, and the pixels of a window read back.
#pragma once

#include <sys/types.h>

#include <cstdint>
#include <ostream>
#include <string>
#include <vector>

typedef struct _XDisplay Display;

// A rectangle of the screen, in its pixels.
struct ScreenRect {
  int x, y, w, h;
  bool operator==(const ScreenRect&) const = default;
};

// The frame a window manager reports around a window's client area.
struct FrameSides {
  int left = 0, right = 0, top = 0, bottom = 0;
};

// Reading what an X server shows through a connection of one's own (a
// test's child process opens its own).
namespace qvl_test {
// A connection of one's own to the display named name; null when none.
Display* x11_open(const std::string& name);
void x11_close(Display* dpy);
// The window's client area on the screen; all 0 when it is gone.
ScreenRect x11_geometry(Display* dpy, unsigned long window);
// The frame the window manager reports (_NET_FRAME_EXTENTS); all 0 when
// it reports none.
FrameSides x11_frame_extents(Display* dpy, unsigned long window);
// The ICCCM state a window manager gives the window: 1 normal, 3 iconic
// (minimised); 0 when it has given none (bare X, or not yet managed).
int x11_wm_state(Display* dpy, unsigned long window);
// Whether the window is mapped and all its ancestors are.
bool x11_viewable(Display* dpy, unsigned long window);
// Gives the window the input focus directly, as a program may.
void x11_focus(Display* dpy, unsigned long window);
// Asks the window manager to activate the window, as a panel's button does
// (_NET_ACTIVE_WINDOW from a pager): shown again when minimised, raised and
// given the focus.
void x11_activate(Display* dpy, unsigned long window);
// A plain 50 x 50 window of one's own at (600, 500), mapped and viewable,
// to take the focus away.
unsigned long x11_other_window(Display* dpy);
// The screen's pixels in r as 0xRRGGBB, rows top-down; empty when r does
// not lie on the screen.
std::vector<uint32_t> x11_screen_pixels(Display* dpy, const ScreenRect& r);
}  // namespace qvl_test

// What manages the windows of a test display: nothing (bare X, as a kiosk
// runs), openbox (a desktop's, full screen its to grant), metacity (GNOME
// Flashback's, which takes the focus away and gives it back while it
// grants full screen) or twm (an old one that knows nothing of full
// screen).
enum class WindowManager { none, openbox, metacity, twm };
const char* window_manager_name(WindowManager m);
inline void PrintTo(WindowManager m, std::ostream* os) { *os << window_manager_name(m); }
// The manager as a parameterised test's name carries it ("Bare",
// "Openbox", ...): INSTANTIATE_TEST_SUITE_P(..., WindowManagerLabel()).
struct WindowManagerLabel {
  template <typename ParamInfo>
  std::string operator()(const ParamInfo& info) const {
    if (info.param == WindowManager::none) return "Bare";
    std::string label = window_manager_name(info.param);
    label[0] = static_cast<char>(label[0] - 'a' + 'A');
    return label;
  }
};

class VirtualDisplay {
 public:
  VirtualDisplay() = default;
  VirtualDisplay(const VirtualDisplay&) = delete;
  VirtualDisplay& operator=(const VirtualDisplay&) = delete;
  ~VirtualDisplay();

  // Starts Xvfb with a screen of width x height and connects, with the
  // window manager running once it has taken the screen; false (with the
  // reason in error()) when the server, XTest or the window manager is not
  // available.
  bool start(int width = 1024, int height = 768, WindowManager manager = WindowManager::none);
  const std::string& name() const { return name_; }
  const std::string& error() const { return error_; }

  // The top-level window whose title is exactly title, 0 when none (a
  // window manager's frame does not count: the program's window inside it
  // is found).
  unsigned long find_window(const std::string& title);
  ScreenRect geometry(unsigned long window);
  // The window with the frame a window manager put around it: the
  // outermost window holding it below the root.
  ScreenRect frame_geometry(unsigned long window);
  FrameSides frame_extents(unsigned long window) { return qvl_test::x11_frame_extents(dpy_, window); }
  int wm_state(unsigned long window) { return qvl_test::x11_wm_state(dpy_, window); }
  bool viewable(unsigned long window) { return qvl_test::x11_viewable(dpy_, window); }
  void activate(unsigned long window) { qvl_test::x11_activate(dpy_, window); }
  // Waits (up to timeout_ms) until the window's client area is r.
  bool wait_geometry(unsigned long window, const ScreenRect& r, int timeout_ms);
  std::vector<uint32_t> screen_pixels(const ScreenRect& r);
  std::string title_of(unsigned long window);
  // Waits (up to timeout_ms) until the window's title is title.
  bool wait_title(unsigned long window, const std::string& title, int timeout_ms);
  void focus(unsigned long window);
  // A plain window of the test's own, mapped, to take the focus away.
  unsigned long make_other_window();
  // Presses the keys (X keysyms) in order, then releases them in reverse.
  void press_keys(const std::vector<unsigned long>& keysyms);
  // Presses (down) or releases one key.
  void key(unsigned long keysym, bool down);
  // Moves the pointer to (x, y) of the window and clicks button 1 there.
  void click(unsigned long window, int x, int y);
  // Pixel (x, y) of the window as 0xRRGGBB.
  uint32_t pixel(unsigned long window, int x, int y);
  // Asks the window to close, as a window manager's close button does.
  void close_window(unsigned long window);

 private:
  bool start_window_manager(WindowManager manager);
  bool wait_for_manager(WindowManager manager);
  pid_t server_ = -1;
  pid_t window_manager_ = -1;
  Display* dpy_ = nullptr;
  void* xtest_ = nullptr;
  int (*fake_key_)(Display*, unsigned, int, unsigned long) = nullptr;
  int (*fake_button_)(Display*, unsigned, int, unsigned long) = nullptr;
  int (*fake_motion_)(Display*, int, int, int, unsigned long) = nullptr;
  std::string name_;
  std::string error_;
};

// A program started with its standard output on a pipe.
class ChildProgram {
 public:
  ChildProgram(const std::string& path, const std::vector<std::string>& args,
               const std::vector<std::string>& env);
  ~ChildProgram();
  // Reads output until a line equal to line arrives (up to timeout_ms).
  bool wait_line(const std::string& line, int timeout_ms);
  // Waits for the exit (up to timeout_ms); the exit status, -1 on timeout or
  // a signal (the program is then killed).
  int wait_exit(int timeout_ms);
  const std::string& output() const { return out_; }
  // The peak resident size of the program in MB, once wait_exit has seen
  // it end (0 before).
  double peak_mb() const { return peak_mb_; }
  // Sends the program a signal (SIGTERM, SIGINT ...).
  void send_signal(int sig);

 private:
  void read_some(int timeout_ms);
  pid_t pid_ = -1;
  int fd_ = -1;
  std::string out_;
  size_t scanned_ = 0;
  double peak_mb_ = 0;
};
