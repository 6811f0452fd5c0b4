#include "platform/scaled_screen.h"

#include <SDL2/SDL.h>
#include <SDL2/SDL_opengl.h>

#include <cstdint>
#include <string>

#include "platform/gl_entry_points.h"
#include "platform/texture_quad.h"

namespace {

// The framebuffer calls, under their core names or their EXT names; the
// enums are the same either way.
struct FramebufferCalls {
  PFNGLGENFRAMEBUFFERSPROC gen_framebuffers;
  PFNGLBINDFRAMEBUFFERPROC bind_framebuffer;
  PFNGLDELETEFRAMEBUFFERSPROC delete_framebuffers;
  PFNGLCHECKFRAMEBUFFERSTATUSPROC check_status;
  PFNGLFRAMEBUFFERTEXTURE2DPROC attach_texture;
  PFNGLFRAMEBUFFERRENDERBUFFERPROC attach_renderbuffer;
  PFNGLGENRENDERBUFFERSPROC gen_renderbuffers;
  PFNGLBINDRENDERBUFFERPROC bind_renderbuffer;
  PFNGLRENDERBUFFERSTORAGEPROC renderbuffer_storage;
  PFNGLDELETERENDERBUFFERSPROC delete_renderbuffers;
  PFNGLBLITFRAMEBUFFERPROC blit_framebuffer;
};

// The picture a window draws through while it is in full screen: a
// framebuffer whose colour is a texture, with depth and stencil.
struct ScaledScreen {
  WindowHandle window = nullptr;
  GlContext context = nullptr;
  int width = 0, height = 0;            // the picture the program draws
  int texture_w = 0, texture_h = 0;     // its texture, a power of two where the GL needs it
  bool window_multisampled = false;     // a blit cannot scale into such a window
  TextureQuadCalls quad{};              // what draws the picture into such a window
  GLuint framebuffer = 0, colour = 0, depth_stencil = 0;
  FramebufferCalls gl{};
};

ScaledScreen g_screen;

template <typename Fn>
bool fetch(Fn* out, const char* name, const char* suffix) {
  *out = qvl_gl_entry<Fn>((std::string(name) + suffix).c_str());
  return *out != nullptr;
}

bool fetch_all(FramebufferCalls& c, const char* suffix) {
  return fetch(&c.gen_framebuffers, "glGenFramebuffers", suffix) &&
         fetch(&c.bind_framebuffer, "glBindFramebuffer", suffix) &&
         fetch(&c.delete_framebuffers, "glDeleteFramebuffers", suffix) &&
         fetch(&c.check_status, "glCheckFramebufferStatus", suffix) &&
         fetch(&c.attach_texture, "glFramebufferTexture2D", suffix) &&
         fetch(&c.attach_renderbuffer, "glFramebufferRenderbuffer", suffix) &&
         fetch(&c.gen_renderbuffers, "glGenRenderbuffers", suffix) &&
         fetch(&c.bind_renderbuffer, "glBindRenderbuffer", suffix) &&
         fetch(&c.renderbuffer_storage, "glRenderbufferStorage", suffix) &&
         fetch(&c.delete_renderbuffers, "glDeleteRenderbuffers", suffix) &&
         fetch(&c.blit_framebuffer, "glBlitFramebuffer", suffix);
}

bool load_calls(FramebufferCalls& c) { return fetch_all(c, "") || fetch_all(c, "EXT"); }

int power_of_two_from(int n) {
  int p = 1;
  while (p < n && p < (1 << 30)) p <<= 1;
  return p;
}

bool npot_textures() {
  const char* extensions = reinterpret_cast<const char*>(glGetString(GL_EXTENSIONS));
  return qvl_gl_version() >= 20 ||
         qvl_gl_has_extension(extensions, "GL_ARB_texture_non_power_of_two");
}

void delete_names(ScaledScreen& s) {
  GLint bound = 0;
  glGetIntegerv(GL_FRAMEBUFFER_BINDING, &bound);
  if (s.framebuffer && static_cast<GLuint>(bound) == s.framebuffer)
    s.gl.bind_framebuffer(GL_FRAMEBUFFER, 0);
  if (s.framebuffer) s.gl.delete_framebuffers(1, &s.framebuffer);
  if (s.colour) glDeleteTextures(1, &s.colour);
  if (s.depth_stencil) s.gl.delete_renderbuffers(1, &s.depth_stencil);
  s.framebuffer = s.colour = s.depth_stencil = 0;
}

// The colour texture, made without disturbing the texture the program has
// bound on its active unit.
GLuint colour_texture(int width, int height) {
  GLint bound = 0;
  glGetIntegerv(GL_TEXTURE_BINDING_2D, &bound);
  GLuint name = 0;
  glGenTextures(1, &name);
  glBindTexture(GL_TEXTURE_2D, name);
  glTexParameteri(GL_TEXTURE_2D, GL_TEXTURE_MIN_FILTER, GL_LINEAR);
  glTexParameteri(GL_TEXTURE_2D, GL_TEXTURE_MAG_FILTER, GL_LINEAR);
  glTexParameteri(GL_TEXTURE_2D, GL_TEXTURE_WRAP_S, GL_CLAMP_TO_EDGE);
  glTexParameteri(GL_TEXTURE_2D, GL_TEXTURE_WRAP_T, GL_CLAMP_TO_EDGE);
  glTexImage2D(GL_TEXTURE_2D, 0, GL_RGBA8, width, height, 0, GL_RGBA, GL_UNSIGNED_BYTE, nullptr);
  glBindTexture(GL_TEXTURE_2D, static_cast<GLuint>(bound));
  return name;
}

GLuint renderbuffer(const FramebufferCalls& gl, GLenum format, int width, int height) {
  GLuint name = 0;
  gl.gen_renderbuffers(1, &name);
  gl.bind_renderbuffer(GL_RENDERBUFFER, name);
  gl.renderbuffer_storage(GL_RENDERBUFFER, format, width, height);
  gl.bind_renderbuffer(GL_RENDERBUFFER, 0);
  return name;
}

// Colour with alpha, depth and stencil, as the window itself has them; a
// GL without packed depth and stencil gets depth alone.
bool make_picture(ScaledScreen& s) {
  const FramebufferCalls& gl = s.gl;
  gl.gen_framebuffers(1, &s.framebuffer);
  gl.bind_framebuffer(GL_FRAMEBUFFER, s.framebuffer);
  s.colour = colour_texture(s.texture_w, s.texture_h);
  gl.attach_texture(GL_FRAMEBUFFER, GL_COLOR_ATTACHMENT0, GL_TEXTURE_2D, s.colour, 0);
  s.depth_stencil = renderbuffer(gl, GL_DEPTH24_STENCIL8, s.texture_w, s.texture_h);
  gl.attach_renderbuffer(GL_FRAMEBUFFER, GL_DEPTH_ATTACHMENT, GL_RENDERBUFFER, s.depth_stencil);
  gl.attach_renderbuffer(GL_FRAMEBUFFER, GL_STENCIL_ATTACHMENT, GL_RENDERBUFFER, s.depth_stencil);
  if (gl.check_status(GL_FRAMEBUFFER) == GL_FRAMEBUFFER_COMPLETE) return true;
  gl.attach_renderbuffer(GL_FRAMEBUFFER, GL_STENCIL_ATTACHMENT, GL_RENDERBUFFER, 0);
  gl.attach_renderbuffer(GL_FRAMEBUFFER, GL_DEPTH_ATTACHMENT, GL_RENDERBUFFER, 0);
  gl.delete_renderbuffers(1, &s.depth_stencil);
  s.depth_stencil = renderbuffer(gl, GL_DEPTH_COMPONENT24, s.texture_w, s.texture_h);
  gl.attach_renderbuffer(GL_FRAMEBUFFER, GL_DEPTH_ATTACHMENT, GL_RENDERBUFFER, s.depth_stencil);
  return gl.check_status(GL_FRAMEBUFFER) == GL_FRAMEBUFFER_COMPLETE;
}

// Clears and blits reach the whole framebuffer, whatever the program's
// clear colour, colour mask and scissor; its own state comes back after.
void clear_black() {
  glPushAttrib(GL_COLOR_BUFFER_BIT | GL_SCISSOR_BIT);
  glDisable(GL_SCISSOR_TEST);
  glColorMask(GL_TRUE, GL_TRUE, GL_TRUE, GL_TRUE);
  glClearColor(0.0f, 0.0f, 0.0f, 1.0f);
  glClear(GL_COLOR_BUFFER_BIT);
  glPopAttrib();
}

bool drawn_through(WindowHandle window) { return window && g_screen.window == window; }

// Rounds toward minus infinity, so that points left of or above the picture
// map outside it rather than onto its first row or column.
int64_t floor_div(int64_t a, int64_t b) {
  const int64_t q = a / b;
  return (a % b != 0 && ((a < 0) != (b < 0))) ? q - 1 : q;
}

int clamp_int(int64_t v) {
  return v < INT32_MIN ? INT32_MIN : v > INT32_MAX ? INT32_MAX : static_cast<int>(v);
}

}  // namespace

