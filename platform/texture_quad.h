// Drawing a texture over a rectangle of the bound framebuffer with the
// fixed-function pipeline, leaving every piece of the program's GL state as
// it found it: what presents the full-screen picture where a blit cannot.
#pragma once

#include "platform/message_queue.h"

// Draws texels (0, 0) .. (u, v) of the texture over rect (GL window
// coordinates, rows bottom-up), unlit, unblended, untested.
void plat_texture_quad_draw(unsigned texture, float u, float v, const PlatRect& rect);
