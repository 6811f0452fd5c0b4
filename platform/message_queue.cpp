/*
 * Emulates a Windows-style message queue on top of SDL. collect drains SDL's event queue, picks a
 * target window for each event with target_of, and turns the event through plat_translate_event
 * into key, character, mouse, wheel, touch, focus and close messages appended to g_queue. Posted
 * messages join the same deque. Peek and wait both run collect first, and g_unseen records that
 * messages arrived since the last look, so a wait returns at once for them. Dispatch and send call
 * the one window procedure set by plat_set_window_proc. Touch contacts are given small pointer ids
 * in g_touch, and their last data stays readable through plat_pointer_touch_info.
 */
#include "platform/message_queue.h"

#include <SDL2/SDL.h>

#include <deque>

#include "platform/codepage.h"
#include "platform/focus_blinks.h"
#include "platform/keyboard.h"
#include "platform/scaled_screen.h"
#include "platform/video.h"

namespace {

// Kept in arrival order. A peek filtered by window may take a message from the middle.
std::deque<PlatMsg> g_queue;
// Messages that arrived after the last peek or wait looked at the queue.
bool g_unseen = false;
// The only window procedure. Dispatch and send return 0 while it is unset.
PlatWindowProc g_proc = nullptr;
// Target for events that carry no window id, or whose window SDL no longer knows.
WindowHandle g_main_window = nullptr;

// Touch contacts get small pointer ids (1..kMaxTouch) because the runtime
// treats id 0 as "no pointer" and keeps only the low word of wParam.
constexpr int kMaxTouch = 16;
// A slot's info.pointer_id is its index plus one, set when a down claims the slot.
struct TouchSlot {
  bool used;
  SDL_FingerID finger;
  PlatTouchInfo info;
};
TouchSlot g_touch[kMaxTouch];

// An existing slot for the finger is returned first; only a down may claim a new one. With all
// slots busy a new contact gets -1, and its later motion and up events find no slot and are
// dropped too.
int touch_slot_for(SDL_FingerID finger, bool create) {
  for (int i = 0; i < kMaxTouch; ++i)
    if (g_touch[i].used && g_touch[i].finger == finger) return i;
  if (!create) return -1;
  for (int i = 0; i < kMaxTouch; ++i)
    if (!g_touch[i].used) {
      // Slot i gets pointer id i + 1, so slot 0 gives id 1. The position and flags start at zero.
      g_touch[i] = TouchSlot{true, finger, PlatTouchInfo{static_cast<uint32_t>(i + 1), 0, 0, 0}};
      return i;
    }
  return -1;
}

PlatMsg make(WindowHandle w, uint32_t m, uintptr_t wp, intptr_t lp) { return PlatMsg{w, m, wp, lp}; }

// Mouse messages: programs that watch the messages see them, and a wait
// for a message ends when the user clicks or moves the mouse. Positions are
// in the picture the program draws, also in full screen.

intptr_t mouse_lparam(WindowHandle target, int x, int y) {
  // Window pixels become picture pixels, which matters when the picture is scaled in full screen.
  plat_scaled_to_picture(target, &x, &y);
  return plat_make_lparam(x, y);
}

// MK_LBUTTON, MK_RBUTTON, MK_MBUTTON of the buttons held.
uintptr_t mouse_wparam(uint32_t sdl_state) {
  // Example: left and middle held give 0x01 | 0x10 = 0x11.
  uintptr_t w = 0;
  if (sdl_state & SDL_BUTTON_LMASK) w |= 0x01;
  if (sdl_state & SDL_BUTTON_RMASK) w |= 0x02;
  if (sdl_state & SDL_BUTTON_MMASK) w |= 0x10;
  return w;
}

// Buttons other than these three give 0, and the caller then sends no message.
uint32_t button_message(uint8_t button, bool down) {
  switch (button) {
    case SDL_BUTTON_LEFT: return down ? WM_LBUTTONDOWN : WM_LBUTTONUP;
    case SDL_BUTTON_RIGHT: return down ? WM_RBUTTONDOWN : WM_RBUTTONUP;
    case SDL_BUTTON_MIDDLE: return down ? WM_MBUTTONDOWN : WM_MBUTTONUP;
    default: return 0;
  }
}

void translate_touch(const SDL_TouchFingerEvent& f, uint32_t type, WindowHandle target,
                     const PlatRect& client, std::vector<PlatMsg>& out) {
  // Only a down may claim a slot; motion or up for an unknown finger returns -1 here.
  int slot = touch_slot_for(f.fingerId, type == SDL_FINGERDOWN);
  if (slot < 0) return;
  uint32_t message = WM_POINTERUPDATE;
  uint32_t flags = POINTER_MESSAGE_FLAG_INCONTACT | POINTER_MESSAGE_FLAG_FIRSTBUTTON;
  if (type == SDL_FINGERDOWN) {
    message = WM_POINTERDOWN;
    flags |= POINTER_MESSAGE_FLAG_NEW;
  } else if (type == SDL_FINGERUP) {
    message = WM_POINTERUP;
    // An up carries no flags, neither contact nor button.
    flags = 0;
  }
  TouchSlot& t = g_touch[slot];
  int x = 0, y = 0;
  // SDL reports the finger as a fraction of the window. It is converted to picture pixels and then
  // offset by the client origin to give a screen position, which is what lParam holds.
  plat_scaled_fraction_to_picture(target, f.x, f.y, client.w, client.h, &x, &y);
  t.info.screen_x = client.x + x;
  t.info.screen_y = client.y + y;
  t.info.flags = flags;
  // wParam holds the flags in the high word and the pointer id in the low word.
  uintptr_t wp = (static_cast<uintptr_t>(flags) << 16) | t.info.pointer_id;
  out.push_back(make(target, message, wp, plat_make_lparam(t.info.screen_x, t.info.screen_y)));
  // The id stays readable for the up message's handler; a later down reuses it.
  if (type == SDL_FINGERUP) t.used = false;
}

// WM_KEYDOWN/WM_KEYUP (WM_SYS* while Alt is held): virtual key in wParam;
// in lParam the repeat count 1, the scan code, the previous-state and the
// transition bits.
PlatMsg key_message(const SDL_KeyboardEvent& k, WindowHandle target, bool down) {
  // Alt held, or the key itself being an Alt key, selects the WM_SYS* messages.
  bool alt = (k.keysym.mod & KMOD_ALT) || k.keysym.sym == SDLK_LALT || k.keysym.sym == SDLK_RALT;
  uint32_t message = down ? (alt ? WM_SYSKEYDOWN : WM_KEYDOWN) : (alt ? WM_SYSKEYUP : WM_KEYUP);
  // Repeat count 1 in the low word, and the DirectInput code masked to 8 bits in bits 16..23.
  // Escape (0x01) gives 0x00010001.
  uint32_t l = 1u | (static_cast<uint32_t>(plat_dik_from_sdl_scancode(k.keysym.scancode) & 0xFF) << 16);
  // Bit 30, the previous state, is set on a release and on an auto-repeat.
  if (!down || k.repeat) l |= 1u << 30;
  // Bit 31, the transition, is set only on a release. Releasing Escape gives 0xC0010001.
  if (!down) l |= 1u << 31;
  return make(target, message, static_cast<uintptr_t>(plat_vk_from_sdl_keycode(k.keysym.sym)),
              static_cast<intptr_t>(l));
}

WindowHandle target_of(const SDL_Event& ev) {
  uint32_t id = 0;
  switch (ev.type) {
    case SDL_WINDOWEVENT: id = ev.window.windowID; break;
    case SDL_KEYDOWN:
    case SDL_KEYUP: id = ev.key.windowID; break;
    case SDL_MOUSEMOTION: id = ev.motion.windowID; break;
    case SDL_MOUSEBUTTONDOWN:
    case SDL_MOUSEBUTTONUP: id = ev.button.windowID; break;
    case SDL_TEXTINPUT: id = ev.text.windowID; break;
    case SDL_MOUSEWHEEL: id = ev.wheel.windowID; break;
    case SDL_FINGERDOWN:
    case SDL_FINGERUP:
    case SDL_FINGERMOTION: id = ev.tfinger.windowID; break;
    default: break;
  }
  // Id 0 means the event names no window. An id SDL cannot resolve, such as a destroyed window's,
  // also falls back to the main window.
  SDL_Window* w = id ? SDL_GetWindowFromID(id) : nullptr;
  return w ? w : g_main_window;
}

// Moves every pending SDL event into the queue; true when any message came.
bool collect() {
  // The pump brings SDL's queue and the key watch up to date. The settle applies releases that
  // earlier key reads had deferred.
  plat_pump_events();
  plat_input_settle();
  SDL_Event evs[64];
  // Kept between calls: the pumps run this many times a frame.
  static std::vector<PlatMsg> msgs;
  // The buffer is reused between calls, so it must be cleared each time.
  msgs.clear();
  int n;
  // Takes events in batches of 64 until SDL_PeepEvents returns 0, or a negative value on error.
  while ((n = SDL_PeepEvents(evs, 64, SDL_GETEVENT, SDL_FIRSTEVENT, SDL_LASTEVENT)) > 0) {
    for (int i = 0; i < n; ++i) {
      WindowHandle t = target_of(evs[i]);
      plat_translate_event(evs[i], t, plat_window_rect(t), msgs);
    }
  }
  for (const PlatMsg& m : msgs) g_queue.push_back(m);
  // Set only when something arrived, so a wait that follows returns for these messages even if a
  // peek did not take them.
  if (!msgs.empty()) g_unseen = true;
  return !msgs.empty();
}

}  // namespace