PlatRect plat_scaled_picture_rect(int window_w, int window_h, int picture_w, int picture_h) {
  if (window_w <= 0 || window_h <= 0 || picture_w <= 0 || picture_h <= 0)
    return PlatRect{0, 0, window_w > 0 ? window_w : 0, window_h > 0 ? window_h : 0};
  const int64_t ww = window_w, wh = window_h, pw = picture_w, ph = picture_h;
  int64_t w = ww, h = wh;
  if (ww * ph <= wh * pw) h = ww * ph / pw;  // as wide as the window, bars above and below
  else w = wh * pw / ph;                     // as high as the window, bars left and right
  if (w < 1) w = 1;
  if (h < 1) h = 1;
  return PlatRect{static_cast<int>((ww - w) / 2), static_cast<int>((wh - h) / 2),
                  static_cast<int>(w), static_cast<int>(h)};
}

void plat_scaled_area_to_picture(int window_w, int window_h, int picture_w, int picture_h,
                                 int* x, int* y) {
  const PlatRect r = plat_scaled_picture_rect(window_w, window_h, picture_w, picture_h);
  if (r.w <= 0 || r.h <= 0 || picture_w <= 0 || picture_h <= 0) return;
  *x = clamp_int(floor_div((int64_t{*x} - r.x) * picture_w, r.w));
  *y = clamp_int(floor_div((int64_t{*y} - r.y) * picture_h, r.h));
}

