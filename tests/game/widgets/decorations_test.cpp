// The decorative widgets on the fixed 1/60 s clock (a long frame is made with the time scale),
// and every widget's answer to scene data it did not get.
#include <gtest/gtest.h>

#include <cmath>
#include <set>

#include "engine/core/world.h"
#include "game/widgets/FancyButton.h"
#include "game/widgets/GifAnim.h"
#include "game/widgets/PanelColorChanges.h"
#include "game/widgets/ParticleButton.h"
#include "game/widgets/Rotator.h"
#include "game/widgets/SettingsUI.h"
#include "game/widgets/ShadowButton.h"
#include "game/widgets/ToggleButton.h"
#include "game/widgets/ToggleController.h"
#include "game/widgets/ToggleQuad.h"
#include "widgets_fixture.h"

using engine::Vec2;

namespace {

// Frames have a fixed length in these tests, so a hitch is imitated by stretching game time and
// not by waiting.
class DecorationsTest : public testing_support::WidgetTest {
 protected:
  // One frame of `seconds` of game time.
  void LongFrame(double seconds) {
    // One step then counts as the wanted time: 1.0 s over a step of 1/60 s gives a scale of 60.
    // The scale goes back to 1 afterwards so that later frames are normal again.
    world.time().set_time_scale(seconds / testing_support::kStep);
    frames(1);
    world.time().set_time_scale(1);
  }
};

// ---- GifAnim -----------------------------------------------------------------------------------

struct GifCase {
  const char* name;
  int frameCount;
  bool loop;
  // A positive value starts the animation in the future, so the elapsed time is negative at first.
  double startIn;              // seconds from now the animation is told to start
  std::vector<double> frames;  // game seconds of each frame run
  int shownIndex;              // the frame showing afterwards, -1: none set
  // Both are the state after the last frame has run. An animation that does not loop stops and
  // turns invisible as soon as its last picture comes up.
  bool playing, visible;
};

// Lets GoogleTest print the case's name instead of the struct's bytes when a case fails.
std::ostream& operator<<(std::ostream& os, const GifCase& c) {
  return os << c.name;
}

class GifAnimCases : public DecorationsTest, public testing::WithParamInterface<GifCase> {};

// The picture is chosen from elapsed time and not by counting frames, which is why the cases mix
// normal frames with a frame of a whole second.
TEST_P(GifAnimCases, ShowsTheFrameOfTheElapsedTime) {
  const GifCase& c = GetParam();
  std::vector<engine::SpriteRef> sprites;
  // Each picture is a sprite of its own, so comparing the references below tells exactly which
  // index is showing.
  for (int i = 0; i < c.frameCount; ++i)
    sprites.push_back(testing_support::solid_sprite({uint8_t(i * 20), 0, 0, 255}));
  auto& img = image(*canvas_object, "Gif", 0, 0, 100, 100, {10, 20, 30, 255});
  auto& gif = img.object().add_component<GifAnim>();
  gif.gifFrames = sprites;
  gif.framesPerSecond = 24;
  gif.isLoop = c.loop;
  // StartAnimation takes a point on the game clock, not a delay, so the offset is added to the
  // current time.
  gif.StartAnimation(float(world.time().time() + c.startIn));
  for (double seconds : c.frames) LongFrame(seconds);
  if (c.shownIndex < 0)
    EXPECT_EQ(img.sprite, nullptr);
  else
    EXPECT_EQ(img.sprite, sprites[c.shownIndex]);
  EXPECT_EQ(gif.Playing(), c.playing);
  // The unusual color 10, 20, 30 would reveal a widget that hides or shows the image by
  // overwriting the whole color.
  EXPECT_EQ(img.color, (engine::Rgba{10, 20, 30, uint8_t(c.visible ? 255 : 0)}))
      << "only the alpha changes";
}

const double k = testing_support::kStep;
// The expected index is elapsed time times 24, rounded down. After 22 frames that is 22 / 60 × 24
// = 8.8, index 8; after 23 it is 9.2, index 9. A second more takes the time past the ten pictures:
// without looping the index is held at 9, with looping 24.4 becomes 24 modulo 10, index 4.
INSTANTIATE_TEST_SUITE_P(
    Widgets, GifAnimCases,
    testing::Values(
        // 10 frames at 24 a second: the last one (9/24 s) comes up on the 23rd frame.
        GifCase{"BeforeTheLastFrame", 10, false, 0, std::vector<double>(22, k), 8, true, true},
        GifCase{"HiddenWhenTheLastFrameComesUp", 10, false, 0, std::vector<double>(23, k), 9, false,
                false},
        GifCase{"ALongFrameSkippingPastTheEndStillStopsOnTheLast",
                10,
                false,
                0,
                {k, k, 1.0},
                9,
                false,
                false},
        GifCase{"LoopingWrapsAfterALongFrame", 10, true, 0, {k, 1.0}, 4, true, true},  // 24.4
        GifCase{"NoFramesDoesNothing", 0, false, 0, {k, 1.0}, -1, true, true},
        GifCase{"AStartInTheFutureShowsTheFirstFrame", 10, true, 0.5, {k, k}, 0, true, true}),
    [](const auto& info) { return std::string(info.param.name); });

// The image begins with alpha 0, so an alpha of 255 right after creation can only come from the
// automatic start.
TEST_F(DecorationsTest, GifAnimStartedAtCreationAndStoppedByHand) {
  GifAnim* gif = nullptr;
  auto sprite = testing_support::solid_sprite({1, 2, 3, 255});
  make([&]() -> engine::Object& {
    auto& img = image(*canvas_object, "Gif", 0, 0, 10, 10, {255, 255, 255, 0});
    gif = &img.object().add_component<GifAnim>();
    gif->gifFrames = {sprite};
    gif->isLoop = true;
    gif->startInmediately = true;
    return img.object();
  });
  auto& img = *gif->get_component<engine::ui::Image>();
  // No frame has run yet: playing and being visible are part of the start, while the sprite is
  // first set by the next frame.
  EXPECT_TRUE(gif->Playing());
  EXPECT_EQ(img.color.a, 255);
  frames(1);
  EXPECT_EQ(img.sprite, sprite);
  // A looping animation does not end by itself. Stopping it hides the image in the call, without
  // waiting for a frame.
  gif->StopAnimation();
  EXPECT_EQ(img.color.a, 0);
}

// ---- PanelColorChanges -------------------------------------------------------------------------

TEST_F(DecorationsTest, PanelsStartOnDifferentColorsAndAllMoveOnTogether) {
  const std::vector<Tintwise::Utils::Color> colors = {{1, 0, 0, 1}, {0, 1, 0, 1}, {0, 0, 1, 1}};
  // The starting colors are drawn at random, so several seeds are tried; one seed could give
  // different colors by luck.
  for (uint64_t seed = 1; seed <= 12; ++seed) {
    world.random().reseed(seed);
    PanelColorChanges* changes = nullptr;
    make([&]() -> engine::Object& {
      engine::Object& root = rect(*canvas_object, "Panels", 0, 0, 300, 100);
      changes = &root.add_component<PanelColorChanges>();
      for (int i = 0; i < 3; ++i)
        changes->panels.push_back(&image(root, "Panel", 100.f * i, 0, 100, 100, {}));
      changes->colors = colors;
      changes->timeBetweenColors = 1;
      return root;
    });
    frames(1);
    // This is a copy, because the widget's own indexes move on during the frames below.
    const std::vector<int> start = changes->ActualIndexes();
    // Three panels and a set of three distinct indexes mean that no color is used twice.
    EXPECT_EQ(std::set<int>(start.begin(), start.end()), (std::set<int>{0, 1, 2})) << seed;
    for (int p = 0; p < 3; ++p)
      EXPECT_EQ(changes->panels[p]->color.a, 255) << "opaque whatever the list says";
    // Sixty frames are the one second between colors, so each panel is one color further, and
    // index 2 wraps to 0 by (2 + 1) % 3.
    frames(60);
    for (int p = 0; p < 3; ++p) EXPECT_EQ(changes->ActualIndexes()[p], (start[p] + 1) % 3);
    // The old panels are removed before the next seed, so the rounds do not pile up on the canvas.
    changes->object().destroy();
    frames(1);
  }
}

TEST_F(DecorationsTest, PanelsHalfwayBetweenTwoColorsShowTheirMix) {
  PanelColorChanges* changes = nullptr;
  make([&]() -> engine::Object& {
    engine::Object& root = rect(*canvas_object, "Panels", 0, 0, 100, 100);
    changes = &root.add_component<PanelColorChanges>();
    changes->panels.push_back(&image(root, "Panel", 0, 0, 100, 100, {}));
    // Both colors have alpha 0, yet the panel must be shown opaque: only red, green and blue are
    // taken from the list.
    changes->colors = {{0, 0, 0, 0}, {1, 1, 1, 0}};
    changes->timeBetweenColors = 1;
    return root;
  });
  // Thirty frames are half of the one-second change, which gives 0.5 × 255 = 127.5, so the check
  // allows a difference of 1 from 128.
  frames(30);  // black to white or white to black: mid grey either way
  EXPECT_NEAR(changes->panels[0]->color.r, 128, 1);
  EXPECT_EQ(changes->panels[0]->color.a, 255);
}

// ---- ParticleButton, Rotator, SettingsUI -------------------------------------------------------

TEST_F(DecorationsTest, BubblesWaitAtTheBottomThenRiseAndStartOverPastTheTop) {
  world.random().reseed(7);  // no delay drawn shorter than the first frame
  ParticleButton* button = nullptr;
  engine::ui::RectTransform* area = nullptr;
  make([&]() -> engine::Object& {
    // The area spans x 100 to 300 and y 500 to 900, with y growing downward, so the bubbles start
    // at 900 and rise toward 500.
    area =
        rect(*canvas_object, "Area", 100, 500, 200, 400).get_component<engine::ui::RectTransform>();
    auto& img = pressable("Bubbles", 150, 800, 100, 100);
    button = &img.object().add_component<ParticleButton>();
    button->area = area;
    // At 400 units a second a bubble crosses the 400-unit area in one second, so it makes several
    // rounds during the test.
    button->speed = 400;
    for (int i = 0; i < 6; ++i)
      button->particles.push_back(image(*canvas_object, "Bubble", 0, 0, 10, 10, {})
                                      .get_component<engine::ui::RectTransform>());
    return img.object();
  });
  frames(1);
  for (auto* p : button->particles) {
    EXPECT_FALSE(p->object().active_self()) << "hidden until its delay is over";
    EXPECT_NEAR(p->world_position().y, 900, 1e-3) << "on the bottom edge";
    EXPECT_GE(p->world_position().x, 100);
    EXPECT_LE(p->world_position().x, 300);
  }
  float lowest = 900, breathing = 1;
  for (int i = 0; i < 330; ++i) {  // 5.5 s: every delay is over
    frames(1);
    for (auto* p : button->particles) {
      if (!p->object().active_self()) continue;
      // A bubble moves 400 / 60, about 6.7 units, in a frame. It may pass the top edge by that one
      // move before it starts over at the bottom.
      EXPECT_GE(p->world_position().y, 500 - 400 * testing_support::kStep)
          << "never far past the top";
      EXPECT_LE(p->world_position().y, 900);
      // The smallest y is the highest point reached on screen.
      lowest = std::min(lowest, p->world_position().y);
    }
    // The button itself pulses between scale 1 and about 1.1 while the bubbles move, so the
    // largest scale seen is kept for the check after the loop.
    breathing = std::max(breathing, button->object().transform().scale_x);
    EXPECT_GE(button->object().transform().scale_x, 1);
  }
  for (auto* p : button->particles) EXPECT_TRUE(p->object().active_self());
  EXPECT_LT(lowest, 520) << "they reach the top";
  EXPECT_NEAR(breathing, 1.1f, 0.01f);
}

// Five seconds at 400 degrees a second are 2000 degrees, five turns and 200 degrees. The stored
// angle has to be reduced to within one turn and still point in the same direction.
TEST_F(DecorationsTest, RotatorKeepsItsTargetWithinOneTurnBothWays) {
  for (float speed : {400.f, -400.f}) {
    auto& target = rect(*canvas_object, "Wheel", 0, 0, 10, 10);
    auto& rotator = target.add_component<Rotator>();
    rotator.target = &target;
    rotator.rotationSpeed = speed;
    frames(300);  // 5 s: 2000 degrees
    float angle = target.transform().rotation;
    EXPECT_LE(std::abs(angle), 360) << speed;
    // The two angles may differ by whole turns. A remainder just below 360 also means a match, as
    // 359.99 is only 0.01 away, so the shorter way round is measured next.
    float off = std::fmod(std::abs(angle - speed * 5), 360.f);
    EXPECT_LT(std::min(off, 360 - off), 0.1f) << speed << ": " << angle;
    target.destroy();
    frames(1);
  }
}

// A period of 2 s is 120 frames, so after 60 frames the texture has moved by half its width.
TEST_F(DecorationsTest, SettingsGradientScrollsOneWidthPerPeriod) {
  auto& strip = rect(*canvas_object, "Gradient", 0, 0, 10, 10);
  auto material = std::make_shared<engine::fx::Material>();
  auto& settings = strip.add_component<SettingsUI>();
  settings.gradientMat = material;
  settings.timeToCompleteGradientAnimation = 2;
  frames(60);
  EXPECT_NEAR(material->main_texture_offset().x, 0.5f, 1e-4);
  EXPECT_EQ(material->main_texture_offset().y, 0);
  // Now 130 frames have run, past the end of the period, so the offset must have wrapped to a
  // small value instead of growing beyond 1. The tolerance of 0.02 is worth about 2.4 frames of
  // scrolling.
  frames(70);
  EXPECT_NEAR(material->main_texture_offset().x, 9.0f / 120, 0.02f) << "round again";
}

// ---- Scene data that is missing ----------------------------------------------------------------

struct Missing {
  const char* name;
  std::function<void(engine::Object&)> build;  // on a pressable "Widget" object of the canvas
  // Only a part of the log line has to match, so it can be cut before details that do not matter
  // to the case.
  const char* error;
};

std::ostream& operator<<(std::ostream& os, const Missing& m) {
  return os << m.name;
}

class MissingSceneData : public DecorationsTest, public testing::WithParamInterface<Missing> {};

// The widget is pressed three times, which gives it repeated chances to complain. Exactly one
// matching line is wanted, so a message logged again on each press or frame fails as surely as a
// missing one.
TEST_P(MissingSceneData, LogsOneLineNamingTheObjectAndDoesNothing) {
  // The capture is opened before the widget is built, so errors logged during its creation are
  // counted too.
  engine::log::Capture log;
  engine::ui::RectTransform* rect = nullptr;
  make([&]() -> engine::Object& {
    auto& img = pressable("Widget", 0, 0, 200, 100);
    rect = img.get_component<engine::ui::RectTransform>();
    GetParam().build(img.object());
    return img.object();
  });
  const engine::Vec2 size = rect->size();
  for (int i = 0; i < 3; ++i) {
    input.pointer_down(50, 50);
    frames(2);
    input.pointer_up(50, 50);
    frames(2);
  }
  const std::string expected = std::string(GetParam().error);
  int lines = 0;
  for (const std::string& line : log.errors())
    if (line.find(expected) != std::string::npos) ++lines;
  EXPECT_EQ(lines, 1) << "wanted one line with: " << expected;
  EXPECT_EQ(rect->size().x, size.x) << "nothing animated";
}

INSTANTIATE_TEST_SUITE_P(
    Widgets, MissingSceneData,
    testing::Values(
        Missing{"QuadButtonSprites", [](engine::Object& o) { o.add_component<QuadButton>(); },
                "QuadButton on 'Canvas/Widget' has no pressedSprite and releasedSprite"},
        Missing{"ShadowButtonShadow", [](engine::Object& o) { o.add_component<ShadowButton>(); },
                "ShadowButton on 'Canvas/Widget' has no DropShadow"},
        Missing{"ButtonController",
                [](engine::Object& o) {
                  // Leaving the fixture's canvas also changes the object's path, which is why the
                  // expected message says 'Widget' and not 'Canvas/Widget'.
                  o.set_parent(nullptr);  // a canvas of its own, with no controller
                  o.add_component<engine::ui::Canvas>();
                  o.add_component<FancyButton>();
                },
                "on 'Widget' has no ButtonController"},
        Missing{"ToggleButtonTick", [](engine::Object& o) { o.add_component<ToggleButton>(); },
                "ToggleButton on 'Canvas/Widget' has no pressedSprite"},
        Missing{"ToggleControllerToggle",
                [](engine::Object& o) { o.add_component<ToggleController>(); },
                "ToggleController on 'Canvas/Widget' has no Toggle"},
        Missing{"ToggleQuadImages",
                [](engine::Object& o) {
                  // The Toggle is supplied so that the complaint is about the missing checkMark.
                  o.add_component<engine::ui::Toggle>();
                  o.add_component<ToggleQuad>();
                },
                "ToggleQuad on 'Canvas/Widget' has no checkMark"},
        Missing{"PanelColors",
                [](engine::Object& o) {
                  auto& p = o.add_component<PanelColorChanges>();
                  // The same image is listed twice to get two panels with a single color between
                  // them, too few for the panels to differ.
                  p.panels = {o.get_component<engine::ui::Image>(),
                              o.get_component<engine::ui::Image>()};
                  p.colors = {{1, 0, 0, 1}};
                },
                "PanelColorChanges on 'Canvas/Widget' has no color for every panel (1 colors"},
        Missing{"ParticleArea", [](engine::Object& o) { o.add_component<ParticleButton>(); },
                "ParticleButton on 'Canvas/Widget' has no area"},
        Missing{"RotatorTarget", [](engine::Object& o) { o.add_component<Rotator>(); },
                "Rotator on 'Canvas/Widget' has no target"},
        Missing{"GradientMaterial", [](engine::Object& o) { o.add_component<SettingsUI>(); },
                "SettingsUI on 'Canvas/Widget' has no gradientMat"},
        Missing{"GifImage",
                [](engine::Object& o) {
                  // The pressable object comes with an Image, which has to go before GifAnim is
                  // added and started. The start is called by hand here, since the widget is not
                  // told to begin at creation.
                  o.get_component<engine::ui::Image>()->destroy();
                  o.add_component<GifAnim>().StartAnimation(0);
                },
                "GifAnim on 'Canvas/Widget' has no Image"}),
    [](const auto& info) { return std::string(info.param.name); });

}  // namespace
