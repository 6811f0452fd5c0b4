/*
 * Offscreen drawing into sprite textures. A RenderTarget wraps a framebuffer object whose colour
 * attachment is a sprite's texture, with an optional depth renderbuffer, and OpenGLRainbows keeps
 * a table of them, each tied to one sprite slot. begin saves the binding it replaces in
 * saved_binding (-1 when not begun) and end puts it back, so the two must pair; release ends and
 * deletes the GL objects. create_render_target makes the texture and attaches it,
 * use_render_target makes a target current through current_target, and end_render_target leaves
 * it. When begin fails, use and end emulate the target by drawing in the window's top-left corner
 * and grabbing the result into the sprite.
 */
#include "gfx2d/render_target.h"

#include <cstdlib>

#include "core/logs.h"
#include "gfx2d/fbo_ext.h"
#include "gfx2d/gfx_log.h"
#include "gfx2d/opengl_rainbows.h"
#include "gfx2d/pixel_image.h"
#include "gfx2d/sprite_batch.h"
#include "gfx2d/sprite_table.h"
#include "gfx2d/texture_state.h"
#include "gfx2d/texture_upload.h"
#include "gfx2d/viewport.h"

// Orientation in force when an emulated target began; end_render_target restores it once the saved
// window area has been drawn back unturned.
int32_t qvl_fbo_saved_orientation = 0;

namespace {

// True only when every extension entry point that attach_texture calls has been loaded.
bool entry_points_present() {
  return glGenFramebuffersEXT_ && glBindFramebufferEXT_ && glDeleteFramebuffersEXT_ &&
         glFramebufferTexture2DEXT_ && glCheckFramebufferStatusEXT_ && glGenRenderbuffersEXT_ &&
         glBindRenderbufferEXT_ && glRenderbufferStorageEXT_ && glDeleteRenderbuffersEXT_ &&
         glFramebufferRenderbufferEXT_;
}

}  // namespace

bool RenderTarget::begin() {
  if (!qvl_fbo_available) return false;
  // A second begin would overwrite the saved binding and lose the one that end must return to.
  if (saved_binding != -1) {
    qvl_log_error_file("Trying to rebind the same FBO again. Need to end first\n");
    return false;
  }
  // Sprites still waiting in the batch belong to the framebuffer bound now, so they are drawn
  // before the switch; end does the same at 368.
  qvl_gfx_flush_sprites();
  GLint binding = 0;
  glGetIntegerv(GL_FRAMEBUFFER_BINDING_EXT, &binding);
  saved_binding = binding;
  glBindFramebufferEXT_(GL_FRAMEBUFFER_EXT, framebuffer);
  return true;
}

bool RenderTarget::end() {
  if (!qvl_fbo_available || saved_binding == -1 || !glBindFramebufferEXT_) return false;
  qvl_gfx_flush_sprites();
  glBindFramebufferEXT_(GL_FRAMEBUFFER_EXT, static_cast<GLuint>(saved_binding));
  saved_binding = -1;
  return true;
}

void RenderTarget::release() {
  end();
  if (framebuffer && glDeleteFramebuffersEXT_) glDeleteFramebuffersEXT_(1, &framebuffer);
  if (depth_buffer && glDeleteRenderbuffersEXT_) glDeleteRenderbuffersEXT_(1, &depth_buffer);
  set_released();
}