void plat_scaled_picture_to_area(int window_w, int window_h, int picture_w, int picture_h,
                                 int* x, int* y) {
  const PlatRect r = plat_scaled_picture_rect(window_w, window_h, picture_w, picture_h);
  if (r.w <= 0 || r.h <= 0 || picture_w <= 0 || picture_h <= 0) return;
  // The window pixel nearest the picture pixel's middle, which maps back to
  // it wherever the picture is not shrunk.
  auto middle = [](int64_t p, int64_t area, int64_t picture) {
    return -floor_div(-((2 * p + 1) * area - picture), 2 * picture);
  };
  *x = clamp_int(r.x + middle(*x, r.w, picture_w));
  *y = clamp_int(r.y + middle(*y, r.h, picture_h));
}

bool plat_scaled_begin(WindowHandle window, int width, int height) {
  if (!window || width <= 0 || height <= 0) return false;
  GlContext context = SDL_GL_GetCurrentContext();
  if (!context) return false;
  if (drawn_through(window) && g_screen.width == width && g_screen.height == height) return true;
  plat_scaled_end(window);
  ScaledScreen s;
  if (!load_calls(s.gl)) return false;
  s.window = window;
  s.context = context;
  s.width = width;
  s.height = height;
  const bool npot = npot_textures();
  s.texture_w = npot ? width : power_of_two_from(width);
  s.texture_h = npot ? height : power_of_two_from(height);
  GLint max_size = 0;
  glGetIntegerv(GL_MAX_TEXTURE_SIZE, &max_size);
  if (s.texture_w > max_size || s.texture_h > max_size) return false;
  GLint sample_buffers = 0;
  glGetIntegerv(GL_SAMPLE_BUFFERS, &sample_buffers);
  s.window_multisampled = sample_buffers > 0;
  if (s.window_multisampled) s.quad = plat_texture_quad_calls();
  qvl_gl_drain_errors();
  if (!make_picture(s)) {
    delete_names(s);
    qvl_gl_drain_errors();
    return false;
  }
  clear_black();  // the first frame shows black, not what the memory held
  qvl_gl_drain_errors();
  g_screen = s;
  return true;
}

