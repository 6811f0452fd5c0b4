/*
 * Runs a private Xvfb server, and a window manager on it if asked, as child processes, and keeps
 * one Xlib connection through which tests find windows by title, measure them, read their pixels
 * and inject keys, clicks and focus changes. The XTest functions used for input are looked up at
 * run time. VirtualDisplay::start must succeed before the window and input members are used, since
 * they rely on dpy_ and the fake_* pointers it sets. The free qvl_test functions do the same reads
 * on any connection, and the members forward to them with dpy_. ChildProgram forks a program with
 * its stdout on a pipe, gathers that output into a buffer that wait_line consumes forward, and
 * reaps the program in wait_exit or its destructor.
 */
#include "tests/support/virtual_display.h"

#include <X11/Xlib.h>
#include <X11/Xutil.h>
#include <dlfcn.h>
#include <fcntl.h>
#include <poll.h>
#include <signal.h>
#include <sys/resource.h>
#include <sys/wait.h>
#include <unistd.h>

#include <chrono>
#include <cstdlib>
#include <thread>

namespace {

using Clock = std::chrono::steady_clock;

// Whole milliseconds since t0 on the monotonic clock, truncated; every polling loop below compares
// this with its timeout.
int ms_since(Clock::time_point t0) {
  return static_cast<int>(
      std::chrono::duration_cast<std::chrono::milliseconds>(Clock::now() - t0).count());
}

// Asks the program to end, and ends it when it has not within two
// seconds: twm notes SIGTERM and acts on it only at its next X event,
// which may never come.
void stop(pid_t pid) {
  // A pid of 0 or -1 (never started, or already reaped) is skipped, because kill with those values
  // signals groups of processes rather than one.
  if (pid <= 0) return;
  kill(pid, SIGTERM);
  const auto t0 = Clock::now();
  // WNOHANG makes waitpid return 0 while the child still runs; a reap or an error ends the loop.
  while (waitpid(pid, nullptr, WNOHANG) == 0) {
    if (ms_since(t0) > 2000) {
      // SIGKILL cannot be ignored, and the blocking waitpid then reaps the child so no zombie is
      // left.
      kill(pid, SIGKILL);
      waitpid(pid, nullptr, 0);
      return;
    }
    std::this_thread::sleep_for(std::chrono::milliseconds(10));
  }
}

// A property of 32-bit items (CARDINALs, atoms, windows, WM_STATE) of any
// type; empty when it is not set.
std::vector<long> long_items(Display* dpy, unsigned long window, const char* name) {
  std::vector<long> items;
  Atom type;
  int format = 0;
  unsigned long count = 0, after;
  unsigned char* data = nullptr;
  // At most 64 32-bit units are read from offset 0; anything beyond is reported in after, which is
  // ignored.
  if (XGetWindowProperty(dpy, window, XInternAtom(dpy, name, False), 0, 64, False,
                         AnyPropertyType, &type, &format, &count, &after, &data) == Success &&
      data && format == 32) {
    // Xlib hands 32-bit items out as longs.
    const long* v = reinterpret_cast<const long*>(data);
    // count is in items, not bytes, so v + count ends the array.
    items.assign(v, v + count);
  }
  // Data is freed even when the format was not 32 and nothing was copied.
  if (data) XFree(data);
  return items;
}

// The top-level window whose title is title, searched below parent: the
// root's children, and one level further where a window manager's frames
// hold the programs' windows.
unsigned long find_titled(Display* dpy, Window parent, const std::string& title, int depth,
                          VirtualDisplay& d) {
  Window root, up, *children = nullptr;
  unsigned n = 0;
  unsigned long found = 0;
  // A failed query, as for a window that has vanished, gives 0, the same as not found.
  if (!XQueryTree(dpy, parent, &root, &up, &children, &n)) return 0;
  // All direct children are compared before any is descended into, so a match directly below
  // parent wins over a deeper one with the same title.
  for (unsigned i = 0; i < n && !found; ++i)
    if (d.title_of(children[i]) == title) found = children[i];
  // depth bounds the descent; find_window passes 1, so only the root's children and their children
  // are searched.
  for (unsigned i = 0; i < n && !found && depth > 0; ++i)
    found = find_titled(dpy, children[i], title, depth - 1, d);
  // Each call frees only its own child list, after its recursion has finished with it.
  if (children) XFree(children);
  return found;
}

}  // namespace

