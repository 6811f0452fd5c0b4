/*
 * Holds each focus loss as SDL queues it and cancels it when a gain of the same window comes
 * first. The event filter feeds FocusBlinks as events are queued. After each look at the window
 * system, the main loop must call plat_focus_release_due, which pushes again the losses that have
 * fallen due. Its waits should be sized with plat_focus_wait_ms so that no loss stays held past
 * its time.
 */
#include "platform/focus_blinks.h"

#include <SDL2/SDL.h>

#include <algorithm>

#include "platform/keyboard.h"

// Always answers false, so the loss leaves the queue. A loss at now=1000 is due at 1250, and a
// second loss before then keeps that 1250.
bool FocusBlinks::on_loss(WindowHandle window, uint64_t now) {
  if (hidden(window)) return false;
  for (const Held& h : held_)
    if (h.window == window) return false;  // already held: the first one counts
  held_.push_back(Held{window, now + kFocusBlinkMs});
  return false;
}

// A gain that finds its window's held loss removes it and is dropped as well, so neither event
// reaches the program; any other gain is passed on.
bool FocusBlinks::on_gain(WindowHandle window) {
  for (auto it = held_.begin(); it != held_.end(); ++it) {
    if (it->window != window) continue;
    held_.erase(it);
    return false;
  }
  return true;
}

std::vector<WindowHandle> FocusBlinks::take_due(uint64_t looked_at) {
  std::vector<WindowHandle> due;
  for (auto it = held_.begin(); it != held_.end();) {
    // A loss is released at its bound exactly: a due of 1250 goes with a look that began at 1250.
    if (looked_at >= it->due) {
      due.push_back(it->window);
      it = held_.erase(it);
    } else {
      ++it;
    }
  }
  return due;
}

uint64_t FocusBlinks::next_due() const {
  // 0 stands for none held; no due can be 0, since each is a time plus kFocusBlinkMs.
  uint64_t next = 0;
  for (const Held& h : held_)
    if (next == 0 || h.due < next) next = h.due;
  return next;
}

void FocusBlinks::set_hidden(WindowHandle window, bool hide) {
  if (!hide) {
    hidden_.erase(std::remove(hidden_.begin(), hidden_.end(), window), hidden_.end());
    return;
  }
  // What focus the window had went with it.
  forget(window);
  hidden_.push_back(window);
}

void FocusBlinks::forget(WindowHandle window) {
  hidden_.erase(std::remove(hidden_.begin(), hidden_.end(), window), hidden_.end());
  held_.erase(std::remove_if(held_.begin(), held_.end(),
                             [&](const Held& h) { return h.window == window; }),
              held_.end());
}

bool FocusBlinks::hidden(WindowHandle window) const {
  return std::find(hidden_.begin(), hidden_.end(), window) != hidden_.end();
}

namespace {

FocusBlinks g_blinks;
// Set while the layer itself queues a loss that has fallen due.
bool g_releasing = false;

// SDL calls this as it queues each event, on the thread that queues it;
// window events come from the main thread's pumps.
int filter(void*, SDL_Event* ev) {
  // SDL runs this filter inside SDL_PushEvent, so without g_releasing the loss pushed by
  // plat_focus_release_due would be held once more, and again every time it fell due.
  if (ev->type != SDL_WINDOWEVENT || g_releasing) return 1;
  const uint8_t what = ev->window.event;
  if (what != SDL_WINDOWEVENT_FOCUS_LOST && what != SDL_WINDOWEVENT_FOCUS_GAINED) return 1;
  SDL_Window* window = SDL_GetWindowFromID(ev->window.windowID);
  if (!window) return 1;
  // Keys are read while the window has the focus, blink or not.
  plat_input_focus(window, what == SDL_WINDOWEVENT_FOCUS_GAINED);
  // 0 removes the event from SDL's queue and 1 keeps it.
  if (what == SDL_WINDOWEVENT_FOCUS_GAINED) return g_blinks.on_gain(window) ? 1 : 0;
  return g_blinks.on_loss(window, SDL_GetTicks64()) ? 1 : 0;
}

}  // namespace

void plat_focus_filter_install() { SDL_SetEventFilter(filter, nullptr); }

void plat_focus_release_due(uint64_t looked_at) {
  for (WindowHandle window : g_blinks.take_due(looked_at)) {
    SDL_Event ev{};
    ev.type = SDL_WINDOWEVENT;
    ev.window.event = SDL_WINDOWEVENT_FOCUS_LOST;
    ev.window.windowID = SDL_GetWindowID(window);
    g_releasing = true;
    SDL_PushEvent(&ev);
    g_releasing = false;
  }
}

int plat_focus_wait_ms(int longest) {
  const uint64_t due = g_blinks.next_due();
  if (due == 0) return longest;
  const uint64_t now = SDL_GetTicks64();
  if (due <= now) return 0;
  return static_cast<int>(std::min<uint64_t>(due - now, static_cast<uint64_t>(longest)));
}

void plat_focus_set_hidden(WindowHandle window, bool hidden) { g_blinks.set_hidden(window, hidden); }

void plat_focus_forget(WindowHandle window) { g_blinks.forget(window); }
