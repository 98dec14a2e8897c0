// The pressable buttons on the fixed 1/60 s clock: which button a press sinks and releases, that
// none stays sunk, the keyboard's default button, each kind's look, and that a press is silent.
#include <gtest/gtest.h>

#include "game/core/SoundManager.h"
#include "game/frame/ManagersInit.h"
#include "game/widgets/ButtonFeedback.h"
#include "game/widgets/FancyButton.h"
#include "game/widgets/PerFrameEasing.h"
#include "game/widgets/ShadowButton.h"
#include "widgets_fixture.h"

using engine::Vec2;

namespace {

// ---- Which button a pointer sequence sinks -----------------------------------------------------

// "Under" spans x 0..200, "Over" 150..350, drawn above it; both y 0..100.
constexpr Vec2 kUnderOnly{50, 50}, kOverOnly{300, 50}, kBoth{175, 50}, kOutside{600, 600};

// One pointer action and the picture expected after it. A step with `frames` 0 is checked before
// any frame has run, so its edges have not shown yet: that is why the first of the two quick taps
// expects "". Wait sends no edge and ignores `at`.
struct Step {
  enum Op { Down, Up, DownAndUp, Wait } op;
  Vec2 at;
  int frames;        // frames run after the edges
  const char* sunk;  // the buttons pressed afterwards: "", "Under", "Over"
};

// `clicks` is the exact list of click names in order, so a missing, doubled or swapped click fails
// the case.
struct Sequence {
  const char* name;
  std::vector<Step> steps;
  std::vector<std::string> clicks;
  bool multiTouch = false;
};

// Lets gtest print a failing case by its name instead of dumping the bytes of the struct.
std::ostream& operator<<(std::ostream& os, const Sequence& s) {
  return os << s.name;
}

class PointerSequences : public testing_support::WidgetTest,
                         public testing::WithParamInterface<Sequence> {};

TEST_P(PointerSequences, SinkTheButtonOnTopAndReleaseItOnTheNextUp) {
  const Sequence& sequence = GetParam();
  input.set_multi_touch_enabled(sequence.multiTouch);
  QuadButton& under = quad("Under", 0, 0);
  QuadButton& over = quad("Over", 150, 0);
  frames(1);
  for (size_t i = 0; i < sequence.steps.size(); ++i) {
    const Step& step = sequence.steps[i];
    // DownAndUp passes both this test and the next, so its two edges reach the input at the same
    // point with no frame between them.
    if (step.op == Step::Down || step.op == Step::DownAndUp)
      input.pointer_down(step.at.x, step.at.y);
    if (step.op == Step::Up || step.op == Step::DownAndUp) input.pointer_up(step.at.x, step.at.y);
    // The steps of DownAndUpInOneFrame run 1, 4 and 3 frames, so it is checked at frames 1, 5 and
    // 8, on either side of the 6-frame minimum.
    frames(step.frames);
    std::string sunk = under.Pressed() ? "Under" : "";
    // Two buttons down together give "Under+Over", which no case expects, so this also checks that
    // at most one is sunk.
    if (over.Pressed()) sunk += sunk.empty() ? "Over" : "+Over";
    EXPECT_EQ(sunk, step.sunk) << "after step " << i + 1;
  }
  // A full second, well past the 0.3 s animation, so whatever still wants updates or shows the
  // wrong sprite here is stuck and not just late.
  frames(60);
  for (QuadButton* button : {&under, &over}) {
    EXPECT_FALSE(button->Pressed());
    EXPECT_FALSE(button->NeedUpdate());
    EXPECT_EQ(button->get_component<engine::ui::Image>()->sprite, raised);
  }
  EXPECT_EQ(controller->ChosenButton(), nullptr);
  EXPECT_EQ(clicks, sequence.clicks);
}

// A click needs the down and the up on the same button, so the cases that let go elsewhere expect
// none. kBoth has x 175, inside the overlap 150..200, where the upper button must win. In the
// two-finger case Under gets no up of its own: it has to rise because Over was pressed, and it
// must not click.
INSTANTIATE_TEST_SUITE_P(
    Widgets, PointerSequences,
    testing::Values(
        Sequence{"DownOnOneUpOutside",
                 {{Step::Down, kUnderOnly, 10, "Under"}, {Step::Up, kOutside, 1, ""}},
                 {}},
        // The release is held back until the press has shown for minPressTime (6 frames).
        Sequence{"DownAndUpInOneFrame",
                 {{Step::DownAndUp, kUnderOnly, 1, "Under"},
                  {Step::Wait, {}, 4, "Under"},
                  {Step::Wait, {}, 3, ""}},
                 {"Under"}},
        Sequence{"TwoButtonsUnderThePointer",
                 {{Step::Down, kBoth, 1, "Over"}, {Step::Up, kBoth, 10, ""}},
                 {"Over"}},
        Sequence{"DownOnOneUpOnTheOther",
                 {{Step::Down, kUnderOnly, 10, "Under"}, {Step::Up, kOverOnly, 1, ""}},
                 {}},
        Sequence{"TwoQuickTapsInOneFrame",
                 {{Step::DownAndUp, kUnderOnly, 0, ""},
                  {Step::DownAndUp, kOverOnly, 1, "Over"},
                  {Step::Wait, {}, 7, ""}},
                 {"Under", "Over"}},
        Sequence{"SecondFingerDownBeforeTheFirstUp",
                 {{Step::Down, kUnderOnly, 10, "Under"},
                  {Step::Down, kOverOnly, 10, "Over"},
                  {Step::Up, kOverOnly, 1, ""}},
                 {"Over"},
                 /*multiTouch=*/true}),
    [](const auto& info) { return std::string(info.param.name); });

// ---- No button stays sunk ----------------------------------------------------------------------

class NothingStaysSunk;

// One way to take the press away while the pointer is still down. `clickOnUp` tells whether the
// later pointer up still clicks; `destroys` marks the case after which the button reference is
// dead and must not be touched.
struct Spoiler {
  const char* name;
  std::function<void(QuadButton&, NothingStaysSunk&)> spoil;
  bool clickOnUp;
  bool destroys = false;
};

std::ostream& operator<<(std::ostream& os, const Spoiler& s) {
  return os << s.name;
}

class NothingStaysSunk : public testing_support::WidgetTest,
                         public testing::WithParamInterface<Spoiler> {
 public:
  // The fixture's members are protected, and the spoil lambdas run outside the class, so they
  // reach the controller and the input through these two.
  ButtonController& Controller() { return *controller; }
  engine::ui::Input& Input() { return input; }
};

TEST_P(NothingStaysSunk, WhenThePressedButtonOrThePressIsTakenAway) {
  QuadButton& button = quad("Play", 0, 0);
  frames(1);
  // Taken at rest, before the press, as the size the button has to come back to.
  const Vec2 normal = size_of(button);
  input.pointer_down(50, 50);
  frames(10);
  // Stops the test here, because without a sunk button there would be nothing to take away and the
  // checks below would pass for nothing.
  ASSERT_TRUE(button.Pressed());
  GetParam().spoil(button, *this);
  frames(1);
  EXPECT_EQ(controller->ChosenButton(), nullptr);
  if (!GetParam().destroys) {
    EXPECT_FALSE(button.Pressed());
    // Undoes Deactivated and Disabled, so that a press or animation kept through the off time
    // would show in the 30 frames that follow. Interactable is not set back.
    button.object().set_active(true);
    button.set_enabled(true);
    frames(30);
    EXPECT_FALSE(button.NeedUpdate());
    EXPECT_EQ(button.get_component<engine::ui::Image>()->sprite, raised);
    // The easing may stop slightly short of its target, hence a tolerance and not equality.
    EXPECT_NEAR(size_of(button).x, normal.x, 0.2f);
  }
  // Ends the press begun before the spoiling. The button is active and enabled again by now
  // (unless destroyed), yet a deactivated one must still have lost its click.
  input.pointer_up(50, 50);
  frames(1);
  EXPECT_EQ(clicks.size(), GetParam().clickOnUp ? 1u : 0u);
}

// The two cases with a click switch off just the sinking, in the QuadButton or in the controller.
// The engine's Button on the same object stays on and clicks as usual, so the look and the click
// are independent.
INSTANTIATE_TEST_SUITE_P(
    Widgets, NothingStaysSunk,
    testing::Values(
        Spoiler{"MadeNonInteractable",
                [](QuadButton& b, auto&) {
                  b.get_component<engine::ui::Button>()->set_interactable(false);
                },
                false},
        Spoiler{"Deactivated", [](QuadButton& b, auto&) { b.object().set_active(false); }, false},
        Spoiler{"Disabled", [](QuadButton& b, auto&) { b.set_enabled(false); }, true},
        Spoiler{"Destroyed", [](QuadButton& b, auto&) { b.object().destroy(); }, false, true},
        Spoiler{"PointerLost", [](QuadButton&, auto& t) { t.Input().pointer_cancel(); }, false},
        Spoiler{"ControllerSwitchedOff",
                [](QuadButton&, auto& t) { t.Controller().set_enabled(false); }, true}),
    [](const auto& info) { return std::string(info.param.name); });

class ButtonsTest : public testing_support::WidgetTest {};

TEST_F(ButtonsTest, ADeactivatedButtonReturnsAtRestNotMidAnimation) {
  QuadButton& button = quad("Play", 0, 0);
  frames(1);
  const Vec2 normal = size_of(button);
  input.pointer_down(50, 50);
  frames(10);
  button.object().set_active(false);
  // No frame runs between switching off and this check, so the reset has to happen inside
  // set_active itself, and exactly, without easing.
  EXPECT_EQ(size_of(button).x, normal.x) << "the resting look at once";
  EXPECT_EQ(button.get_component<engine::ui::Image>()->sprite, raised);
  // The pointer goes up while the button is inactive, so it cannot see its release; it must not
  // make up for it when it returns.
  input.pointer_up(50, 50);
  frames(5);
  button.object().set_active(true);
  frames(1);
  EXPECT_FALSE(button.NeedUpdate()) << "no release plays on its return";
  EXPECT_EQ(size_of(button).x, normal.x);
}

// ---- The keyboard ------------------------------------------------------------------------------

TEST_F(ButtonsTest, EnterSinksAndClicksTheDefaultButtonLikeAPress) {
  QuadButton& ok = quad("Ok", 0, 0);
  ok.object().add_component<engine::ui::DefaultButton>();
  frames(1);
  input.key_down(engine::ui::Key::Submit);
  // Ten frames outlast the 6-frame minimum, so the release below may show in the very next frame.
  frames(10);
  EXPECT_TRUE(ok.Pressed());
  EXPECT_EQ(ok.get_component<engine::ui::Image>()->sprite, sunk);
  input.key_up(engine::ui::Key::Submit);
  frames(1);
  EXPECT_FALSE(ok.Pressed());
  EXPECT_EQ(clicks, (std::vector<std::string>{"Ok"}));
}

// ---- Each kind's look --------------------------------------------------------------------------

// Counts how often its object is switched on: FancyButton restarts linesGo that way.
class EnableCounter : public engine::Component {
 public:
  // Building the object may count too, so tests compare against a count taken after the first
  // frame.
  int enables = 0;

