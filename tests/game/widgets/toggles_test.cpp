// The on/off widgets on the fixed 1/60 s clock: the switch button's state and look after a
// press and after SetPressed, and the two looks of a standard toggle through their change.
#include <gtest/gtest.h>

#include "game/widgets/ToggleButton.h"
#include "game/widgets/ToggleController.h"
#include "game/widgets/ToggleQuad.h"
#include "widgets_fixture.h"

using engine::Vec2;

namespace {

// Builds a switch button or a standard toggle on the shared canvas, drives it with pointer events
// or direct state changes, and reads back sprites, colors, sizes and scales. Both fixtures build
// inside `make`, so a widget has its sprites and reductions before it wakes, and both return a
// reference to the finished component. Most cases run one frame first so that the widget shows its
// starting state, then make a change and count frames from it. Those counts are the timing under
// test, so an extra frame changes what a case checks.
class TogglesTest : public testing_support::WidgetTest {
 protected:
  engine::SpriteRef tickOn = testing_support::solid_sprite({0, 200, 0, 255});
  engine::SpriteRef tickOff = testing_support::solid_sprite({200, 0, 0, 255});

  // A switch button at (0, 0) 200x100; `before` runs on it before it wakes.
  ToggleButton& Switch(const std::function<void(ToggleButton&)>& before = {}) {
    // Filled inside the builder and dereferenced after `make` returns, so this relies on the
    // builder having run by then.
    ToggleButton* out = nullptr;
    make([&]() -> engine::Object& {
      auto& img = pressable("Sound", 0, 0, 200, 100);
      img.sprite = raised;
      auto& tick = image(img.object(), "Tick", 50, 25, 50, 50, {255, 255, 255, 255});
      out = &img.object().add_component<ToggleButton>();
      // The sunk size follows from this: 200 wide times 0.8 is the 160 the cases expect, and 200
      // is the raised width.
      out->scaleReduction = 0.8f;
      out->pressedSprite = sunk;
      out->releasedSprite = raised;
      out->onCheckMark = tickOn;
      out->offCheckMark = tickOff;
      out->checkMark = &tick;
      // Comes last so that a call such as SetPressed finds the sprites and the check mark already
      // assigned. The default empty function tests false and is skipped.
      if (before) before(*out);
      return img.object();
    });
    return *out;
  }

  engine::ui::Image& Face(const ToggleButton& t) { return *t.get_component<engine::ui::Image>(); }

  // Presses and releases at one point inside the 200x100 button, so the release counts as a click.
  // The closing frame lets the widget handle the release before the case looks at it.
  void Tap(int holdFrames) {
    input.pointer_down(50, 50);
    frames(holdFrames);
    input.pointer_up(50, 50);
    frames(1);
  }
};

TEST_F(TogglesTest, PressingItWhileOnTurnsItOffAndLeavesItSunk) {
  ToggleButton& sound = Switch();
  // Collects each notification, so the comparison at the end checks the value and also that there
  // was exactly one.
  std::vector<bool> switched;
  auto heard = sound.OnSwitched.connect([&](bool on) { switched.push_back(on); });
  frames(1);
  EXPECT_TRUE(sound.isOn());
  Tap(10);
  // One second, enough for the press animation to settle. The width is then compared with a
  // tolerance, as it was reached by animation.
  frames(60);
  EXPECT_FALSE(sound.isOn());
  EXPECT_EQ(sound.checkMark->sprite, tickOff);
  EXPECT_EQ(Face(sound).sprite, sunk);
  EXPECT_NEAR(size_of(sound).x, 160, 0.2f) << "case 3 never raises a switch that is off";
  EXPECT_EQ(switched, (std::vector<bool>{false}));
}

TEST_F(TogglesTest, PressingItWhileOffGivesNoPressAndTheClickJumpsItBackUp) {
  ToggleButton& sound = Switch();
  frames(1);
  sound.SetPressed();
  input.pointer_down(50, 50);
  frames(10);
  EXPECT_FALSE(sound.NeedUpdate()) << "no press animation while off";
  // Compared exactly, unlike the animated cases: SetPressed puts the width at 160 without an
  // animation, and the press must not move it.
  EXPECT_EQ(size_of(sound).x, 160);
  input.pointer_up(50, 50);
  frames(1);
  EXPECT_TRUE(sound.isOn());
  EXPECT_EQ(size_of(sound).x, 200) << "its normal size at once";
  EXPECT_EQ(Face(sound).sprite, raised);
  EXPECT_EQ(sound.checkMark->sprite, tickOn);
}

TEST_F(TogglesTest, SetPressedBeforeTheFirstFrameInitialisesThenShowsOff) {
  // SetPressed runs inside the builder, before the button wakes, and the checks below come before
  // any frame. They hold only if SetPressed does the initialising itself.
  ToggleButton& sound = Switch([](ToggleButton& t) { t.SetPressed(); });
  EXPECT_FALSE(sound.isOn());
  EXPECT_EQ(Face(sound).sprite, sunk);
  EXPECT_EQ(sound.checkMark->sprite, tickOff);
  EXPECT_EQ(size_of(sound).x, 160);
  frames(30);
  EXPECT_FALSE(sound.isOn()) << "the first frame does not initialise it again";
  EXPECT_EQ(size_of(sound).x, 160);
}

TEST_F(TogglesTest, ARaisedSwitchPressedAndDraggedOffRisesAgainWhenLetGo) {
  ToggleButton& sound = Switch();
  frames(1);
  input.pointer_down(50, 50);
  frames(40);
  EXPECT_NEAR(size_of(sound).x, 160, 0.2f) << "held: stays sunk";
  // The point (700, 700) lies outside the button, so letting go there is no click: the switch
  // stays on and only its look returns to raised.
  input.pointer_up(700, 700);
  frames(60);
  EXPECT_TRUE(sound.isOn());
  EXPECT_EQ(Face(sound).sprite, raised);
  EXPECT_EQ(size_of(sound).x, 200);
}

// ---- ToggleController --------------------------------------------------------------------------

class ToggleLooksTest : public testing_support::WidgetTest {
 protected:
  engine::SpriteRef tickOn = testing_support::solid_sprite({0, 200, 0, 255});
  engine::SpriteRef tickOff = testing_support::solid_sprite({200, 0, 0, 255});
  const Tintwise::Utils::Color kGreen{0, 1, 0, 1}, kRed{1, 0, 0, 1};