namespace qvl_test {

Display* x11_open(const std::string& name) { return XOpenDisplay(name.c_str()); }

void x11_close(Display* dpy) {
  if (dpy) XCloseDisplay(dpy);
}

ScreenRect x11_geometry(Display* dpy, unsigned long window) {
  XSync(dpy, False);
  XWindowAttributes a{};
  // A window that is gone yields an all-zero rectangle.
  if (!XGetWindowAttributes(dpy, window, &a)) return ScreenRect{0, 0, 0, 0};
  int x = 0, y = 0;
  Window child;
  // The attributes' x and y are relative to the parent, which is a frame under a window manager,
  // so the origin is translated to root coordinates instead: a client at (4, 20) inside a
  // borderless frame at (100, 50) gives (104, 70).
  XTranslateCoordinates(dpy, window, DefaultRootWindow(dpy), 0, 0, &x, &y, &child);
  return ScreenRect{x, y, a.width, a.height};
}

FrameSides x11_frame_extents(Display* dpy, unsigned long window) {
  const std::vector<long> v = long_items(dpy, window, "_NET_FRAME_EXTENTS");
  // Anything but four items, including an unset property, gives all zeros; the items are taken in
  // the order left, right, top, bottom.
  if (v.size() != 4) return FrameSides{};
  return FrameSides{int(v[0]), int(v[1]), int(v[2]), int(v[3])};
}

int x11_wm_state(Display* dpy, unsigned long window) {
  XSync(dpy, False);
  const std::vector<long> v = long_items(dpy, window, "WM_STATE");
  // Only the first item, the state, is used.
  return v.empty() ? 0 : int(v[0]);
}

bool x11_viewable(Display* dpy, unsigned long window) {
  XSync(dpy, False);
  XWindowAttributes a{};
  // IsViewable needs the window and all its ancestors mapped; a failed attribute request for a
  // gone window gives false.
  return XGetWindowAttributes(dpy, window, &a) && a.map_state == IsViewable;
}

void x11_focus(Display* dpy, unsigned long window) {
  // RevertToPointerRoot sends the focus back to PointerRoot if this window later becomes
  // unviewable.
  XSetInputFocus(dpy, window, RevertToPointerRoot, CurrentTime);
  XSync(dpy, False);
}

void x11_activate(Display* dpy, unsigned long window) {
  XEvent e{};
  e.xclient.type = ClientMessage;
  e.xclient.window = window;
  e.xclient.message_type = XInternAtom(dpy, "_NET_ACTIVE_WINDOW", False);
  e.xclient.format = 32;
  e.xclient.data.l[0] = 2;  // from a pager: window managers do as they are told
  // data.l[2], the requester's currently active window, stays 0 from the zero-initialised event.
  e.xclient.data.l[1] = CurrentTime;
  // Sent to the root with the redirect and notify masks so that the window manager, which selects
  // SubstructureRedirect there, receives it; with no manager running nothing acts on it.
  XSendEvent(dpy, DefaultRootWindow(dpy), False,
             SubstructureRedirectMask | SubstructureNotifyMask, &e);
  XSync(dpy, False);
}

unsigned long x11_other_window(Display* dpy) {
  Window w = XCreateSimpleWindow(dpy, DefaultRootWindow(dpy), 600, 500, 50, 50, 0, 0, 0);
  XStoreName(dpy, w, "other");
  // Placed by the program, as a user would have placed it: twm would
  // otherwise wait, the server grabbed, for a click that puts it down.
  XSizeHints hints{};
  hints.flags = USPosition | USSize;
  hints.x = 600;
  hints.y = 500;
  hints.width = hints.height = 50;
  XSetWMNormalHints(dpy, w, &hints);
  XMapWindow(dpy, w);
  // The focus can only go to a viewable window.
  auto t0 = Clock::now();
  // Polls for up to 5 s; the window is returned whether or not it became viewable in that time.
  while (!x11_viewable(dpy, w) && ms_since(t0) < 5000)
    std::this_thread::sleep_for(std::chrono::milliseconds(10));
  return w;
}

std::vector<uint32_t> x11_screen_pixels(Display* dpy, const ScreenRect& r) {
  std::vector<uint32_t> pixels;
  // Reading the root returns what is shown on screen, including any window that overlaps r; when r
  // leaves the screen the request fails, the error handler set in start swallows it, and the
  // vector stays empty.
  XImage* image =
      XGetImage(dpy, DefaultRootWindow(dpy), r.x, r.y, static_cast<unsigned>(r.w),
                static_cast<unsigned>(r.h), AllPlanes, ZPixmap);
  if (!image) return pixels;
  pixels.reserve(static_cast<size_t>(r.w) * static_cast<size_t>(r.h));
  for (int y = 0; y < r.h; ++y)
    for (int x = 0; x < r.w; ++x)
      pixels.push_back(static_cast<uint32_t>(XGetPixel(image, x, y)) & 0xFFFFFFu);
  XDestroyImage(image);
  return pixels;
}

}  // namespace qvl_test

