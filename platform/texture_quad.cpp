#include "platform/texture_quad.h"

#include <SDL2/SDL.h>
#include <SDL2/SDL_opengl.h>

#include "platform/gl_entry_points.h"

namespace {

// Enables the program may have set that would change or hide the quad.
// Names a GL does not know give INVALID_ENUM, which is drained after.
constexpr GLenum kStateOff[] = {
    GL_DEPTH_TEST, GL_STENCIL_TEST, GL_BLEND, GL_ALPHA_TEST, GL_LIGHTING, GL_FOG,
    GL_CULL_FACE, GL_SCISSOR_TEST, GL_COLOR_LOGIC_OP, GL_POLYGON_STIPPLE, GL_POLYGON_OFFSET_FILL,
    GL_COLOR_MATERIAL, GL_CLIP_PLANE0, GL_CLIP_PLANE1, GL_CLIP_PLANE2, GL_CLIP_PLANE3,
    GL_CLIP_PLANE4, GL_CLIP_PLANE5, GL_SAMPLE_ALPHA_TO_COVERAGE, GL_SAMPLE_COVERAGE,
    0x8458 /* GL_COLOR_SUM */, 0x8DB9 /* GL_FRAMEBUFFER_SRGB */,
    0x8620 /* GL_VERTEX_PROGRAM_ARB */, 0x8804 /* GL_FRAGMENT_PROGRAM_ARB */,
    0x8920 /* GL_FRAGMENT_SHADER_ATI */};

// Texture targets and coordinate generation, off on every unit.
constexpr GLenum kTexturingOff[] = {GL_TEXTURE_1D, GL_TEXTURE_2D, 0x806F /* GL_TEXTURE_3D */,
                                    0x8513 /* GL_TEXTURE_CUBE_MAP */,
                                    0x84F5 /* GL_TEXTURE_RECTANGLE */,
                                    GL_TEXTURE_GEN_S, GL_TEXTURE_GEN_T, GL_TEXTURE_GEN_R,
                                    GL_TEXTURE_GEN_Q};

// The shader program in use, set aside for the quad and put back after.
class ProgramAside {
 public:
  explicit ProgramAside(const TextureQuadCalls& gl) {
    if ((use_ = gl.use_program)) {
      GLint current = 0;
      glGetIntegerv(0x8B8D /* GL_CURRENT_PROGRAM */, &current);
      program_ = static_cast<GLuint>(current);
    } else if ((use_ = gl.use_program_object)) {
      if (gl.get_handle) program_ = gl.get_handle(0x8B40 /* GL_PROGRAM_OBJECT_ARB */);
    }
    if (use_ && program_) use_(0);
  }
  ~ProgramAside() {
    if (use_ && program_) use_(program_);
  }

 private:
  void (*use_)(unsigned) = nullptr;
  GLuint program_ = 0;
};

// A matrix, kept by value rather than on its stack, whose depth the
// program may have used up.
class MatrixAside {
 public:
  MatrixAside(GLenum mode, GLenum query) : mode_(mode) {
    glGetFloatv(query, m_);
    glMatrixMode(mode_);
    glLoadIdentity();
  }
  ~MatrixAside() {
    glMatrixMode(mode_);
    glLoadMatrixf(m_);
  }

 private:
  GLenum mode_;
  GLfloat m_[16];
};

void texturing_off_on_every_unit(void (*active)(unsigned)) {
  GLint units = 1;
  glGetIntegerv(0x84E2 /* GL_MAX_TEXTURE_UNITS */, &units);
  for (GLint u = units - 1; u >= 0; --u) {
    if (u > 0 && !active) continue;
    if (active) active(GL_TEXTURE0 + static_cast<GLenum>(u));
    for (GLenum e : kTexturingOff) glDisable(e);
  }
}

}  // namespace

TextureQuadCalls plat_texture_quad_calls() {
  using Active = void (*)(unsigned);
  using Use = void (*)(unsigned);
  TextureQuadCalls gl;
  gl.active_texture = qvl_gl_entry<Active>("glActiveTexture");
  if (!gl.active_texture) gl.active_texture = qvl_gl_entry<Active>("glActiveTextureARB");
  gl.use_program = qvl_gl_entry<Use>("glUseProgram");
  if (!gl.use_program) {
    gl.use_program_object = qvl_gl_entry<Use>("glUseProgramObjectARB");
    gl.get_handle = qvl_gl_entry<unsigned (*)(unsigned)>("glGetHandleARB");
  }
  return gl;
}

void plat_texture_quad_draw(const TextureQuadCalls& gl, unsigned texture, float u, float v,
                            const PlatRect& rect) {
  const auto active = gl.active_texture;
  GLint active_unit = GL_TEXTURE0;
  if (active) glGetIntegerv(GL_ACTIVE_TEXTURE, &active_unit);
  ProgramAside program(gl);
  // Enables, colour and texture state, viewport and the rest come back
  // with the pop; the texture bindings of every unit among them.
  glPushAttrib(GL_ALL_ATTRIB_BITS);
  texturing_off_on_every_unit(active);  // leaves unit 0 active
  glMatrixMode(GL_MODELVIEW);
  {
    MatrixAside texture_matrix(GL_TEXTURE, GL_TEXTURE_MATRIX);
    MatrixAside projection(GL_PROJECTION, GL_PROJECTION_MATRIX);
    MatrixAside modelview(GL_MODELVIEW, GL_MODELVIEW_MATRIX);
    for (GLenum e : kStateOff) glDisable(e);
    glPolygonMode(GL_FRONT_AND_BACK, GL_FILL);
    glColorMask(GL_TRUE, GL_TRUE, GL_TRUE, GL_TRUE);
    glDrawBuffer(GL_BACK);
    glViewport(rect.x, rect.y, rect.w, rect.h);
    glEnable(GL_TEXTURE_2D);
    glBindTexture(GL_TEXTURE_2D, texture);
    glTexEnvi(GL_TEXTURE_ENV, GL_TEXTURE_ENV_MODE, GL_REPLACE);
    glColor4f(1.0f, 1.0f, 1.0f, 1.0f);
    glBegin(GL_QUADS);
    glTexCoord2f(0.0f, 0.0f);
    glVertex2f(-1.0f, -1.0f);
    glTexCoord2f(u, 0.0f);
    glVertex2f(1.0f, -1.0f);
    glTexCoord2f(u, v);
    glVertex2f(1.0f, 1.0f);
    glTexCoord2f(0.0f, v);
    glVertex2f(-1.0f, 1.0f);
    glEnd();
  }
  glPopAttrib();
  if (active) active(static_cast<GLenum>(active_unit));
  qvl_gl_drain_errors();
}