  // A standard toggle at (0, 0) 100x100, first child the background, then fill and tick.
  engine::ui::Toggle& Toggle(bool on, const std::function<void(engine::Object&)>& look) {
    engine::ui::Toggle* out = nullptr;
    make([&]() -> engine::Object& {
      auto& face = image(*canvas_object, "Switch", 0, 0, 100, 100, {255, 255, 255, 0});
      out = &face.object().add_component<engine::ui::Toggle>();
      out->set_is_on_without_notify(on);
      look(face.object());
      return face.object();
    });
    return *out;
  }

  ToggleController& Controller(engine::ui::Toggle& toggle) {
    return *toggle.get_component<ToggleController>();
  }

  // Keep the background as the first child: it is the one image the controller gets no pointer to,
  // yet the cases expect its color to follow the state.
  engine::ui::Toggle& WithController(bool on) {
    return Toggle(on, [&](engine::Object& o) {
      image(o, "Background", 0, 0, 100, 100, {255, 255, 255, 255});
      auto& fill = image(o, "Fill", 10, 10, 80, 80, {255, 255, 255, 255});
      auto& tick = image(o, "Tick", 20, 20, 60, 60, {255, 255, 255, 255});
      auto& c = o.add_component<ToggleController>();
      c.fillImage = &fill;
      c.checkMark = &tick;
      c.onCheckMark = tickOn;
      c.offCheckMark = tickOff;
      c.onTick = c.onBackground = c.onFill = kGreen;
      c.offTick = c.offBackground = c.offFill = kRed;
    });
  }
  // The lookup result is dereferenced unchecked, so the name must be one that the toggle's builder
  // created.
  engine::ui::Image& Child(engine::ui::Toggle& t, const char* name) {
    return *t.object().find(name)->get_component<engine::ui::Image>();
  }
};

// The tick shows the new state from the first frame whose counter passes 0.25 s turning on,
// 0.5/1.2 s turning off. At 1/60 s frames 15 and 25 land on those times exactly, so the case
// checks the frames on either side of them.
TEST_F(ToggleLooksTest, ControllerSwitchesTickAndColorsOnceTheFillHasGrownPastItsSize) {
  struct Case {
    bool turnOn;
    // Turning on, 14 and 16 frames are 0.233 s and 0.267 s, around 0.25 s. Turning off, 24 and 26
    // frames are 0.400 s and 0.433 s, around 0.417 s.
    int before, after;  // frames after the change: still the old tick, already the new one
  };
  for (Case c : {Case{true, 14, 16}, Case{false, 24, 26}}) {
    // Starts in the opposite state, so that the set_is_on below is a real change.
    engine::ui::Toggle& toggle = WithController(!c.turnOn);
    frames(1);
    const engine::SpriteRef before = c.turnOn ? tickOff : tickOn;
    const engine::SpriteRef after = c.turnOn ? tickOn : tickOff;
    EXPECT_EQ(Child(toggle, "Tick").sprite, before) << "the first frame shows the state";
    toggle.set_is_on(c.turnOn);
    EXPECT_FALSE(Child(toggle, "Tick").enabled()) << "hidden while the fill grows";
    frames(c.before);
    EXPECT_EQ(Child(toggle, "Tick").sprite, before) << c.turnOn;
    EXPECT_LE(Child(toggle, "Fill").object().transform().scale_x, 1.0f);
    // Runs only the difference, two frames, because both counts start at the change.
    frames(c.after - c.before);
    EXPECT_EQ(Child(toggle, "Tick").sprite, after) << c.turnOn;
    EXPECT_TRUE(Child(toggle, "Tick").enabled());
    EXPECT_EQ(Child(toggle, "Background").color, (c.turnOn ? kGreen : kRed).ToRgba());
    EXPECT_EQ(Child(toggle, "Fill").object().transform().scale_x, 1);
    frames(200);
    EXPECT_FALSE(Controller(toggle).Animating());
    EXPECT_EQ(Child(toggle, "Tick").object().transform().scale_x, 1) << "settled back exactly";
    EXPECT_EQ(Child(toggle, "Background").object().transform().scale_x, 1);
    // The old toggle goes before the next pass builds another with the same name in the same
    // place.
    toggle.object().destroy();
    frames(1);
  }
}

TEST_F(ToggleLooksTest, ControllerChangedAgainMidwayStartsOverFromAnEmptyFill) {
  engine::ui::Toggle& toggle = WithController(false);
  frames(1);
  toggle.set_is_on(true);
  // Six frames are 0.1 s, well short of the 15 that turning on needs to switch the tick, so the
  // second change lands while the fill is still growing.
  frames(6);
  EXPECT_GT(Child(toggle, "Fill").object().transform().scale_x, 0.3f);
  toggle.set_is_on(false);
  EXPECT_TRUE(Controller(toggle).Animating());
  frames(1);
  // Turning off adds 1.2/30 = 0.04 to the scale a frame, reaching 1 at frame 25. A fill that
  // carried on from the first change would already be above 0.3 here.
  EXPECT_NEAR(Child(toggle, "Fill").object().transform().scale_x, 1.2f / 30, 1e-4)
      << "one frame into the new change";
}

TEST_F(ToggleLooksTest, AStateRestoredWithoutANotificationIsShownAtOnce) {
  engine::ui::Toggle& toggle = WithController(true);
  frames(1);
  // No change is announced, so the controller has to notice the new state during its next frame,
  // and must show it without the 25 frames of an animated change.
  toggle.set_is_on_without_notify(false);
  frames(1);
  EXPECT_EQ(Child(toggle, "Tick").sprite, tickOff);
  EXPECT_EQ(Child(toggle, "Background").color, kRed.ToRgba());
}

// ---- ToggleQuad --------------------------------------------------------------------------------

TEST_F(ToggleLooksTest, QuadShowsThePreviousTickForTheFrameOfTheChangeAndShrinksWhileOff) {
  engine::ui::Toggle& toggle = Toggle(true, [&](engine::Object& o) {
    auto& back = image(o, "Background", 0, 0, 100, 100, {255, 255, 255, 255});
    auto& tick = image(o, "Tick", 20, 20, 60, 60, {255, 255, 255, 255});
    auto& q = o.add_component<ToggleQuad>();
    // Half of the 100 wide toggle gives the 50 expected while it is off.
    q.scaleReduction = 0.5f;
    q.checkMark = &tick;
    q.background = &back;
    q.onCheckMark = tickOn;
    q.offCheckMark = tickOff;
    q.releasedSprite = raised;
    q.pressedSprite = sunk;
  });
  frames(1);
  EXPECT_EQ(Child(toggle, "Background").sprite, raised);
  input.pointer_down(50, 50);
  input.pointer_up(50, 50);
  frames(1);  // the click comes at the start of the frame; the change runs its first frame
  EXPECT_FALSE(toggle.is_on());
  EXPECT_EQ(Child(toggle, "Background").sprite, sunk);
  EXPECT_EQ(Child(toggle, "Tick").sprite, tickOff) << "the new state from the frame after";
  EXPECT_EQ(size_of(toggle).x, 50);
  // Set from the test between frames, so the old tick can still be seen. With the click above, the
  // change and the update after it fell within a single frame.
  toggle.set_is_on(true);
  EXPECT_EQ(Child(toggle, "Tick").sprite, tickOff) << "the change's own frame: the old tick";
  frames(1);
  EXPECT_EQ(Child(toggle, "Tick").sprite, tickOn);
  EXPECT_EQ(size_of(toggle).x, 100);
}

}  // namespace