// The server is stopped last, after the connection and the window manager that talk to it.
VirtualDisplay::~VirtualDisplay() {
  if (dpy_) XCloseDisplay(dpy_);
  stop(window_manager_);
  stop(server_);
  if (xtest_) dlclose(xtest_);
}

bool VirtualDisplay::start(int width, int height, WindowManager manager) {
  int fds[2];
  // The pipe carries the display number that Xvfb chooses and writes through -displayfd.
  if (pipe(fds) != 0) return false;
  server_ = fork();
  if (server_ == 0) {
    close(fds[0]);
    // Standard output and error go to /dev/null; the inherited write end fds[1] stays open for
    // Xvfb to report on.
    int devnull = open("/dev/null", O_RDWR);
    dup2(devnull, 1);
    dup2(devnull, 2);
    std::string fd = std::to_string(fds[1]);
    const std::string screen = std::to_string(width) + "x" + std::to_string(height) + "x24";
    // -displayfd makes Xvfb choose a free display number and write it with a newline to that
    // descriptor once it accepts connections; -noreset keeps the server from resetting when its
    // last client disconnects.
    execlp("Xvfb", "Xvfb", "-displayfd", fd.c_str(), "-screen", "0", screen.c_str(), "-nolisten",
           "tcp", "-noreset", static_cast<char*>(nullptr));
    // If exec fails the child exits without writing, so the parent reads end of file and an empty
    // number.
    _exit(127);
  }
  // Closing the parent's write end is what lets read see end of file when Xvfb dies without
  // writing.
  close(fds[1]);
  std::string number;
  // Each byte has up to 10 s to arrive; reading stops at a newline, end of file, an error or a
  // timeout, so "42\n" gives number "42" and name ":42".
  pollfd p{fds[0], POLLIN, 0};
  char c;
  while (poll(&p, 1, 10000) > 0 && read(fds[0], &c, 1) == 1 && c != '\n') number += c;
  close(fds[0]);
  // server_ may still be running here; the destructor stops it.
  if (number.empty()) {
    error_ = "Xvfb did not start";
    return false;
  }
  name_ = ":" + number;
  // A window that has just gone is not an error for the test.
  XSetErrorHandler([](Display*, XErrorEvent*) { return 0; });
  dpy_ = XOpenDisplay(name_.c_str());
  if (!dpy_) {
    error_ = "cannot connect to " + name_;
    return false;
  }
  // XTest is loaded with dlopen so the test binary need not link it; a missing library or any
  // missing symbol fails start with "no XTest".
  xtest_ = dlopen("libXtst.so.6", RTLD_NOW);
  if (xtest_) {
    fake_key_ = reinterpret_cast<int (*)(Display*, unsigned, int, unsigned long)>(
        dlsym(xtest_, "XTestFakeKeyEvent"));
    fake_button_ = reinterpret_cast<int (*)(Display*, unsigned, int, unsigned long)>(
        dlsym(xtest_, "XTestFakeButtonEvent"));
    fake_motion_ = reinterpret_cast<int (*)(Display*, int, int, int, unsigned long)>(
        dlsym(xtest_, "XTestFakeMotionEvent"));
  }
  if (!fake_key_ || !fake_button_ || !fake_motion_) {
    error_ = "no XTest";
    return false;
  }
  // With WindowManager::none the bare server counts as started.
  return manager == WindowManager::none || start_window_manager(manager);
}

// Also the program name that start_window_manager executes, and the base of WindowManagerLabel's
// test names, which capitalise its first letter.
const char* window_manager_name(WindowManager m) {
  switch (m) {
    case WindowManager::none: return "bare X";
    case WindowManager::openbox: return "openbox";
    case WindowManager::metacity: return "metacity";
    case WindowManager::twm: return "twm";
  }
  // Reached only for a value outside the enumerators.
  return "?";
}

