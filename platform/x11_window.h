// What the X server itself says of a window, where SDL's record of it lags
// or differs: SDL takes a full-screen switch as done once it has asked, and
// learns of a window manager's frame only from the events it has read. The
// calls answer for the window's own X connection; on another video driver
// (offscreen, Wayland) they have nothing to say.
#pragma once

#include "platform/message_queue.h"

// The frame a window manager draws around a window's client area, in
// pixels on each side.
struct PlatFrame {
  int top = 0, left = 0, bottom = 0, right = 0;
  bool operator==(const PlatFrame&) const = default;
};

// Whether a window manager runs there: some client has taken the root
// window's substructure redirection, which only a window manager does.
bool plat_x11_window_manager(WindowHandle window);
// Whether the window is mapped (shown) on the server.
bool plat_x11_mapped(WindowHandle window);
// The client area on the screen as the server has it; false off X.
bool plat_x11_client_rect(WindowHandle window, PlatRect* rect);
// Places and sizes the window on the server and raises it, past SDL, which
// only records a placement while it keeps the window full screen. Only
// meant for a screen without a window manager, which would otherwise take
// the request as a wish.
bool plat_x11_place(WindowHandle window, const PlatRect& rect);

enum class PlatFrameWord {
  none,     // no frame will be reported: off X, unmapped, or no window
            // manager that reports frames
  pending,  // a window manager that reports frames has not done so yet
  given,    // the frame as the window manager reported it
};
// The frame the window manager reported for the window (its
// _NET_FRAME_EXTENTS).
PlatFrameWord plat_x11_frame(WindowHandle window, PlatFrame* frame);