 protected:
  void on_enable() override { ++enables; }
};

TEST_F(ButtonsTest, FancyButtonShrinksSwellsRestartsItsLinesOnceAndSettlesExactly) {
  FancyButton* fancy = nullptr;
  EnableCounter* lines = nullptr;
  make([&]() -> engine::Object& {
    auto& img = pressable("Fancy", 0, 0, 200, 100);
    fancy = &img.object().add_component<FancyButton>();
    engine::Object& go = img.object().create_child("Lines");
    lines = &go.add_component<EnableCounter>();
    // Set inside make(), which holds the creation calls back, so the button already has its lines
    // when it wakes.
    fancy->linesGo = &go;
    return img.object();
  });
  frames(1);
  const int enablesAtStart = lines->enables;
  input.pointer_down(50, 50);
  float previous = size_of(*fancy).x;
  for (int i = 0; i < 30; ++i) {
    frames(1);
    float now = size_of(*fancy).x;
    // The shrink must not turn back; the small allowance is for float rounding. The floor is 200 *
    // 0.8 = 160.
    EXPECT_LT(now, previous + 1e-3f);
    EXPECT_GE(now, 160.f) << "never below 80 %";
    previous = now;
  }
  EXPECT_NEAR(previous, 160, 0.2f);
  input.pointer_up(50, 50);
  float largest = 0;
  // 11 frames are 0.183 s, just short of the 0.2 s delay; the 2 frames after the loop make 13, or
  // 0.217 s, just past it. Changing either count moves the check off that edge.
  for (int i = 0; i < 11; ++i) {
    frames(1);
    largest = std::max(largest, size_of(*fancy).x);
  }
  EXPECT_EQ(lines->enables, enablesAtStart) << "not before 0.2 s";
  frames(2);
  EXPECT_EQ(lines->enables, enablesAtStart + 1) << "restarted once, 0.2 s after the release";
  EXPECT_GT(largest, 200.f);
  EXPECT_LE(largest, 240.f) << "never beyond 120 %";
  // Two more seconds show that the restart does not repeat and that the swell ends on the base
  // size.
  frames(120);
  EXPECT_EQ(lines->enables, enablesAtStart + 1);
  EXPECT_EQ(size_of(*fancy).x, 200.f) << "back to its base size exactly";
  EXPECT_EQ(size_of(*fancy).y, 100.f);
}

TEST_F(ButtonsTest, QuadButtonSwapsItsSpriteAndKeepsTheSizeItReachedIn03Seconds) {
  QuadButton& button = quad("Quad", 0, 0);
  frames(1);
  input.pointer_down(50, 50);
  frames(1);
  EXPECT_EQ(button.get_component<engine::ui::Image>()->sprite, sunk) << "swapped at once";
  // With the frame before, 31 frames have passed, while 0.3 s is 18, so the animation is over and
  // the size is held.
  frames(30);
  EXPECT_FALSE(button.NeedUpdate());
  const Vec2 held = size_of(button);
  EXPECT_NEAR(held.x, 160, 0.2f);
  EXPECT_NE(held.x, 160.f) << "stopped short of the target at 0.3 s";
  frames(30);
  EXPECT_EQ(size_of(button).x, held.x) << "and stays there";
  input.pointer_up(50, 50);
  frames(1);
  EXPECT_EQ(button.get_component<engine::ui::Image>()->sprite, raised);
  frames(30);
  EXPECT_NEAR(size_of(button).x, 200, 0.2f);
}

TEST_F(ButtonsTest, ShadowButtonSinksIntoItsShadowAndComesBack) {
  ShadowButton* button = nullptr;
  engine::ui::DropShadow* shadow = nullptr;
  make([&]() -> engine::Object& {
    auto& img = pressable("Shadow", 100, 100, 200, 100);
    shadow = &img.object().add_component<engine::ui::DropShadow>();
    shadow->offset = {6, 16};
    button = &img.object().add_component<ShadowButton>();
    return img.object();
  });
  auto& rect = *button->get_component<engine::ui::RectTransform>();
  frames(1);
  const Vec2 start = rect.local_position();
  input.pointer_down(150, 150);
  // The drop of 16 equals the shadow's vertical offset: position plus offset is start.y + 16 both
  // before and after, so the button moves down onto a shadow that keeps its height.
  frames(31);
  EXPECT_EQ(rect.local_position().x, start.x) << "the horizontal offset moves the shadow only";
  EXPECT_EQ(rect.local_position().y, start.y + 16);
  EXPECT_EQ(shadow->offset.x, 0);
  EXPECT_EQ(shadow->offset.y, 0);
  input.pointer_up(150, 150);
  frames(31);
  EXPECT_EQ(rect.local_position().y, start.y);
  EXPECT_EQ(shadow->offset.x, 6);
  EXPECT_EQ(shadow->offset.y, 16);
}

TEST_F(ButtonsTest, ButtonFeedbackFollowsThePressesOfItsOwnButton) {
  ButtonFeedback* feedback = nullptr;
  make([&]() -> engine::Object& {
    auto& img = pressable("Feedback", 0, 0, 200, 100);
    image(img.object(), "Glyph", 50, 25, 100, 50, {0, 0, 0, 255});
    feedback = &img.object().add_component<ButtonFeedback>();
    return img.object();
  });
  pressable("Other", 300, 0, 100, 100);
  frames(1);
  // The glyph is the only child created, hence child 0. It is watched because it must shrink along
  // with the button's own rect.
  auto& glyph = feedback->object().child(0).transform();
  input.pointer_down(50, 50);
  frames(1);
  // 200 * 0.95 = 190, reached in a single frame: this widget steps to its size and does not ease.
  EXPECT_NEAR(size_of(*feedback).x, 190, 1e-3);
  EXPECT_FLOAT_EQ(glyph.scale_x, 0.95f);
  input.pointer_up(700, 700);
  frames(1);
  // Back after a press of one frame, so the 6-frame minimum of the sinking buttons does not apply
  // here.
  EXPECT_EQ(size_of(*feedback).x, 200);
  EXPECT_EQ(glyph.scale_x, 1);
  // x 350 lies on "Other", which spans 300..400, and outside the feedback's own 0..200.
  input.pointer_down(350, 50);
  frames(1);
  EXPECT_FALSE(feedback->SizedUp()) << "another button's press";
}

// ---- The easing every widget shares ------------------------------------------------------------

TEST(PerFrameEasing, ReachesItsTargetExactlyWithoutOvershootWhateverTheFrame) {
  struct Case {
    float from, to, rate, dt;
  };
  const Case cases[] = {
      {200, 160, 10, 1.0f / 60}, {160, 240, 15, 1.0f / 60},
      {0, 1, 4, 1.0f / 60},      {1.5f, 1, 4, 1.0f / 30},
      {100, -50, 20, 1.0f / 60}, {0, 300, 20, 0.25f},  // a hitch
      {5, 5, 10, 1.0f / 60},     {0, 1, 10, 0},
  };
  for (const Case& c : cases) {
    float value = c.from;
    int frames = 0;
    // The cap turns an easing that stalls short of its target into a failed check instead of an
    // endless loop. The case with dt 0 runs through all 2000 turns without moving; 5 to 5 takes
    // none.
    for (; frames < 2000 && value != c.to; ++frames) {
      float next = EaseToward(value, c.to, c.rate, c.dt);
      const bool rising = c.to > c.from;
      // Each step must lie between the last value and the target, so both overshooting and backing
      // away fail. For 200 to 160 that means next <= value and next >= 160.
      EXPECT_TRUE(rising ? next >= value && next <= c.to : next <= value && next >= c.to)
          << c.from << " -> " << c.to << " rate " << c.rate << " dt " << c.dt;
      value = next;
    }
    if (c.dt > 0)
      EXPECT_EQ(value, c.to) << c.from << " -> " << c.to << " rate " << c.rate;
    else
      EXPECT_EQ(value, c.from) << "no time, no move";
  }
  // Rate times dt is 5 here; an unlimited step of that fraction would go to 1500. The table allows
  // many steps, this line just one.
  EXPECT_EQ(EaseToward(0, 300, 20, 0.25f), 300) << "a long frame lands on the target";
}

// ---- A press is silent ------------------------------------------------------------------------

// A pressable button only animates: the sounds are the screens' own (a palette color's flight,
// a wrong color's fail), so a tutorial's wrong pick stays silent and nothing is heard twice.
TEST_F(ButtonsTest, APressOfAButtonPlaysNoSound) {
  engine::Object& root = make([&]() -> engine::Object& {
    engine::Object& o = scene->create_object("Sound");
    o.add_component<Tintwise::Core::SoundManager>();
    o.add_component<Tintwise::Utils::ManagersInit>();
    return o;
  });
  auto* sound = root.get_component<Tintwise::Core::SoundManager>();
  QuadButton& play = quad("Play", 0, 0);
  frames(1);
  input.pointer_down(50, 50);
  frames(1);
  // The silence below proves something only if the press really took hold.
  ASSERT_TRUE(play.Pressed());
  input.pointer_up(50, 50);
  // Long enough for the release to play as well, so it is covered by the check for silence.
  frames(10);
  EXPECT_TRUE(sound->Played().empty());
}

}  // namespace
