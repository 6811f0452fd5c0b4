// A focus loss that a gain undoes within the bound never reaches the
// program; one not undone reaches it after the first look at the window
// system that began past the bound, however the events fell into reads.
#include <gtest/gtest.h>

#include <string>
#include <vector>

#include "platform/focus_blinks.h"

namespace {

WindowHandle window(int n) { return reinterpret_cast<WindowHandle>(uintptr_t(0x1000 * n)); }

// One step of a story: a loss or a gain of window w arriving at `at` (true
// when it is passed on at once), a look at the window system that began at
// `at` (the windows whose loss fell due), or the program hiding or showing w.
enum class Op { loss, gain, look, hide, show };
struct Step {
  Op op;
  int w;
  uint64_t at;
  std::vector<int> due;  // look: the windows due; loss, gain: {1} passed on, {} held
};

void play(const char* name, const std::vector<Step>& story) {
  SCOPED_TRACE(name);
  FocusBlinks blinks;
  for (size_t i = 0; i < story.size(); ++i) {
    const Step& s = story[i];
    SCOPED_TRACE("step " + std::to_string(i));
    std::vector<WindowHandle> want;
    for (int w : s.due) want.push_back(window(w));
    switch (s.op) {
      case Op::loss: EXPECT_EQ(blinks.on_loss(window(s.w), s.at), !s.due.empty()); break;
      case Op::gain: EXPECT_EQ(blinks.on_gain(window(s.w)), !s.due.empty()); break;
      case Op::look: EXPECT_EQ(blinks.take_due(s.at), want); break;
      case Op::hide: blinks.set_hidden(window(s.w), true); break;
      case Op::show: blinks.set_hidden(window(s.w), false); break;
    }
  }
}

constexpr uint64_t B = kFocusBlinkMs;

TEST(FocusBlinks, AGainWithinTheBoundUndoesTheLossAndOnlyALateOneLetsItThrough) {
  const std::vector<int> none, passed{1}, first{1}, second{2};
  // metacity's blink: both in one read.
  play("one read", {{Op::loss, 1, 100, none}, {Op::gain, 1, 100, none},
                    {Op::look, 0, 100 + 10 * B, none}});
  // The gain comes a few reads later, still within the bound.
  play("later read", {{Op::loss, 1, 100, none}, {Op::look, 0, 110, none},
                      {Op::look, 0, 100 + B - 1, none}, {Op::gain, 1, 100 + B - 1, none},
                      {Op::look, 0, 100 + 10 * B, none}});
  // A program that does not read for a while: the look that begins past
  // the bound brings the gain, which may have come long before.
  play("stalled reader", {{Op::loss, 1, 100, none}, {Op::gain, 1, 100 + 5 * B, none},
                          {Op::look, 0, 100 + 5 * B, none}});
  // A real deactivation: due at the first look past the bound, not before;
  // the gain that follows is a real activation.
  play("deactivation", {{Op::loss, 1, 100, none}, {Op::look, 0, 100 + B - 1, none},
                        {Op::look, 0, 100 + B, first}, {Op::look, 0, 100 + 2 * B, none},
                        {Op::gain, 1, 100 + 3 * B, passed}});
  // A gain with no loss held is an activation.
  play("activation", {{Op::gain, 1, 100, passed}});
  // Two windows keep their own losses.
  play("two windows", {{Op::loss, 1, 100, none}, {Op::loss, 2, 120, none},
                       {Op::gain, 1, 130, none}, {Op::look, 0, 120 + B, second}});
  // A second loss without a gain between keeps the first one's time.
  play("repeated loss", {{Op::loss, 1, 100, none}, {Op::loss, 1, 200, none},
                         {Op::look, 0, 100 + B, first}});
}

TEST(FocusBlinks, AWindowTheProgramHidLosesNothingTillItIsShown) {
  const std::vector<int> none, first{1};
  play("hidden", {{Op::hide, 1, 0, none}, {Op::loss, 1, 100, none},
                  {Op::look, 0, 100 + 10 * B, none}, {Op::show, 1, 0, none},
                  {Op::loss, 1, 5000, none}, {Op::look, 0, 5000 + B, first}});
  // Hiding takes a held loss with it.
  play("held, then hidden", {{Op::loss, 1, 100, none}, {Op::hide, 1, 0, none},
                             {Op::look, 0, 100 + 10 * B, none}});
  // Showing a window keeps a loss held for it.
  play("held, then shown", {{Op::loss, 1, 100, none}, {Op::show, 1, 0, none},
                            {Op::look, 0, 100 + B, first}});
}

TEST(FocusBlinks, TheNextDueTimeIsTheEarliestHeldLoss) {
  FocusBlinks blinks;
  EXPECT_EQ(blinks.next_due(), 0u);
  blinks.on_loss(window(1), 300);
  blinks.on_loss(window(2), 100);
  EXPECT_EQ(blinks.next_due(), 100 + B);
  blinks.on_gain(window(2));
  EXPECT_EQ(blinks.next_due(), 300 + B);
  blinks.forget(window(1));
  EXPECT_EQ(blinks.next_due(), 0u);
}

}  // namespace