bool VirtualDisplay::start_window_manager(WindowManager manager) {
  const char* program = window_manager_name(manager);
  window_manager_ = fork();
  if (window_manager_ == 0) {
    // DISPLAY is set only in the child, so the manager connects to this Xvfb while the test
    // process's environment stays as it was.
    int devnull = open("/dev/null", O_RDWR);
    dup2(devnull, 1);
    dup2(devnull, 2);
    setenv("DISPLAY", name_.c_str(), 1);
    // twm is run with no arguments; the other managers get --sm-disable.
    if (manager == WindowManager::twm)
      execlp(program, program, static_cast<char*>(nullptr));
    else
      execlp(program, program, "--sm-disable", static_cast<char*>(nullptr));
    _exit(127);
  }
  if (wait_for_manager(manager)) return true;
  error_ = std::string("no window manager (") + program + ")";
  return false;
}

// A window manager has taken the screen once it redirects the root's
// children; openbox and metacity are ready for the tests once they have
// also named themselves on the root window.
bool VirtualDisplay::wait_for_manager(WindowManager manager) {
  // Polls for up to 20 s, every 20 ms.
  auto t0 = Clock::now();
  while (ms_since(t0) < 20000) {
    XWindowAttributes root{};
    XGetWindowAttributes(dpy_, DefaultRootWindow(dpy_), &root);
    // all_event_masks is the union of every client's selections on the root, and only one client
    // at a time can select SubstructureRedirect there.
    bool ready = (root.all_event_masks & SubstructureRedirectMask) != 0;
    if (ready && manager != WindowManager::twm)
      ready = !long_items(dpy_, DefaultRootWindow(dpy_), "_NET_SUPPORTING_WM_CHECK").empty();
    if (ready) return true;
    int status = 0;
    // A manager that has already exited, for instance because exec failed with 127, is reaped here
    // and window_manager_ reset to -1 so the destructor does not signal a stale pid.
    if (waitpid(window_manager_, &status, WNOHANG) == window_manager_) {
      window_manager_ = -1;
      return false;
    }
    std::this_thread::sleep_for(std::chrono::milliseconds(20));
  }
  return false;
}

// SDL names its windows through _NET_WM_NAME (UTF-8); WM_NAME is the
// fallback of older clients.
std::string VirtualDisplay::title_of(unsigned long window) {
  std::string t;
  Atom net_name = XInternAtom(dpy_, "_NET_WM_NAME", False);
  Atom type;
  int format;
  unsigned long count, after;
  unsigned char* data = nullptr;
  // Up to 1024 32-bit units are requested; for 8-bit UTF-8 text count is the byte count, so the
  // title keeps its exact bytes and needs no terminator.
  if (XGetWindowProperty(dpy_, window, net_name, 0, 1024, False, AnyPropertyType, &type, &format, &count,
                         &after, &data) == Success && data) {
    t.assign(reinterpret_cast<char*>(data), count);
    XFree(data);
    // An empty or absent _NET_WM_NAME falls through to WM_NAME.
    if (!t.empty()) return t;
  }
  char* name = nullptr;
  if (XFetchName(dpy_, window, &name) && name) {
    t = name;
    XFree(name);
  }
  // With neither property set the result is empty.
  return t;
}

unsigned long VirtualDisplay::find_window(const std::string& title) {
  // XSync first so windows created by earlier requests on this connection exist when the tree is
  // queried.
  XSync(dpy_, False);
  return find_titled(dpy_, DefaultRootWindow(dpy_), title, 1, *this);
}

ScreenRect VirtualDisplay::geometry(unsigned long window) {
  return qvl_test::x11_geometry(dpy_, window);
}

// Climbs parents until the window whose parent is the root; on bare X the window itself is that
// window.
ScreenRect VirtualDisplay::frame_geometry(unsigned long window) {
  Window w = window, root = 0, parent = 0, *children = nullptr;
  unsigned n = 0;
  while (XQueryTree(dpy_, w, &root, &parent, &children, &n)) {
    if (children) XFree(children);
    // parent == 0 stops the climb at the root itself, whose parent is None.
    if (parent == root || parent == 0) break;
    w = parent;
  }
  // The frame's own X border lies outside its origin.
  XWindowAttributes a{};
  XGetWindowAttributes(dpy_, w, &a);
  const ScreenRect inner = geometry(w);
  const int b = a.border_width;
  // A frame whose inside starts at (100, 50) and is 300 x 200 with a 2-pixel border gives (98, 48,
  // 304, 204).
  return ScreenRect{inner.x - b, inner.y - b, inner.w + 2 * b, inner.h + 2 * b};
}

