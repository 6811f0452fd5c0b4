#include "platform/video.h"

#include <SDL2/SDL.h>
#include <SDL2/SDL_opengl.h>
#include <SDL2/SDL_syswm.h>

#include <algorithm>
#include <cstring>
#include <string>
#include <vector>

#include "platform/codepage.h"
#include "platform/focus_blinks.h"
#include "platform/scaled_screen.h"
#include "platform/x11_window.h"

namespace {

bool g_video_up = false;
// SDL unloads its GL library when the last GL window is destroyed, and a
// context deleted after that is silently kept: its renderer threads then
// still run while the display connection closes, which can hang the
// shutdown in the driver. The layer holds the library for as long as video
// is up, and deletes what contexts are left before closing video.
bool g_gl_library_held = false;
std::vector<SDL_GLContext> g_contexts;
// SDL's connection to the X server, when the x11 driver runs.
Display* g_x11_display = nullptr;
std::string g_error;
std::string g_extensions;

void set_gl_attributes(int samples) {
  SDL_GL_ResetAttributes();
  SDL_GL_SetAttribute(SDL_GL_CONTEXT_PROFILE_MASK, SDL_GL_CONTEXT_PROFILE_COMPATIBILITY);
  SDL_GL_SetAttribute(SDL_GL_RED_SIZE, 8);
  SDL_GL_SetAttribute(SDL_GL_GREEN_SIZE, 8);
  SDL_GL_SetAttribute(SDL_GL_BLUE_SIZE, 8);
  SDL_GL_SetAttribute(SDL_GL_ALPHA_SIZE, 8);
  SDL_GL_SetAttribute(SDL_GL_DEPTH_SIZE, 24);
  SDL_GL_SetAttribute(SDL_GL_STENCIL_SIZE, 8);
  SDL_GL_SetAttribute(SDL_GL_DOUBLEBUFFER, 1);
  SDL_GL_SetAttribute(SDL_GL_MULTISAMPLEBUFFERS, samples > 0 ? 1 : 0);
  SDL_GL_SetAttribute(SDL_GL_MULTISAMPLESAMPLES, samples > 0 ? samples : 0);
}

int display_of(WindowHandle window) {
  int d = window ? SDL_GetWindowDisplayIndex(window) : 0;
  return d < 0 ? 0 : d;
}

}  // namespace

bool plat_video_init() {
  if (g_video_up) return true;
  // A closed window is a message for the program, not a reason to quit.
  SDL_SetHint(SDL_HINT_QUIT_ON_LAST_WINDOW_CLOSE, "0");
  SDL_SetHint(SDL_HINT_VIDEO_MINIMIZE_ON_FOCUS_LOSS, "0");
  if (SDL_InitSubSystem(SDL_INIT_VIDEO | SDL_INIT_EVENTS) != 0) {
    g_error = SDL_GetError();
    return false;
  }
  g_video_up = true;
  plat_focus_filter_install();
  g_gl_library_held = SDL_GL_LoadLibrary(nullptr) == 0;
  return true;
}

const char* plat_video_error() { return g_error.c_str(); }

WindowHandle plat_window_create(const char* title_cp1252, int width, int height, int samples) {
  if (!plat_video_init()) return nullptr;
  set_gl_attributes(samples);
  if (width <= 0) width = 1;
  if (height <= 0) height = 1;
  SDL_Window* w = SDL_CreateWindow(plat_cp1252_to_utf8(title_cp1252).c_str(),
                                   SDL_WINDOWPOS_CENTERED, SDL_WINDOWPOS_CENTERED, width, height,
                                   SDL_WINDOW_OPENGL | SDL_WINDOW_HIDDEN);
  if (!w) g_error = SDL_GetError();
  SDL_SysWMinfo info;
  SDL_VERSION(&info.version);
  if (w && SDL_GetWindowWMInfo(w, &info) && info.subsystem == SDL_SYSWM_X11)
    g_x11_display = info.info.x11.display;
  return w;
}