bool RenderTarget::attach_texture(int w, int h, uint32_t texture, bool depth) {
  // Any earlier framebuffer and depth buffer of this target are dropped first, so the target holds
  // at most one of each.
  release();
  if (w <= 0 || h <= 0) {
    qvl_gfx_log("can't create FBO for neg dims %dx%d\n", w, h);
    return false;
  }
  if (!entry_points_present()) return false;
  glGenFramebuffersEXT_(1, &framebuffer);
  if (framebuffer == 0) {
    qvl_log_error_file("glGenFramebuffersExt failed\n");
    return false;
  }
  // Bound so that the attachment calls below act on this framebuffer; the end after the status
  // check restores the caller's binding.
  begin();
  qvl_gfx_tex_bind(texture);
  glFramebufferTexture2DEXT_(GL_FRAMEBUFFER_EXT, GL_COLOR_ATTACHMENT0_EXT, GL_TEXTURE_2D, texture,
                             0);
  if (depth) {
    glGenRenderbuffersEXT_(1, &depth_buffer);
    if (depth_buffer == 0) {
      qvl_log_error_file("glGenRenderbuffersExt failed\n");
      release();
      return false;
    }
    glBindRenderbufferEXT_(GL_RENDERBUFFER_EXT, depth_buffer);
    qvl_tex_clear_gl_errors();  // earlier errors are not the depth format's answer
    glRenderbufferStorageEXT_(GL_RENDERBUFFER_EXT, GL_DEPTH_COMPONENT32, w, h);
    // Only an unsupported format moves to a smaller depth: 32, then 24, then 16 bits. Other errors
    // go on to the completeness check.
    if (glGetError() == GL_INVALID_ENUM) {
      qvl_log_error_file("depth 32 failed, try 24\n");
      glRenderbufferStorageEXT_(GL_RENDERBUFFER_EXT, GL_DEPTH_COMPONENT24, w, h);
      if (glGetError() == GL_INVALID_ENUM)
        glRenderbufferStorageEXT_(GL_RENDERBUFFER_EXT, GL_DEPTH_COMPONENT16, w, h);
    }
    glFramebufferRenderbufferEXT_(GL_FRAMEBUFFER_EXT, GL_DEPTH_ATTACHMENT_EXT, GL_RENDERBUFFER_EXT,
                                  depth_buffer);
  }
  GLenum status = glCheckFramebufferStatusEXT_(GL_FRAMEBUFFER_EXT);
  if (status == 0) qvl_gfx_log("glCheckFramebufferStatusExt()=0: glError=%x\n", glGetError());
  end();
  if (status == GL_FRAMEBUFFER_COMPLETE_EXT) {
    width = w;
    height = h;
    return true;
  }
  qvl_gfx_log("glBindRenderbufferExt failed %x\n", status);
  release();
  // An incomplete framebuffer with depth is tried once more without it. The retry passes false, so
  // the recursion stops there.
  if (depth) {
    qvl_log_error_file("Trying without a depth buffer as a fallback...\n");
    return attach_texture(w, h, texture, false);
  }
  qvl_log_error_file("CAN'T CREATE FRAMEBUFFER (CREATESCREEN)\n");
  return false;
}

bool OpenGLRainbows::create_render_target(unsigned n, int id, int w, int h) {
  if (n >= kRenderTargets) return false;
  end_render_target();
  render_targets[n].release();
  if (id < 0 || id >= kSpriteCount) return false;
  free_sprite(id);
  if (w <= 0 || h <= 0) return false;
  // A size the program asks for: held to what the driver can hold, not to
  // the budget for pictures from files. The texture has the sprite table's
  // sides (powers of two, at least 16), and the record says so.
  if (!qvl_tex_fits_driver(w, h, qvl_tex_max_size())) return false;
  const int tw = qvl_tex_size_for(w), th = qvl_tex_size_for(h);

  // An image of no pixels uploads as transparent black: the texture is
  // cleared a band at a time, without a block of its size.
  PixelImage empty;
  empty.width = tw;
  empty.height = th;
  SpriteSlot& s = sprites[id];
  // The image has no pixels, so upload_level0 writes only cleared bands; the texture name lands in
  // the sprite slot.
  if (!qvl_tex_upload_rect(empty, 0, 0, 0, 0, &s.texture, nullptr, false, false)) {
    free_sprite(id);  // the driver could not make it
    return false;
  }
  s.set_sizes(tw, th, w, h);

  // The framebuffer covers the whole padded texture; use_render_target confines drawing to the
  // sprite's image size through the viewport.
  if (!render_targets[n].attach_texture(tw, th, s.texture, true)) return false;
  render_targets[n].sprite = id;
  end_render_target();
  return true;
}

