/*
 * Answers questions about a window straight from the X server, through the Xlib connection and
 * window id that SDL reports for it. It can tell whether a window manager runs, whether the window
 * is mapped, where its client area sits on the root, and what frame a window manager reported, and
 * it can place the window behind SDL's back. Every public call first resolves the handle through
 * x11_of, and answers false or none when that fails. Frame reports need a window manager that
 * advertises _NET_FRAME_EXTENTS and a mapped window, and the caller polls while the answer is
 * pending.
 */
#include "platform/x11_window.h"

#include <SDL2/SDL.h>
#include <SDL2/SDL_syswm.h>
#include <X11/Xatom.h>
#include <X11/Xlib.h>

#include <vector>

namespace {

struct X11Window {
  Display* display = nullptr;
  Window window = 0;
};

// The window's X connection and id, when it has them.
bool x11_of(WindowHandle w, X11Window* out) {
  if (!w) return false;
  SDL_SysWMinfo info;
  // SDL_GetWindowWMInfo needs the compiled SDL version filled in here, or the call fails.
  SDL_VERSION(&info.version);
  if (!SDL_GetWindowWMInfo(w, &info) || info.subsystem != SDL_SYSWM_X11) return false;
  out->display = info.info.x11.display;
  out->window = info.info.x11.window;
  // A zero display or window id counts as no X window.
  return out->display && out->window;
}

// A property of 32-bit items (CARDINALs, atoms); empty when it is not set.
std::vector<long> long_property(Display* d, Window w, const char* name, Atom type) {
  std::vector<long> items;
  Atom actual = 0;
  int format = 0;
  unsigned long count = 0, after = 0;
  unsigned char* data = nullptr;
  const Atom atom = XInternAtom(d, name, False);
  // The length is counted in 32-bit units, so this reads at most 1024 items and leaves the
  // property in place; a property of another type or format yields no items.
  if (XGetWindowProperty(d, w, atom, 0, 1024, False, type, &actual, &format, &count, &after,
                         &data) == Success &&
      data && format == 32) {
    // Xlib hands 32-bit items out as longs.
    const long* values = reinterpret_cast<const long*>(data);
    items.assign(values, values + count);
  }
  // Freed whenever Xlib handed data out, including when the format was not 32.
  if (data) XFree(data);
  return items;
}

// Whether a window manager that reports frames runs: it names its check
// window on the root, and lists _NET_FRAME_EXTENTS among what it does.
bool reports_frames(Display* d) {
  const Window root = DefaultRootWindow(d);
  if (long_property(d, root, "_NET_SUPPORTING_WM_CHECK", XA_WINDOW).empty()) return false;
  const long wanted = static_cast<long>(XInternAtom(d, "_NET_FRAME_EXTENTS", False));
  for (long atom : long_property(d, root, "_NET_SUPPORTED", XA_ATOM))
    if (atom == wanted) return true;
  return false;
}

}  // namespace

bool plat_x11_window_manager(WindowHandle window) {
  X11Window x;
  XWindowAttributes root{};
  if (!x11_of(window, &x) || !XGetWindowAttributes(x.display, DefaultRootWindow(x.display), &root))
    return false;
  // all_event_masks is the union of the masks that all clients have selected on the root window.
  return (root.all_event_masks & SubstructureRedirectMask) != 0;
}

bool plat_x11_mapped(WindowHandle window) {
  X11Window x;
  XWindowAttributes a{};
  return x11_of(window, &x) && XGetWindowAttributes(x.display, x.window, &a) &&
         a.map_state != IsUnmapped;
}

bool plat_x11_client_rect(WindowHandle window, PlatRect* rect) {
  X11Window x;
  XWindowAttributes a{};
  if (!x11_of(window, &x) || !XGetWindowAttributes(x.display, x.window, &a)) return false;
  int left = 0, top = 0;
  Window child;
  // Translating the origin (0,0) to the root gives the screen position even when a window manager
  // has reparented the window into its frame.
  XTranslateCoordinates(x.display, x.window, DefaultRootWindow(x.display), 0, 0, &left, &top,
                        &child);
  *rect = PlatRect{left, top, a.width, a.height};
  return true;
}

bool plat_x11_place(WindowHandle window, const PlatRect& r) {
  X11Window x;
  if (!x11_of(window, &x) || r.w <= 0 || r.h <= 0) return false;
  XMoveResizeWindow(x.display, x.window, r.x, r.y, static_cast<unsigned>(r.w),
                    static_cast<unsigned>(r.h));
  XRaiseWindow(x.display, x.window);
  // Waits until the server has handled the move, so a later client-rect query sees the new place.
  XSync(x.display, False);
  return true;
}

PlatFrameWord plat_x11_frame(WindowHandle window, PlatFrame* frame) {
  X11Window x;
  if (!x11_of(window, &x) || !reports_frames(x.display) || !plat_x11_mapped(window))
    return PlatFrameWord::none;
  const std::vector<long> e = long_property(x.display, x.window, "_NET_FRAME_EXTENTS", XA_CARDINAL);
  // Anything other than four items means the window manager has not written the property yet, so
  // the answer is pending rather than none.
  if (e.size() != 4) return PlatFrameWord::pending;
  // Left, right, top, bottom; kept to what a screen could hold.
  auto side = [](long v) { return static_cast<int>(v < 0 ? 0 : v > 65535 ? 65535 : v); };
  *frame = PlatFrame{side(e[2]), side(e[0]), side(e[3]), side(e[1])};
  return PlatFrameWord::given;
}