void plat_window_destroy(WindowHandle window) {
  if (!window) return;
  plat_discard_messages(window);
  plat_focus_forget(window);
  plat_scaled_end(window);
  SDL_DestroyWindow(window);
}

void plat_window_show(WindowHandle window, PlatShow how) {
  if (!window) return;
  switch (how) {
    case PLAT_HIDE:
      plat_focus_set_hidden(window, true);
      SDL_HideWindow(window);
      break;
    case PLAT_SHOW:
      plat_focus_set_hidden(window, false);
      SDL_ShowWindow(window);
      break;
    case PLAT_MINIMIZE: SDL_MinimizeWindow(window); break;
    case PLAT_RESTORE:
      plat_focus_set_hidden(window, false);
      SDL_ShowWindow(window);
      SDL_RestoreWindow(window);
      break;
  }
}

void plat_window_raise(WindowHandle window) {
  if (window) SDL_RaiseWindow(window);
}

void plat_window_set_title(WindowHandle window, const char* title_cp1252) {
  if (window) SDL_SetWindowTitle(window, plat_cp1252_to_utf8(title_cp1252).c_str());
}

void plat_window_set_bordered(WindowHandle window, bool bordered) {
  if (window) SDL_SetWindowBordered(window, bordered ? SDL_TRUE : SDL_FALSE);
}

void plat_window_set_rect(WindowHandle window, int x, int y, int width, int height) {
  if (!window) return;
  if (width > 0 && height > 0) SDL_SetWindowSize(window, width, height);
  SDL_SetWindowPosition(window, x, y);
}

PlatRect plat_window_rect(WindowHandle window) {
  PlatRect r{0, 0, 0, 0};
  if (window) {
    SDL_GetWindowPosition(window, &r.x, &r.y);
    // In full screen the program's client area is the picture it draws.
    if (!plat_scaled_active(window, &r.w, &r.h)) SDL_GetWindowSize(window, &r.w, &r.h);
  }
  return r;
}

bool plat_window_visible(WindowHandle window) {
  return window && (SDL_GetWindowFlags(window) & SDL_WINDOW_SHOWN) != 0;
}

void plat_desktop_size(int* width, int* height, int* bits_per_pixel) {
  SDL_DisplayMode m{};
  if (!plat_video_init() || SDL_GetDesktopDisplayMode(0, &m) != 0) {
    m.w = 1024;
    m.h = 768;
    m.format = SDL_PIXELFORMAT_RGB888;
  }
  if (width) *width = m.w;
  if (height) *height = m.h;
  if (bits_per_pixel) {
    int bpp = static_cast<int>(SDL_BITSPERPIXEL(m.format));
    *bits_per_pixel = bpp == 24 ? 32 : bpp;  // X servers report 24-bit depth in 32-bit pixels
  }
}

PlatRect plat_work_area(WindowHandle window) {
  SDL_Rect r{0, 0, 0, 0};
  if (SDL_GetDisplayUsableBounds(display_of(window), &r) != 0) {
    plat_desktop_size(&r.w, &r.h, nullptr);
    r.x = r.y = 0;
  }
  return PlatRect{r.x, r.y, r.w, r.h};
}