void plat_scaled_end(WindowHandle window) {
  if (!drawn_through(window)) return;
  if (SDL_GL_GetCurrentContext() == g_screen.context) delete_names(g_screen);
  g_screen = ScaledScreen{};
}

void plat_scaled_forget_context(GlContext context) {
  if (context && g_screen.context == context) g_screen = ScaledScreen{};
}

bool plat_scaled_active(WindowHandle window, int* width, int* height) {
  if (!drawn_through(window)) return false;
  if (width) *width = g_screen.width;
  if (height) *height = g_screen.height;
  return true;
}

unsigned plat_scaled_framebuffer() { return g_screen.framebuffer; }

void plat_scaled_present(WindowHandle window) {
  if (!drawn_through(window) || SDL_GL_GetCurrentContext() != g_screen.context) return;
  const ScaledScreen& s = g_screen;
  int dw = 0, dh = 0;
  SDL_GL_GetDrawableSize(window, &dw, &dh);
  const PlatRect r = plat_scaled_picture_rect(dw, dh, s.width, s.height);
  // GL rows run bottom-up: the rectangle's top row is dh - r.y.
  const PlatRect gl_rect{r.x, dh - r.y - r.h, r.w, r.h};
  s.gl.bind_framebuffer(GL_FRAMEBUFFER, 0);
  clear_black();  // the bars
  if (s.window_multisampled) {
    // A blit cannot scale into a multisampled window; a drawn quad can.
    plat_texture_quad_draw(s.quad, s.colour, float(s.width) / float(s.texture_w),
                           float(s.height) / float(s.texture_h), gl_rect);
  } else {
    s.gl.bind_framebuffer(GL_READ_FRAMEBUFFER, s.framebuffer);
    glPushAttrib(GL_SCISSOR_BIT);
    glDisable(GL_SCISSOR_TEST);
    s.gl.blit_framebuffer(0, 0, s.width, s.height, gl_rect.x, gl_rect.y, gl_rect.x + gl_rect.w,
                          gl_rect.y + gl_rect.h, GL_COLOR_BUFFER_BIT, GL_LINEAR);
    glPopAttrib();
    s.gl.bind_framebuffer(GL_READ_FRAMEBUFFER, 0);
  }
}

void plat_scaled_rebind() {
  if (g_screen.framebuffer && SDL_GL_GetCurrentContext() == g_screen.context)
    g_screen.gl.bind_framebuffer(GL_FRAMEBUFFER, g_screen.framebuffer);
}

void plat_scaled_to_picture(WindowHandle window, int* x, int* y) {
  if (!drawn_through(window)) return;
  int w = 0, h = 0;
  SDL_GetWindowSize(window, &w, &h);
  plat_scaled_area_to_picture(w, h, g_screen.width, g_screen.height, x, y);
}

void plat_scaled_to_window(WindowHandle window, int* x, int* y) {
  if (!drawn_through(window)) return;
  int w = 0, h = 0;
  SDL_GetWindowSize(window, &w, &h);
  plat_scaled_picture_to_area(w, h, g_screen.width, g_screen.height, x, y);
}

void plat_scaled_fraction_to_picture(WindowHandle window, float fx, float fy, int client_w,
                                     int client_h, int* x, int* y) {
  if (!drawn_through(window)) {
    *x = static_cast<int>(fx * static_cast<float>(client_w));
    *y = static_cast<int>(fy * static_cast<float>(client_h));
    return;
  }
  int w = 0, h = 0;
  SDL_GetWindowSize(window, &w, &h);
  *x = static_cast<int>(fx * static_cast<float>(w));
  *y = static_cast<int>(fy * static_cast<float>(h));
  plat_scaled_area_to_picture(w, h, g_screen.width, g_screen.height, x, y);
}
