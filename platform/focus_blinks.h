// Focus losses that are not deactivations.
//
// Some window managers (metacity among them) take the focus from a window
// and give it back while they put it into full screen or take it out; the
// loss and the gain reach the program in any order of reads, together or a
// few pumps apart. Windows tells a program only of real deactivations, and
// the runtime minimises and pauses a full-screen program on every loss it
// hears of. So a loss is held for kFocusBlinkMs: a gain of the same window
// within that time cancels both, and a loss not undone by then is passed
// on as it came.
//
// A loss counts as undone when the gain arrived before the first look at
// the window system that began after the bound had passed. The decision
// thus rests on when the window system sent the two, not on when the
// program reads its messages: a program that does not pump for a while
// sees both together and neither.
//
// A window the program has hidden itself (the file requester hides the
// game while its dialog runs) loses the focus by its own doing; that loss
// arrives some time after the hiding and is not a deactivation either.
#pragma once

#include <cstdint>
#include <vector>

#include "platform/win_messages.h"

// Longest time between a loss and the gain that undoes it. metacity's
// blinks take a few milliseconds; the bound leaves room for a window
// manager slowed down by a loaded machine, and is short enough that a
// real deactivation still pauses the game at once to a user's eye.
constexpr uint64_t kFocusBlinkMs = 250;

// The bookkeeping, apart from SDL: times are milliseconds of one clock.
class FocusBlinks {
 public:
  // A loss of the window's focus arriving at `now`: whether it is passed
  // on at once (never: it is held, or dropped for a hidden window).
  bool on_loss(WindowHandle window, uint64_t now);
  // A gain: whether it is passed on; not when it undoes a held loss.
  bool on_gain(WindowHandle window);
  // After a look at the window system that began at `looked_at`: the
  // windows whose held loss no gain has undone within the bound. They are
  // no longer held.
  std::vector<WindowHandle> take_due(uint64_t looked_at);
  // When the earliest held loss falls due; 0 when none is held.
  uint64_t next_due() const;
  // The program hides (true) or shows (false) the window.
  void set_hidden(WindowHandle window, bool hidden);
  // The window is going away: nothing of it is kept.
  void forget(WindowHandle window);

 private:
  struct Held {
    WindowHandle window;
    uint64_t due;
  };
  bool hidden(WindowHandle window) const;
  std::vector<Held> held_;
  std::vector<WindowHandle> hidden_;
};

// The layer's one instance over SDL's event queue.

// Holds and cancels focus events as SDL queues them; once, before any
// event (setting SDL's event filter empties its queue).
void plat_focus_filter_install();
// Passes on the held losses that are due; `looked_at` is when the look at
// the window system that has just ended began.
void plat_focus_release_due(uint64_t looked_at);
// How long a wait for events may last, at most `longest` ms, so that a
// held loss is passed on when it falls due.
int plat_focus_wait_ms(int longest);
void plat_focus_set_hidden(WindowHandle window, bool hidden);
void plat_focus_forget(WindowHandle window);
