// Drawing a texture over a rectangle of the bound framebuffer with the
// fixed-function pipeline, leaving every piece of the program's GL state as
// it found it: what presents the full-screen picture where a blit cannot.
#pragma once

#include "platform/message_queue.h"

// The entry points the drawing sets state aside with, fetched once for the
// current context rather than at every frame; null where the GL lacks one.
struct TextureQuadCalls {
  void (*active_texture)(unsigned unit) = nullptr;
  void (*use_program)(unsigned program) = nullptr;
  // ARB's object calls, for a GL without the core program call.
  void (*use_program_object)(unsigned program) = nullptr;
  unsigned (*get_handle)(unsigned which) = nullptr;
};
TextureQuadCalls plat_texture_quad_calls();

// Draws texels (0, 0) .. (u, v) of the texture over rect (GL window
// coordinates, rows bottom-up), unlit, unblended, untested.
void plat_texture_quad_draw(const TextureQuadCalls& gl, unsigned texture, float u, float v,
                            const PlatRect& rect);