bool VirtualDisplay::wait_geometry(unsigned long window, const ScreenRect& r, int timeout_ms) {
  auto t0 = Clock::now();
  while (ms_since(t0) < timeout_ms) {
    // All four fields must match exactly; with timeout_ms of 0 or less the geometry is never
    // checked and the result is false.
    if (geometry(window) == r) return true;
    std::this_thread::sleep_for(std::chrono::milliseconds(20));
  }
  return false;
}

std::vector<uint32_t> VirtualDisplay::screen_pixels(const ScreenRect& r) {
  return qvl_test::x11_screen_pixels(dpy_, r);
}

bool VirtualDisplay::wait_title(unsigned long window, const std::string& title, int timeout_ms) {
  auto t0 = Clock::now();
  while (ms_since(t0) < timeout_ms) {
    // As in wait_geometry, a timeout of 0 or less returns false without reading the title.
    if (title_of(window) == title) return true;
    std::this_thread::sleep_for(std::chrono::milliseconds(20));
  }
  return false;
}

void VirtualDisplay::focus(unsigned long window) { qvl_test::x11_focus(dpy_, window); }

unsigned long VirtualDisplay::make_other_window() { return qvl_test::x11_other_window(dpy_); }

void VirtualDisplay::press_keys(const std::vector<unsigned long>& keysyms) {
  // Releasing in reverse order keeps a modifier such as Alt held for the whole chord.
  for (unsigned long k : keysyms) fake_key_(dpy_, XKeysymToKeycode(dpy_, k), True, CurrentTime);
  XSync(dpy_, False);
  // The chord stays held for 300 ms before the releases start.
  std::this_thread::sleep_for(std::chrono::milliseconds(300));
  for (auto it = keysyms.rbegin(); it != keysyms.rend(); ++it)
    fake_key_(dpy_, XKeysymToKeycode(dpy_, *it), False, CurrentTime);
  XSync(dpy_, False);
}

void VirtualDisplay::key(unsigned long keysym, bool down) {
  // Flushed and synced at once, so the event has reached the server when this returns.
  fake_key_(dpy_, XKeysymToKeycode(dpy_, keysym), down ? True : False, CurrentTime);
  XSync(dpy_, False);
}

void VirtualDisplay::click(unsigned long window, int x, int y) {
  int rx = 0, ry = 0;
  Window child;
  // The window's point becomes root coordinates, since the motion request with a screen number
  // moves the pointer to an absolute position on that screen.
  XTranslateCoordinates(dpy_, window, DefaultRootWindow(dpy_), x, y, &rx, &ry, &child);
  fake_motion_(dpy_, DefaultScreen(dpy_), rx, ry, CurrentTime);
  XSync(dpy_, False);
  // The pauses separate motion, press and release so the program under test handles them as
  // distinct events.
  std::this_thread::sleep_for(std::chrono::milliseconds(150));
  // Button 1 is pressed wherever the pointer now is.
  fake_button_(dpy_, 1, True, CurrentTime);
  XSync(dpy_, False);
  std::this_thread::sleep_for(std::chrono::milliseconds(200));
  fake_button_(dpy_, 1, False, CurrentTime);
  XSync(dpy_, False);
}

uint32_t VirtualDisplay::pixel(unsigned long window, int x, int y) {
  // One pixel is read from the window itself; on failure 0xFFFFFFFF is returned, which no masked
  // 24-bit pixel can equal.
  XImage* image = XGetImage(dpy_, window, x, y, 1, 1, AllPlanes, ZPixmap);
  if (!image) return 0xFFFFFFFFu;
  const uint32_t p = static_cast<uint32_t>(XGetPixel(image, 0, 0)) & 0xFFFFFFu;
  XDestroyImage(image);
  return p;
}

void VirtualDisplay::close_window(unsigned long window) {
  XEvent e{};
  e.xclient.type = ClientMessage;
  e.xclient.window = window;
  e.xclient.message_type = XInternAtom(dpy_, "WM_PROTOCOLS", False);
  e.xclient.format = 32;
  // The WM_PROTOCOLS / WM_DELETE_WINDOW request leaves the decision to close to the client; with
  // no event mask it goes only to the window's owner.
  e.xclient.data.l[0] = static_cast<long>(XInternAtom(dpy_, "WM_DELETE_WINDOW", False));
  e.xclient.data.l[1] = CurrentTime;
  XSendEvent(dpy_, window, False, NoEventMask, &e);
  XSync(dpy_, False);
}