namespace {

// How long a window manager may take to grant full screen, and to report
// the frame of a window it has just shown or given its frame back to.
constexpr uint64_t kGrantMs = 1000;
constexpr uint64_t kFrameMs = 500;
// A refusal stands for this long: the caller's second try of the same
// switch is refused at once rather than waiting out the grant again.
constexpr uint64_t kRefusalStandsMs = 2000;

// The frame the window had before it went full screen (all 0 without a
// window manager).
PlatFrame g_frame_before_full_screen;

struct Refusal {
  WindowHandle window = nullptr;
  int width = 0, height = 0;
  uint64_t at = 0;
};
Refusal g_refusal;

PlatFrame frame_of(WindowHandle window) {
  PlatFrame f;
  if (SDL_GetWindowBordersSize(window, &f.top, &f.left, &f.bottom, &f.right) != 0) f = PlatFrame{};
  return f;
}

// Waits, reading the window system's events meanwhile, until done() holds
// or ms have passed; whether it held. The window manager answers through
// the server in its own time, and SDL hears of it only from the events.
template <typename Done>
bool wait_for(uint64_t ms, Done done) {
  const uint64_t until = SDL_GetTicks64() + ms;
  for (;;) {
    plat_pump_events();
    if (done()) return true;
    if (SDL_GetTicks64() >= until) return false;
    SDL_Delay(5);
  }
}

bool covers(const PlatRect& r, const SDL_Rect& d) {
  return r.x <= d.x && r.y <= d.y && r.x + r.w >= d.x + d.w && r.y + r.h >= d.y + d.h;
}

// Whether the window, asked into full screen, covers its display on the X
// server. SDL counts the switch as done once it has asked for it. A window
// manager grants it or not, in its own time; without one nobody answers,
// and the layer puts the window over the display itself.
bool covers_display(WindowHandle window) {
  SDL_Rect display{};
  PlatRect client{};
  if (!plat_x11_client_rect(window, &client) ||
      SDL_GetDisplayBounds(display_of(window), &display) != 0)
    return true;  // off X, SDL's word is all there is
  if (!plat_x11_window_manager(window))
    plat_x11_place(window, PlatRect{display.x, display.y, display.w, display.h});
  else if (!plat_x11_mapped(window))
    return true;  // the window manager applies the state when it shows the window
  if (!wait_for(kGrantMs, [&] {
        return plat_x11_client_rect(window, &client) && covers(client, display);
      }))
    return false;
  // SDL hears of the new size from the events.
  plat_pump_events();
  return true;
}

}  // namespace

// The display keeps the desktop's mode, whatever modes it lists: the
// window covers it and the picture is scaled to fit (scaled_screen.h).
// Nothing is left changed should the program die in full screen.
bool plat_display_fullscreen(WindowHandle window, int width, int height, int /*bits*/) {
  if (!window) return false;
  const uint64_t now = SDL_GetTicks64();
  if (g_refusal.window == window && g_refusal.width == width && g_refusal.height == height &&
      now - g_refusal.at < kRefusalStandsMs)
    return false;
  if (!plat_scaled_begin(window, width, height)) return false;
  const PlatFrame frame = frame_of(window);
  if (SDL_SetWindowFullscreen(window, SDL_WINDOW_FULLSCREEN_DESKTOP) != 0) {
    g_error = SDL_GetError();
    plat_scaled_end(window);
    return false;
  }
  if (!covers_display(window)) {
    // The window manager kept the window as it was: so does the switch.
    g_error = "the window manager did not grant full screen";
    SDL_SetWindowFullscreen(window, 0);
    plat_scaled_end(window);
    g_refusal = Refusal{window, width, height, SDL_GetTicks64()};
    return false;
  }
  g_frame_before_full_screen = frame;
  g_refusal = Refusal{};
  return true;
}

// A window manager gives the window its frame back some time after it
// leaves full screen. Until SDL has heard of it, a placement would put the
// window's frame, not its client area, where the caller asked; so the
// restore waits for the frame, at most half a second.
void plat_display_restore(WindowHandle window) {
  if (!window) return;
  plat_scaled_end(window);
  if (SDL_SetWindowFullscreen(window, 0) != 0) return;
  const PlatFrame want = g_frame_before_full_screen;
  if (want == PlatFrame{}) return;
  wait_for(kFrameMs, [&] { return frame_of(window) == want; });
}

// A window manager frames a window some time after it is shown; SDL hears
// of the frame from an event, and places the window by what it has heard.
// So this waits, at most half a second, until the window manager has
// reported the frame and SDL knows it too.
PlatFrame plat_window_frame(WindowHandle window) {
  if (!window) return PlatFrame{};
  PlatFrame reported;
  PlatFrameWord word = PlatFrameWord::none;
  wait_for(kFrameMs, [&] {
    word = plat_x11_frame(window, &reported);
    return word == PlatFrameWord::none ||
           (word == PlatFrameWord::given && frame_of(window) == reported);
  });
  return word == PlatFrameWord::given ? reported : frame_of(window);
}