void plat_translate_event(const SDL_Event& ev, WindowHandle target, const PlatRect& client,
                          std::vector<PlatMsg>& out) {
  // One SDL event becomes zero or more messages. Event types not listed here produce none.
  switch (ev.type) {
    case SDL_QUIT:
      out.push_back(make(target, WM_CLOSE, 0, 0));
      break;
    case SDL_WINDOWEVENT:
      if (ev.window.event == SDL_WINDOWEVENT_FOCUS_GAINED)
        out.push_back(make(target, WM_ACTIVATE, WA_ACTIVE, 0));
      else if (ev.window.event == SDL_WINDOWEVENT_FOCUS_LOST)
        out.push_back(make(target, WM_ACTIVATE, WA_INACTIVE, 0));
      else if (ev.window.event == SDL_WINDOWEVENT_CLOSE)
        out.push_back(make(target, WM_CLOSE, 0, 0));
      break;
    case SDL_KEYUP:
      out.push_back(key_message(ev.key, target, false));
      break;
    case SDL_MOUSEMOTION:
      out.push_back(make(target, WM_MOUSEMOVE, mouse_wparam(ev.motion.state),
                         mouse_lparam(target, ev.motion.x, ev.motion.y)));
      break;
    case SDL_MOUSEBUTTONDOWN:
    case SDL_MOUSEBUTTONUP: {
      // The message is chosen by the button's identity and the direction of the event.
      uint32_t m = button_message(ev.button.button, ev.type == SDL_MOUSEBUTTONDOWN);
      if (m) {
        // wParam comes from SDL's current button state rather than from the event.
        out.push_back(make(target, m, mouse_wparam(SDL_GetMouseState(nullptr, nullptr)),
                           mouse_lparam(target, ev.button.x, ev.button.y)));
      }
      break;
    }
    case SDL_KEYDOWN: {
      out.push_back(key_message(ev.key, target, true));
      // These keys type a control character; text input never reports them.
      int c = 0;
      switch (ev.key.keysym.sym) {
        case SDLK_RETURN:
        case SDLK_KP_ENTER: c = CHAR_ENTER; break;
        case SDLK_BACKSPACE: c = CHAR_BACKSPACE; break;
        case SDLK_TAB: c = CHAR_TAB; break;
        case SDLK_ESCAPE: c = CHAR_ESCAPE; break;
        default: break;
      }
      // lParam 1 is a repeat count of one.
      if (c) out.push_back(make(target, WM_CHAR, static_cast<uintptr_t>(c), 1));
      break;
    }
    case SDL_TEXTINPUT:
      // The text is converted to code-page bytes, and each byte becomes its own WM_CHAR.
      for (char b : plat_utf8_to_cp1252(ev.text.text))
        out.push_back(make(target, WM_CHAR, static_cast<unsigned char>(b), 1));
      break;
    case SDL_MOUSEWHEEL: {
      int notches = ev.wheel.y;
      // A flipped wheel is negated, so a positive count always means away from the user.
      if (ev.wheel.direction == SDL_MOUSEWHEEL_FLIPPED) notches = -notches;
      if (notches == 0) break;
      // Example: 2 notches give 240; -1 notch gives -120.
      int delta = notches * 120;  // WHEEL_DELTA per notch, positive away from the user
      // A screen position: the client area's corner plus the point in it.
      int mx = 0, my = 0;
      // The global position is in screen coordinates. Taking the client origin off makes it
      // window-relative for scaling, and adding it back makes it a screen position again.
      SDL_GetGlobalMouseState(&mx, &my);
      mx -= client.x;
      my -= client.y;
      plat_scaled_to_picture(target, &mx, &my);
      mx += client.x;
      my += client.y;
      // Going through uint16_t stores a negative delta as its 16-bit two's complement, so -120
      // sits as 0xFF88 in the high word without sign bits above it.
      uintptr_t wp = static_cast<uintptr_t>(static_cast<uint16_t>(delta)) << 16;
      out.push_back(make(target, WM_MOUSEWHEEL, wp, plat_make_lparam(mx, my)));
      break;
    }
    case SDL_FINGERDOWN:
    case SDL_FINGERUP:
    case SDL_FINGERMOTION:
      translate_touch(ev.tfinger, ev.type, target, client, out);
      break;
    default:
      break;
  }
}