void OpenGLRainbows::use_render_target(unsigned n) {
  if (current_target >= 0) end_render_target();
  // width is set only by a successful attach, so zero marks a slot with nothing attached.
  if (n >= kRenderTargets || render_targets[n].width == 0) return;
  RenderTarget& target = render_targets[n];
  int s = target.sprite;
  if (s < 0 || s >= kSpriteCount) return;
  current_target = static_cast<int32_t>(n);
  int w = sprites[s].img_width;
  int h = sprites[s].img_height;
  if (target.begin()) {
    set_viewport(0, 0, w, h, 1.0f);
    glViewport(0, 0, w, h);
  } else {
    // Emulation: draw unturned into the window's top-left corner, after
    // putting the target's picture there; the area it covers is kept aside
    // and comes back when the target ends.
    qvl_fbo_saved_orientation = orientation;
    // current_target stays -1 while the window corner is saved and the target's picture is drawn
    // there, and orientation 0 keeps those draws unturned.
    current_target = -1;
    orientation = 0;
    set_viewport(0, 0, w, h, 1.0f);
    // The saved area is kept whole: no colour of it may count as the key.
    uint32_t key = colour_key;
    // With a zero key, grab_sprite marks every pixel opaque when the frame buffer has no alpha.
    colour_key = 0;
    grab_sprite(kTargetScratchSprite, 0, 0, w, h);
    colour_key = key;
    // The corner is filled with the key colour before the target's picture is drawn over it.
    draw_rect(0, 0, w, h, colour_key);
    draw_sprite(s, 0, 0);
    current_target = static_cast<int32_t>(n);
  }
  // Drawing changes the picture: its collision mask is read again.
  std::free(alpha_masks[s]);
  alpha_masks[s] = nullptr;
}

void OpenGLRainbows::end_render_target() {
  if (current_target >= 0 && current_target < kRenderTargets) {
    RenderTarget& target = render_targets[current_target];
    if (qvl_fbo_available && target.saved_binding != -1) {
      target.end();
    } else if (target.sprite >= 0 && target.sprite < kSpriteCount) {
      const SpriteSlot& s = sprites[target.sprite];
      // Emulated target: what was drawn in the corner goes back into the target's sprite. The
      // corner is then cleared and the saved window area drawn back, all before the orientation
      // returns, so both draws stay unturned.
      grab_sprite(target.sprite, 0, 0, s.img_width, s.img_height);
      draw_rect(0, 0, s.tex_width, s.tex_height, 0);
      draw_sprite(kTargetScratchSprite, 0, 0);
      orientation = qvl_fbo_saved_orientation;
      free_sprite(kTargetScratchSprite);
    }
  }
  current_target = -1;
  set_viewport(0, 0, 0, 0, 1.0f);
}

int OpenGLRainbows::find_free_render_target() {
  // Searches from the last slot down, so the highest free index is returned; -1 when every slot is
  // taken.
  for (int n = kRenderTargets - 1; n >= 0; --n)
    if (render_targets[n].width == 0 || render_targets[n].sprite < 0) return n;
  return -1;
}

bool qvl_fbo_create_target(int n, int id, int w, int h) {
  if (!qvl_gfx_rainbows || !qvl_sprite_id_checked(id)) return false;
  return qvl_gfx_rainbows->create_render_target(static_cast<unsigned>(n), id, w, h);
}

void qvl_fbo_use_target(int n) {
  if (!qvl_gfx_rainbows) return;
  if (n < 0) {
    // qvl_gfx_target_slot records the slot asked for, -1 for the window, whether or not
    // use_render_target accepts n.
    qvl_gfx_target_slot = -1;
    qvl_gfx_rainbows->end_render_target();
  } else {
    qvl_gfx_target_slot = n;
    qvl_gfx_rainbows->use_render_target(static_cast<unsigned>(n));
  }
  qvl_gfx_set_viewport(0, 0, 0, 0);
}

int qvl_fbo_free_slot() {
  return qvl_gfx_rainbows ? qvl_gfx_rainbows->find_free_render_target() : -1;
}