ChildProgram::ChildProgram(const std::string& path, const std::vector<std::string>& args,
                           const std::vector<std::string>& env) {
  int fds[2];
  // On pipe failure pid_ and fd_ both stay -1.
  if (pipe(fds) != 0) return;
  pid_ = fork();
  if (pid_ == 0) {
    // Only stdout goes to the pipe; stderr stays the test's own.
    dup2(fds[1], 1);
    close(fds[0]);
    close(fds[1]);
    // Each entry is NAME=value; putenv keeps the pointer itself, which is enough here because the
    // strings outlive the exec that replaces the child.
    for (const std::string& e : env) putenv(const_cast<char*>(e.c_str()));
    // argv[0] is the path as given.
    std::vector<char*> argv{const_cast<char*>(path.c_str())};
    for (const std::string& a : args) argv.push_back(const_cast<char*>(a.c_str()));
    argv.push_back(nullptr);
    // execv does not search PATH, so path must name the file; on failure the child exits 127,
    // which wait_exit returns as the status.
    execv(path.c_str(), argv.data());
    _exit(127);
  }
  close(fds[1]);
  // If fork failed, pid_ is -1 and the read end sees end of file at once because its only writer
  // is closed.
  fd_ = fds[0];
}

ChildProgram::~ChildProgram() {
  if (pid_ > 0) {
    // A program not yet reaped by wait_exit is killed and reaped here.
    kill(pid_, SIGKILL);
    waitpid(pid_, nullptr, 0);
  }
  if (fd_ >= 0) close(fd_);
}

void ChildProgram::send_signal(int sig) {
  if (pid_ > 0) kill(pid_, sig);
}

void ChildProgram::read_some(int timeout_ms) {
  if (fd_ < 0) return;
  pollfd p{fd_, POLLIN, 0};
  // On a timeout or error nothing is read and the output so far stays.
  if (poll(&p, 1, timeout_ms) <= 0) return;
  char buf[4096];
  // Takes whatever has arrived, up to 4096 bytes, so out_ may end in the middle of a line.
  ssize_t n = read(fd_, buf, sizeof buf);
  if (n > 0) out_.append(buf, static_cast<size_t>(n));
  else {
    // End of file or a read error closes the pipe, and fd_ of -1 tells callers no more output will
    // come.
    close(fd_);
    fd_ = -1;
  }
}

bool ChildProgram::wait_line(const std::string& line, int timeout_ms) {
  auto t0 = Clock::now();
  for (;;) {
    // Searching from scanned_ means a line already matched is never matched again.
    size_t at = out_.find(line + "\n", scanned_);
    // The match must begin a line: with out_ "a\nok\n" and line "ok", at is 2, out_[1] is '\n',
    // and scanned_ becomes 5.
    if (at != std::string::npos && (at == 0 || out_[at - 1] == '\n')) {
      scanned_ = at + line.size() + 1;
      return true;
    }
    // Each read waits at most for the time that is left.
    int left = timeout_ms - ms_since(t0);
    // Once the pipe is closed no more output can match, so false is returned with time to spare.
    if (left <= 0 || fd_ < 0) return false;
    read_some(left);
  }
}

int ChildProgram::wait_exit(int timeout_ms) {
  // Output is drained until end of file first, so the program is not left blocked writing to a
  // full pipe while it is waited for.
  auto t0 = Clock::now();
  while (fd_ >= 0 && ms_since(t0) < timeout_ms) read_some(timeout_ms - ms_since(t0));
  for (;;) {
    int status = 0;
    rusage usage{};
    // wait4 also gives the reaped child's resource usage.
    pid_t r = wait4(pid_, &status, WNOHANG, &usage);
    if (r == pid_) {
      pid_ = -1;
      // ru_maxrss is in kilobytes on Linux, so 51200 gives 50.0 MB.
      peak_mb_ = usage.ru_maxrss / 1024.0;
      // An exit by signal gives -1.
      return WIFEXITED(status) ? WEXITSTATUS(status) : -1;
    }
    // On timeout the program is left running until the destructor kills it.
    if (ms_since(t0) >= timeout_ms) return -1;
    std::this_thread::sleep_for(std::chrono::milliseconds(10));
  }
}