void plat_set_window_proc(PlatWindowProc proc) { g_proc = proc; }
void plat_set_main_window(WindowHandle window) { g_main_window = window; }

// A null window matches every message. Returning right after erase keeps the invalidated iterator
// from being used again.
bool plat_peek_message(PlatMsg* out, WindowHandle window, bool remove) {
  collect();
  // The caller has now looked at the queue, so a following wait blocks unless new messages arrive.
  g_unseen = false;
  for (auto it = g_queue.begin(); it != g_queue.end(); ++it) {
    if (window && it->window != window) continue;
    if (out) *out = *it;
    if (remove) g_queue.erase(it);
    return true;
  }
  return false;
}

void plat_wait_message() {
  // Returns without blocking when collect brought messages, or when messages were posted or
  // collected since the last peek.
  if (collect() || g_unseen) {
    g_unseen = false;
    return;
  }
  for (;;) {
    SDL_Event ev;
    plat_pump_events();
    // On timeout the loop pumps and waits again. The wait length comes from plat_focus_wait_ms,
    // with 100 ms as the base.
    if (!SDL_WaitEventTimeout(&ev, plat_focus_wait_ms(100))) continue;
    std::vector<PlatMsg> msgs;
    WindowHandle t = target_of(ev);
    plat_translate_event(ev, t, plat_window_rect(t), msgs);
    for (const PlatMsg& m : msgs) g_queue.push_back(m);
    // Events that translate to no message, such as mouse buttons beyond the third, keep the wait
    // going.
    if (!msgs.empty()) return;
  }
}

