// Animator states on the fixed 1/60 s clock: timing, easing, triggers, chained states.
#include <gtest/gtest.h>

#include "engine/core/log.h"
#include "engine/fx/animator.h"
#include "engine/ui/canvas.h"
#include "engine/ui/image.h"
#include "support/world_fixture.h"

using namespace engine;
using namespace engine::fx;

namespace {

// Gives each test an object with a RectTransform and an Animator that has no states yet. A test
// adds clips, ticks frames or calls play(), then reads the result from the object's transform.
class AnimatorTest : public testing_support::WorldTest {
 protected:
  AnimatorTest() : target(scene->create_object("Loader")) {
    target.add_component<ui::RectTransform>();
    animator = &target.add_component<Animator>();
  }

  // Moves x from 0 to 100 over `seconds`.
  static Clip slide(float seconds, Ease e = Ease::Linear) {
    Clip c;
    c.track(Property::Position).key(0, {0, 0}).key(seconds, {100, 0}, e);
    return c;
  }

  Object& target;
  Animator* animator;
};

// The ends must be 0 and 1 so that a segment meets its keys exactly. Step is left out of the loop
// and checked just before its end, where it still has to be 0.
TEST(Easing, EndsAtZeroAndOneAndShapesTheMiddle) {
  for (Ease e : {Ease::Linear, Ease::InQuad, Ease::OutQuad, Ease::InOutQuad, Ease::OutBack}) {
    EXPECT_NEAR(ease(e, 0), 0, 1e-6);
    EXPECT_NEAR(ease(e, 1), 1, 1e-6);
  }
  EXPECT_EQ(ease(Ease::Step, 0.99f), 0);
  EXPECT_LT(ease(Ease::InQuad, 0.5f), 0.5f);
  EXPECT_GT(ease(Ease::OutQuad, 0.5f), 0.5f);
  // OutBack overshoots before it settles, so an eased value can lie outside 0..1 even though its
  // input does not.
  EXPECT_GT(ease(Ease::OutBack, 0.8f), 1.0f);
}

TEST_F(AnimatorTest, FirstStatePlaysOnTheFirstFrameAndFinishesOnTime) {
  animator->add_state("MoveToCenter", slide(0.5f));
  frames(1);  // start: first frame applied at time 0, then advanced one step
  EXPECT_EQ(animator->current_state(), "MoveToCenter");
  // One step is a thirtieth of the 0.5 s clip, so x is about 3.33.
  EXPECT_NEAR(target.transform().x, 100 * (1.0f / 60) / 0.5f, 1e-3);
  frames(14);  // 15 frames = 0.25 s
  EXPECT_NEAR(target.transform().x, 50, 1e-3);
  EXPECT_FALSE(animator->state_finished());
  // This makes 29 frames, one short of the end.
  frames(14);
  EXPECT_FALSE(animator->state_finished());
  frames(1);  // 30 frames = 0.5 s
  EXPECT_TRUE(animator->state_finished());
  EXPECT_NEAR(target.transform().x, 100, 1e-3);
  frames(10);
  EXPECT_NEAR(target.transform().x, 100, 1e-3);  // holds its last frame
}

TEST_F(AnimatorTest, PlayRestartsAndAppliesTheFirstFrameAtOnce) {
  animator->add_state("In", slide(1));
  Clip out;
  out.track(Property::Position).key(0, {500, 0}).key(1, {600, 0});
  animator->add_state("Exit", out);
  frames(30);
  // In has reached x = 50 by now. The checks below run before another tick, so 500 can only have
  // been written by play() itself.
  animator->play("Exit");
  EXPECT_EQ(target.transform().x, 500);
  EXPECT_EQ(animator->state_time(), 0);
  // Half of the 1 s clip counted from play(), not from the start of the test: halfway from 500 to
  // 600.
  frames(30);
  EXPECT_NEAR(target.transform().x, 550, 1e-3);
}

TEST_F(AnimatorTest, PlayCanStartPartWayOrAtTheEnd) {
  Clip in = slide(1);
  in.next_state = "Idle";
  Clip idle;
  idle.track(Property::Position).key(0, {100, 10});
  // Slide and In have the same motion, but only In names a next state, and that decides what
  // happens at their ends.
  animator->add_state("Slide", slide(1));
  animator->add_state("In", in);
  animator->add_state("Idle", idle);
  animator->play("Slide", 0.25f);
  // The clip lasts 1 s and moves by 100, so a start at 0.25 puts x at 25 without a tick.
  EXPECT_NEAR(target.transform().x, 25, 1e-3);
  animator->play("Slide", 1);
  EXPECT_EQ(target.transform().x, 100);
  EXPECT_TRUE(animator->state_finished());
  frames(5);
  EXPECT_EQ(target.transform().x, 100) << "an ended state holds";
  // Starting at the end passes on to Idle within the call, and the y of 10 shows that Idle's first
  // key was applied as well.
  animator->play("In", 1);
  EXPECT_EQ(animator->current_state(), "Idle") << "as if it had played through";
  EXPECT_EQ(target.transform().y, 10);
}

TEST_F(AnimatorTest, UnknownStateIsAnErrorAndChangesNothing) {
  animator->add_state("In", slide(1));
  frames(1);
  log::Capture capture;
  animator->play("Nope");
  // The failed play() leaves the current state in place and reports the unknown name in the log.
  EXPECT_EQ(animator->current_state(), "In");
  EXPECT_TRUE(capture.contains_error("Nope"));
}

TEST_F(AnimatorTest, TriggersFollowTransitionsFromTheirStateOrAnyState) {
  Clip idle;
  idle.loop = true;
  idle.track(Property::Scale).key(0, {1, 1}).key(1, {1.2f, 1.2f});
  Clip broken;
  broken.track(Property::Rotation).key(0, {0}).key(0.2f, {45});
  animator->add_state("Idle", idle);
  animator->add_state("Broken", broken);
  animator->add_state("Gone", slide(1));
  animator->add_transition(Animator::kAnyState, "Break", "Broken");
  animator->add_transition("Broken", "Vanish", "Gone");
  frames(1);

  animator->set_trigger("Vanish");  // no transition from Idle: stays pending
  frames(1);
  EXPECT_EQ(animator->current_state(), "Idle");
  // Both triggers are pending now, but an update takes a single transition: the first frame leads
  // to Broken, the second to Gone.
  animator->set_trigger("Break");
  frames(1);
  EXPECT_EQ(animator->current_state(), "Broken");
  frames(1);  // the pending Vanish now has a transition from the current state
  EXPECT_EQ(animator->current_state(), "Gone");
  // Gone has no transition for Vanish, so this one stays pending too. Without the reset below it
  // would leave Broken again one frame after Break leads there.
  animator->set_trigger("Vanish");
  frames(1);
  EXPECT_EQ(animator->current_state(), "Gone");
  animator->reset_trigger("Vanish");
  animator->set_trigger("Break");
  frames(1);
  EXPECT_EQ(animator->current_state(), "Broken");
  frames(1);
  EXPECT_EQ(animator->current_state(), "Broken");  // Vanish was reset
}

TEST_F(AnimatorTest, ATriggerIsTakenOnceOnTheNextUpdate) {
  Clip broken;
  broken.track(Property::Rotation).key(0, {0}).key(0.2f, {45});
  // Lasts 10 s, so Idle cannot end by itself during the 37 frames of this test.
  animator->add_state("Idle", slide(10));
  animator->add_state("Broken", broken);
  animator->add_transition(Animator::kAnyState, "Break", "Broken");
  frames(1);
  animator->set_trigger("Break");
  EXPECT_EQ(animator->current_state(), "Idle");
  frames(6);  // taken on the first, then 6 steps = 0.1 s
  EXPECT_EQ(animator->current_state(), "Broken");
  // 0.1 s of the 0.2 s clip is half of 45 degrees.
  EXPECT_NEAR(target.transform().rotation, 22.5f, 1e-3);
  // Far past the clip's end. A trigger still pending would match the any-state transition again
  // and keep the clip from finishing.
  frames(30);
  EXPECT_TRUE(animator->state_finished());
  EXPECT_EQ(animator->current_state(), "Broken");  // consumed: not restarted every frame
  EXPECT_NEAR(target.transform().rotation, 45, 1e-3);
}

TEST_F(AnimatorTest, EndedStateGoesOnWithItsNextState) {
  Clip in = slide(0.5f);
  in.next_state = "Idle";
  Clip idle;
  idle.track(Property::Position).key(0, {100, 0}).key(1, {100, 50});
  animator->add_state("In", in);
  animator->add_state("Idle", idle);
  // In ends on the 30th frame, and the change to Idle happens in that same frame.
  frames(30);
  EXPECT_EQ(animator->current_state(), "Idle");
  frames(30);
  // Idle has run for 0.5 s since the change, half of its rise to 50.
  EXPECT_NEAR(target.transform().y, 25, 1e-3);
}

TEST_F(AnimatorTest, LoopingStateWrapsAndNeverFinishes) {
  Clip spin;
  spin.loop = true;
  spin.track(Property::Rotation).key(0, {0}).key(1, {360});
  animator->add_state("Spin", spin);
  frames(90);
  // 90 frames are 1.5 s: one full turn, then half of the next.
  EXPECT_NEAR(target.transform().rotation, 180, 1e-2);
  EXPECT_FALSE(animator->state_finished());
  EXPECT_NEAR(animator->normalized_time(), 0.5f, 1e-3);
}

TEST_F(AnimatorTest, TracksReachChildrenColorsAlphaSizeFillAndActive) {
  Object& icon = target.create_child("Icon");
  icon.add_component<ui::RectTransform>();
  auto& image = icon.add_component<ui::Image>();
  Object& badge = target.create_child("Badge");
  auto& group = badge.add_component<ui::CanvasGroup>();
  Clip c;
  // The second argument names the child that a track acts on; tracks without it act on the
  // animator's own object.
  c.track(Property::Color, "Icon").key(0, {1, 1, 1, 1}).key(1, {1, 0, 0, 0.5f});
  c.track(Property::Size, "Icon").key(0, {100, 100}).key(1, {200, 50});
  c.track(Property::Alpha, "Badge").key(0, {1}).key(1, {0});
  c.track(Property::Fill, "Icon").key(0, {0}).key(1, {1.5f});
  // The value stays 1 up to 0.5 s and steps to 0 at 0.51 s, so the badge is on at frame 30 and off
  // by frame 60.
  c.track(Property::Active, "Badge").key(0, {1}).key(0.5f, {1}).key(0.51f, {0}, Ease::Step);
  animator->add_state("Show", c);
  frames(30);
  // Keys hold colours as 0..1 and the image holds bytes. Halfway, green is 0.5 and alpha is 0.75,
  // which give about 128 and 191.
  EXPECT_EQ(image.color.r, 255);
  EXPECT_NEAR(image.color.g, 128, 1);
  EXPECT_NEAR(image.color.a, 191, 1);
  EXPECT_NEAR(icon.get_component<ui::RectTransform>()->size().x, 150, 1e-2);
  EXPECT_NEAR(group.alpha, 0.5f, 1e-3);
  // Halfway to 1.5 is 0.75, still inside the range; the clamp shows only at the end.
  EXPECT_NEAR(image.fill_amount, 0.75f, 1e-3);
  EXPECT_TRUE(badge.active_self());
  frames(30);
  EXPECT_FLOAT_EQ(image.fill_amount, 1) << "a fill is clamped to 0..1";
  EXPECT_FALSE(badge.active_self());
  // The final alpha of 0.5 is 127.5 in bytes and rounds up to 128.
  EXPECT_EQ(image.color, (Rgba{255, 0, 0, 128}));
}

TEST_F(AnimatorTest, PausedGameTimeHoldsUnlessUnscaled) {
  animator->add_state("In", slide(1));
  frames(1);
  world.time().set_time_scale(0);
  float x = target.transform().x;
  frames(30);
  EXPECT_EQ(target.transform().x, x);
  animator->unscaled_time = true;
  frames(30);
  // 30 unscaled frames add 0.5 s, so the time that passed while paused is not caught up.
  EXPECT_NEAR(target.transform().x, x + 50, 1e-3);
}

TEST_F(AnimatorTest, SwitchedOffAndOnItStartsOverFromItsFirstStateUnlessAskedToKeepIt) {
  animator->add_state("Burst", slide(0.5f));
  animator->add_state("Other", slide(1));
  frames(30);
  ASSERT_TRUE(animator->state_finished());
  // Moves off the first state, so that the restart below has to choose Burst over the state that
  // was current.
  animator->play("Other");
  target.set_active(false);
  target.set_active(true);
  EXPECT_EQ(animator->current_state(), "Burst");
  EXPECT_EQ(target.transform().x, 0) << "the first frame is shown at once";
  frames(15);
  EXPECT_NEAR(target.transform().x, 50, 1e-3);

  animator->keep_state_on_disable = true;
  target.set_active(false);
  target.set_active(true);
  frames(1);
  // The state had run 15 of its 30 frames; it is kept across the switch, and one more frame makes
  // 16, so x is about 53.3.
  EXPECT_NEAR(target.transform().x, 100 * 16.0f / 30, 1e-3);
}

}  // namespace