GlContext plat_gl_create_context(WindowHandle window) {
  if (!window) return nullptr;
  SDL_GLContext c = SDL_GL_CreateContext(window);
  if (!c) g_error = SDL_GetError();
  else g_contexts.push_back(c);
  return c;
}

bool plat_gl_make_current(WindowHandle window, GlContext context) {
  return SDL_GL_MakeCurrent(window, context) == 0;
}

void plat_gl_delete_context(GlContext context) {
  if (!context) return;
  // Work still queued for the context is done before it goes.
  if (SDL_GL_GetCurrentContext() == context) glFinish();
  plat_scaled_forget_context(context);
  SDL_GL_DeleteContext(context);
  g_contexts.erase(std::remove(g_contexts.begin(), g_contexts.end(), context), g_contexts.end());
}

void plat_gl_swap(WindowHandle window) {
  if (!window) return;
  plat_scaled_present(window);
  SDL_GL_SwapWindow(window);
  plat_scaled_rebind();
}

void* plat_gl_get_proc_address(const char* name) { return SDL_GL_GetProcAddress(name); }

const char* plat_gl_extensions() {
  if (!SDL_GL_GetCurrentContext()) return nullptr;
  const char* gl = reinterpret_cast<const char*>(glGetString(GL_EXTENSIONS));
  g_extensions = gl ? gl : "";
  // The swap interval is probed with the current value so nothing changes.
  int current = SDL_GL_GetSwapInterval();
  if (SDL_GL_SetSwapInterval(current) == 0) g_extensions += " WGL_EXT_swap_control";
  if (SDL_GL_ExtensionSupported("GL_ARB_multisample")) g_extensions += " WGL_ARB_multisample";
  return g_extensions.c_str();
}

bool plat_gl_set_swap_interval(int interval) { return SDL_GL_SetSwapInterval(interval) == 0; }

int plat_gl_max_samples() {
  if (!SDL_GL_GetCurrentContext()) return 0;
  GLint n = 0;
  glGetIntegerv(0x8D57 /* GL_MAX_SAMPLES */, &n);
  return glGetError() == GL_NO_ERROR ? n : 0;
}

void plat_message_box(const char* text_cp1252, const char* caption_cp1252, uint32_t style) {
  uint32_t flags = SDL_MESSAGEBOX_INFORMATION;
  uint32_t icon = style & 0xF0;
  if (icon == MB_ICONERROR) flags = SDL_MESSAGEBOX_ERROR;
  else if (icon == MB_ICONWARNING) flags = SDL_MESSAGEBOX_WARNING;
  SDL_ShowSimpleMessageBox(flags, plat_cp1252_to_utf8(caption_cp1252).c_str(),
                           plat_cp1252_to_utf8(text_cp1252).c_str(), nullptr);
}

void plat_cursor_show(bool show) {
  if (!g_video_up) return;
  if (show) SDL_SetCursor(SDL_GetDefaultCursor());
  SDL_ShowCursor(show ? SDL_ENABLE : SDL_DISABLE);
}

void plat_pump_events() {
  if (!SDL_WasInit(SDL_INIT_EVENTS)) return;
  const uint64_t looked_at = SDL_GetTicks64();
  // The GL driver talks to the X server through xcb; events that arrive
  // while it waits for a reply stay in xcb's queue, where SDL's test for
  // pending events does not look, and a key press then waits there until
  // some later event wakes the connection. Asking Xlib moves them into its
  // own queue, which SDL reads.
  if (g_x11_display) XPending(g_x11_display);
  SDL_PumpEvents();
  plat_focus_release_due(looked_at);
}

void plat_video_quit() {
  if (!g_video_up) return;
  g_x11_display = nullptr;
  SDL_GL_MakeCurrent(nullptr, nullptr);
  while (!g_contexts.empty()) plat_gl_delete_context(g_contexts.back());
  if (g_gl_library_held) SDL_GL_UnloadLibrary();
  g_gl_library_held = false;
  SDL_QuitSubSystem(SDL_INIT_VIDEO | SDL_INIT_EVENTS);
  g_video_up = false;
}