void plat_post_message(WindowHandle window, uint32_t message, uintptr_t wParam, intptr_t lParam) {
  g_queue.push_back(make(window, message, wParam, lParam));
  // Marks the queue so a following plat_wait_message returns instead of blocking.
  g_unseen = true;
}

void plat_post_quit_message(int code) {
  // With a null window, plat_dispatch_message does nothing for this message, and a peek filtered
  // by window skips it.
  plat_post_message(nullptr, WM_QUIT, static_cast<uintptr_t>(code), 0);
}

intptr_t plat_dispatch_message(const PlatMsg& msg) {
  // Messages without a window, such as WM_QUIT, are not handed to the window procedure and give 0.
  if (!g_proc || !msg.window) return 0;
  return g_proc(msg.window, msg.message, msg.wParam, msg.lParam);
}

intptr_t plat_send_message(WindowHandle window, uint32_t message, uintptr_t wParam,
                           intptr_t lParam) {
  // Goes straight to the window procedure, ahead of everything queued.
  return g_proc ? g_proc(window, message, wParam, lParam) : 0;
}

intptr_t plat_def_window_proc(WindowHandle window, uint32_t message, uintptr_t wParam,
                              intptr_t) {
  // The low four bits of a system command are masked off before the comparison. Every other
  // message gets no default handling and gives 0.
  if (message == WM_SYSCOMMAND && (wParam & 0xFFF0) == SC_CLOSE)
    return plat_send_message(window, WM_CLOSE, 0, 0);
  return 0;
}

void plat_discard_messages(WindowHandle window) {
  // erase returns the following element, so the loop continues from there.
  for (auto it = g_queue.begin(); it != g_queue.end();)
    it = (it->window == window) ? g_queue.erase(it) : it + 1;
}

int plat_queued_message_count() { return static_cast<int>(g_queue.size()); }

bool plat_pointer_touch_info(uint32_t pointer_id, PlatTouchInfo* out) {
  // Ids 1..kMaxTouch map to slots 0..kMaxTouch-1.
  if (pointer_id == 0 || pointer_id > kMaxTouch) return false;
  const TouchSlot& t = g_touch[pointer_id - 1];
  if (out) *out = t.info;
  // The info stays after an up frees the slot, so this is true for any slot that has been claimed
  // at least once.
  return t.info.pointer_id == pointer_id;
}
