// Full screen on the desktop's own mode. The program asks for full screen
// at its window's size, as a display-mode change would give it; here the
// window covers the display in the desktop's mode instead, the program
// draws into an off-screen picture of the size it asked for, and each swap
// scales that picture into the display, as large as it fits with its aspect
// kept, black around it. Pointer positions are mapped back into the
// picture, so the program sees the screen it asked for.
//
// The picture is single-sampled, so that the program can read it back: a
// multisampled window loses its multisampling while in full screen.
#pragma once

#include "platform/message_queue.h"

// Where a picture_w x picture_h picture lands in a window_w x window_h area:
// the largest size that fits with the aspect kept (rounded down), centred.
PlatRect plat_scaled_picture_rect(int window_w, int window_h, int picture_w, int picture_h);

// A point of the window_w x window_h area in picture pixels, rounded down;
// points on the black bars lie outside 0 .. picture size - 1.
void plat_scaled_area_to_picture(int window_w, int window_h, int picture_w, int picture_h,
                                 int* x, int* y);
// The window point at the middle of picture pixel (x, y).
void plat_scaled_picture_to_area(int window_w, int window_h, int picture_w, int picture_h,
                                 int* x, int* y);

// Starts drawing the window through a width x height picture, in the
// current GL context; false when the GL cannot make or scale one (nothing
// changes then).
bool plat_scaled_begin(WindowHandle window, int width, int height);
// Back to drawing into the window itself; the picture is deleted.
void plat_scaled_end(WindowHandle window);
// The context that held the picture is gone: its names are forgotten.
void plat_scaled_forget_context(GlContext context);

// Whether the window draws through a picture, and the picture's size.
bool plat_scaled_active(WindowHandle window, int* width = nullptr, int* height = nullptr);
// The framebuffer that stands for the window: the picture's, or 0.
unsigned plat_scaled_framebuffer();
// Puts the picture into the window's back buffer, scaled, with black bars.
// Nothing when the window does not draw through a picture.
void plat_scaled_present(WindowHandle window);
// The framebuffer binding after a swap: the picture again.
void plat_scaled_rebind();

// A point in the window's own coordinates, in the picture's pixels; left
// alone when the window does not draw through a picture.
void plat_scaled_to_picture(WindowHandle window, int* x, int* y);
// A picture pixel's window point, the inverse for placing the pointer.
void plat_scaled_to_window(WindowHandle window, int* x, int* y);
// A point given as fractions of the window (touch contacts) in picture
// pixels; a window that does not draw through a picture spreads them over
// client_w x client_h.
void plat_scaled_fraction_to_picture(WindowHandle window, float fx, float fy, int client_w,
                                     int client_h, int* x, int* y);
