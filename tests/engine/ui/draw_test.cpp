// Headless screenshots of canvases checked at known pixels.
#include <gtest/gtest.h>

#include "engine/scene/camera.h"
#include "engine/ui/ui_fixture.h"
#include "engine/ui/window_fill.h"

using namespace engine;
using namespace engine::ui;
using testing_support::near;

namespace {

// Also what an untouched pixel reads in the tests that have no camera.
constexpr Rgba kBlack{0, 0, 0, 255};
constexpr Rgba kRed{255, 0, 0, 255};
constexpr Rgba kBlue{0, 0, 255, 255};

class DrawTest : public testing_support::UiTest {};

// One row of the fill table. The origin is a plain int whose meaning depends on the method: the
// straight fills take an edge, the radial one the side its centre lies on.
struct FillCase {
  const char* name;
  FillMethod method;
  int origin;
  float amount;
  // Both are needed: the filled pixel alone would also pass if the whole image were drawn.
  Vec2 filled, empty;  // a pixel inside the fill, one outside it
};

// A 100x100 image at (100, 100).
const FillCase kFills[] = {
    {"horizontal left", FillMethod::Horizontal, kOriginLeft, 0.5f, {125, 150}, {175, 150}},
    {"horizontal right", FillMethod::Horizontal, kOriginRight, 0.5f, {175, 150}, {125, 150}},
    {"vertical bottom", FillMethod::Vertical, kOriginBottom, 0.5f, {150, 175}, {150, 125}},
    {"vertical top", FillMethod::Vertical, kOriginTop, 0.5f, {150, 125}, {150, 175}},
    {"radial bottom half", FillMethod::Radial180, kOriginBottom, 0.5f, {120, 150}, {180, 150}},
    {"radial bottom quarter", FillMethod::Radial180, kOriginBottom, 0.25f, {110, 190}, {130, 110}},
    {"radial left half", FillMethod::Radial180, kRadialLeft, 0.5f, {150, 120}, {150, 180}},
    {"radial top half", FillMethod::Radial180, kRadialTop, 0.5f, {180, 150}, {120, 150}},
    {"radial right half", FillMethod::Radial180, kRadialRight, 0.5f, {150, 180}, {150, 120}},
    {"radial full", FillMethod::Radial180, kRadialTop, 1.0f, {105, 105}, {95, 150}},
};

// One image serves all rows, and each row sets method, origin and amount, so nothing carries over.
// For the radial quarter the centre is (150, 200) and the sweep 45 degrees from the left: (110,
// 190) lies at about 14 degrees and is red, (130, 110) at about 77 and stays black. A full image
// has no empty part, so the last row looks just outside it, at x 95.
TEST_F(DrawTest, FilledImagesRevealTheirPartFromTheOrigin) {
  auto& img = image(*canvas_object, "Fill", 100, 100, 100, 100, kRed);
  img.type = ImageType::Filled;
  for (const FillCase& c : kFills) {
    SCOPED_TRACE(c.name);
    img.fill_method = c.method;
    img.fill_origin = c.origin;
    img.fill_amount = c.amount;
    engine::Image shot = draw();
    EXPECT_EQ(shot.at(int(c.filled.x), int(c.filled.y)), kRed);
    EXPECT_EQ(shot.at(int(c.empty.x), int(c.empty.y)), kBlack);
  }
}

TEST_F(DrawTest, ZeroFillDrawsNothing) {
  auto& img = image(*canvas_object, "Fill", 100, 100, 100, 100, kRed);
  img.type = ImageType::Filled;
  for (FillMethod m : {FillMethod::Horizontal, FillMethod::Vertical, FillMethod::Radial180}) {
    img.fill_method = m;
    img.fill_amount = 0;
    EXPECT_EQ(draw().at(150, 150), kBlack);
  }
}

// Alpha 128 is 128/255, about 0.502, so the overlap keeps 128 of the red and 127 of the blue
// below. Rounding may differ by a little, hence the tolerant comparison.
TEST_F(DrawTest, AlphaBlendsOverWhatIsBelow) {
  image(*canvas_object, "Back", 0, 0, 200, 200, kBlue);
  image(*canvas_object, "Front", 0, 0, 100, 100, {255, 0, 0, 128});
  engine::Image shot = draw();
  EXPECT_TRUE(near(shot.at(50, 50), {128, 0, 127, 255})) << shot.at(50, 50);
  EXPECT_EQ(shot.at(150, 150), kBlue);
}

// Nested groups multiply: the first image gets 0.5 and shows 128 on black, the second gets 0.5 *
// 0.5 = 0.25 and shows 64.
TEST_F(DrawTest, CanvasGroupAlphaMultipliesItsChildren) {
  Object& group = rect(*canvas_object, "Group", 0, 0, 400, 400);
  group.add_component<CanvasGroup>().alpha = 0.5f;
  Object& inner = rect(group, "Inner", 0, 0, 400, 400);
  inner.add_component<CanvasGroup>().alpha = 0.5f;
  image(group, "Half", 0, 0, 100, 100, {255, 255, 255, 255});
  image(inner, "Quarter", 200, 0, 100, 100, {255, 255, 255, 255});
  engine::Image shot = draw();
  EXPECT_TRUE(near(shot.at(50, 50), {128, 128, 128, 255})) << shot.at(50, 50);
  EXPECT_TRUE(near(shot.at(250, 50), {64, 64, 64, 255})) << shot.at(250, 50);
}

// The pixel (75, 75) lies in both images. The order 10 against 5 puts red on top, and 0 against 5
// puts blue there, with no change to the hierarchy between the two draws.
TEST_F(DrawTest, HigherSortingOrderDrawsOnTopWhateverTheHierarchy) {
  Object& top = scene->create_object("Top");
  top.add_component<Canvas>().sorting_order = 5;
  image(top, "Blue", 0, 0, 100, 100, kBlue);
  canvas->sorting_order = 10;  // the first canvas, now above
  image(*canvas_object, "Red", 50, 50, 100, 100, kRed);
  EXPECT_EQ(draw().at(75, 75), kRed);
  canvas->sorting_order = 0;
  EXPECT_EQ(draw().at(75, 75), kBlue);
}

TEST_F(DrawTest, LaterSiblingsDrawOverEarlierOnes) {
  image(*canvas_object, "First", 0, 0, 100, 100, kRed);
  auto& second = image(*canvas_object, "Second", 50, 50, 100, 100, kBlue);
  EXPECT_EQ(draw().at(75, 75), kBlue);
  // Moving the blue image to the front of the sibling list makes it the first one drawn, so red
  // now covers it.
  second.object().set_sibling_index(0);
  EXPECT_EQ(draw().at(75, 75), kRed);
}

// Each way of hiding is undone before the next is tried, so every black pixel has a single cause.
TEST_F(DrawTest, HiddenObjectsDisabledGraphicsAndDisabledCanvasesDrawNothing) {
  Object& parent = rect(*canvas_object, "Parent", 0, 0, 100, 100);
  auto& child = image(parent, "Child", 0, 0, 100, 100, kRed);
  // Without this check a picture that was never drawn would pass all the others.
  ASSERT_EQ(draw().at(50, 50), kRed);
  parent.set_active(false);
  EXPECT_EQ(draw().at(50, 50), kBlack);
  parent.set_active(true);
  child.set_enabled(false);
  EXPECT_EQ(draw().at(50, 50), kBlack);
  child.set_enabled(true);
  canvas->set_enabled(false);
  EXPECT_EQ(draw().at(50, 50), kBlack);
}

TEST_F(DrawTest, CameraClearColorIsTheBackground) {
  scene->create_object("Camera").add_component<Camera>().clear_color = {10, 20, 30, 255};
  EXPECT_EQ(draw().at(5, 5), (Rgba{10, 20, 30, 255}));
}

// The canvas is 1080x1920, so the scale is 1080 / 1920 = 0.5625 and its left edge falls at 960 -
// 303.75 = 656.25. That puts x 660 inside and x 650 in the bar.
TEST_F(DrawTest, WideOutputLetterboxesTheCanvasInTheMiddle) {
  // Green, so that a camera colour spilling into the bars could not pass for their black.
  scene->create_object("Camera").add_component<Camera>().clear_color = {0, 255, 0, 255};
  Object& full = canvas_object->create_child("Full");
  auto& rt = full.add_component<RectTransform>();
  // Anchors on opposite corners with no extra size stretch the image over its whole parent.
  rt.set_anchors({0, 0}, {1, 1});
  rt.set_size_delta({0, 0});
  full.add_component<ui::Image>().color = kRed;
  // 1920x1080: the canvas is scaled to 1080 high, 607.5 wide, centred.
  engine::Image shot = draw(1920, 1080);
  EXPECT_EQ(shot.at(100, 540), kBlack);
  EXPECT_EQ(shot.at(1820, 540), kBlack);
  EXPECT_EQ(shot.at(960, 540), kRed);
  EXPECT_EQ(shot.at(960 - 300, 5), kRed);
  EXPECT_EQ(shot.at(960 - 310, 540), kBlack);
}

// A WindowFill carries a background into the bars of a window of another shape, while the
// canvas keeps its place: stretched (a gradient), or continued by the picture's edge colors.
TEST_F(DrawTest, AWindowFillCoversTheBarsAndTheCanvasStaysCentred) {
  auto full = [&](const char* name) -> Object& {
    Object& o = canvas_object->create_child(name);
    auto& rt = o.add_component<RectTransform>();
    rt.set_anchors({0, 0}, {1, 1});
    rt.set_size_delta({0, 0});
    return o;
  };
  // A picture whose left third is blue, the rest red; a dot marks the canvas's centre.
  engine::Image halves(90, 160, kRed);
  for (int y = 0; y < 160; ++y)
    for (int x = 0; x < 30; ++x) halves.pixels[size_t(y) * 90 + x] = kBlue;
  Object& picture = full("Picture");
  picture.add_component<ui::Image>().sprite = engine::Sprite::from_image("halves", halves);
  auto& fill = picture.add_component<WindowFill>();
  fill.mode = WindowFill::Mode::Edges;
  image(*canvas_object, "Dot", 530, 950, 20, 20, {0, 255, 0, 255});
  frames(1);  // the fill reads the picture's edges as it starts
  // 1920x1080: the canvas is 607.5 wide in the middle, from x = 656.
  engine::Image wide = draw(1920, 1080);
  EXPECT_EQ(wide.at(100, 540), kBlue) << "the left bar continues the left edge";
  EXPECT_EQ(wide.at(1820, 540), kRed) << "the right bar the right edge";
  EXPECT_EQ(wide.at(700, 540), kBlue) << "the picture itself is not stretched";
  EXPECT_EQ(wide.at(900, 540), kRed);
  EXPECT_EQ(wide.at(960, 540), (Rgba{0, 255, 0, 255})) << "the canvas stays centred";
  // No bar-to-canvas seam: the pixel column where the canvas begins.
  for (int x = 650; x < 662; ++x) EXPECT_EQ(wide.at(x, 540), kBlue) << x;

  // Stretched: the picture is drawn out over the whole window, its left third over the left.
  fill.mode = WindowFill::Mode::Stretch;
  wide = draw(1920, 1080);
  EXPECT_EQ(wide.at(100, 540), kBlue);
  EXPECT_EQ(wide.at(700, 540), kRed) << "a third of the window is blue";
  EXPECT_EQ(wide.at(1820, 540), kRed);
  // A tall window: bars above and below, the canvas 1080 wide, from y = 540.
  engine::Image tall = draw(1080, 3000);
  EXPECT_EQ(tall.at(10, 5), kBlue);
  EXPECT_EQ(tall.at(500, 2990), kRed);
  EXPECT_EQ(tall.at(540, 1500), (Rgba{0, 255, 0, 255}));

  // Without a fill the bars stay black.
  fill.set_enabled(false);
  wide = draw(1920, 1080);
  EXPECT_EQ(wide.at(100, 540), kBlack);
  EXPECT_EQ(wide.at(1820, 540), kBlack);
}

// A phone's notch and system bars: the canvas keeps out of the safe area, as large as it
// fits in what is left, and a window fill still covers the whole screen, under them too. The
// pointer maps through the same placement.
TEST_F(DrawTest, TheCanvasKeepsOutOfTheSafeAreaAndTheFillGoesUnderIt) {
  Object& back = canvas_object->create_child("Back");
  auto& rt = back.add_component<RectTransform>();
  rt.set_anchors({0, 0}, {1, 1});
  rt.set_size_delta({0, 0});
  back.add_component<ui::Image>().color = kBlue;
  back.add_component<WindowFill>();
  image(*canvas_object, "Dot", 530, 950, 20, 20, kRed);
  image(*canvas_object, "Top", 0, 0, 1080, 10, {0, 255, 0, 255});
  frames(1);
  struct Case {
    const char* name;
    int width, height;
    engine::Insets insets;
    engine::Vec2 centre;  // the canvas's centre in the output
    float scale;
  };
  const Case cases[] = {
      // 9:21 portrait, a notch deeper than the bar above the canvas: the canvas moves down.
      {"portrait notch", 1080, 2520, {400, 0, 100, 0}, {540, 1410}, 1},
      // The same phone turned: the notch on the left, the canvas beside it.
      {"landscape notch", 2520, 1080, {0, 0, 60, 150}, {150 + 1185, 510}, 1020.f / 1920},
      // Insets that leave no room are not a screen's: the canvas takes the whole output.
      {"nonsense", 1080, 2520, {1500, 0, 1500, 0}, {540, 1260}, 1},
  };
  for (const Case& c : cases) {
    SCOPED_TRACE(c.name);
    draw(c.width, c.height);
    renderer->set_safe_area(c.insets);
    const engine::Viewport v = renderer->viewport();
    EXPECT_NEAR(v.scale, c.scale, 1e-4);
    EXPECT_NEAR(v.x + 540 * v.scale, c.centre.x, 0.5);
    EXPECT_NEAR(v.y + 960 * v.scale, c.centre.y, 0.5);
    engine::Image shot = draw(c.width, c.height);
    EXPECT_EQ(shot.at(int(c.centre.x), int(c.centre.y)), kRed);
    const engine::Vec2 logical = renderer->to_logical(c.centre.x, c.centre.y);
    EXPECT_NEAR(logical.x, 540, 0.5);
    EXPECT_NEAR(logical.y, 960, 0.5);
    // The canvas's top row is below the notch; the fill is under the notch and the bars.
    EXPECT_GE(v.y, c.insets.top > 1000 ? 0 : c.insets.top);
    EXPECT_EQ(shot.at(int(v.x + 540 * v.scale), int(v.y + 2)), (Rgba{0, 255, 0, 255}));
    EXPECT_EQ(shot.at(2, 2), kBlue);
    EXPECT_EQ(shot.at(c.width - 3, c.height - 3), kBlue);
  }
}

// A 40x20 picture in a 100x100 rectangle is scaled by 2.5 to 100x50 and covers y 25 to 75. The
// rows 10 and 90 therefore stay black. The sprite is white, so the red tint shows unchanged.
TEST_F(DrawTest, PreserveAspectCentresThePictureInItsRectangle) {
  auto& img = image(*canvas_object, "Wide", 0, 0, 100, 100, kRed);
  img.sprite = testing_support::solid_sprite({255, 255, 255, 255}, 40, 20);
  img.preserve_aspect = true;
  engine::Image shot = draw();
  EXPECT_EQ(shot.at(50, 10), kBlack);
  EXPECT_EQ(shot.at(50, 50), kRed);
  EXPECT_EQ(shot.at(50, 90), kBlack);
}

// The image covers y 100 to 200 and its shadow 120 to 220. At 150 both are present and the image
// wins, at 210 there is only shadow, and 95 is above both.
TEST_F(DrawTest, DropShadowDrawsUnderTheImageAtItsOffset) {
  auto& img = image(*canvas_object, "Button", 100, 100, 100, 100, kRed);
  auto& shadow = img.object().add_component<DropShadow>();
  shadow.offset = {0, 20};
  shadow.color = {0, 0, 255, 255};
  engine::Image shot = draw();
  EXPECT_EQ(shot.at(150, 150), kRed);
  EXPECT_EQ(shot.at(150, 210), kBlue);
  EXPECT_EQ(shot.at(150, 95), kBlack);
}

TEST_F(DrawTest, RotationAndScaleFollowTheTransform) {
  auto& img = image(*canvas_object, "Bar", 0, 0, 200, 20, kRed);
  auto& rt = *img.object().get_component<RectTransform>();
  // The pivot is set before the position, because the position places the pivot and the rotation
  // turns around it.
  rt.pivot = {0.5f, 0.5f};
  rt.set_world_position({500, 500});
  rt.set_rotation(90);  // now 20 wide, 200 high
  engine::Image shot = draw();
  EXPECT_EQ(shot.at(500, 590), kRed);
  EXPECT_EQ(shot.at(590, 500), kBlack);
  // The scale applies before the rotation: doubling the bar's own height of 20 widens it on screen
  // to 40, from x 480 to 520. The pixel at 515 was outside before, when the bar ended at 510.
  rt.set_scale({1, 2});
  EXPECT_EQ(draw().at(515, 500), kRed);
}

}  // namespace
