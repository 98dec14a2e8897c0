// Rect transforms, layout rows, toggles and sliders.
#include <gtest/gtest.h>

#include "engine/ui/horizontal_layout.h"
#include "engine/ui/selectable.h"
#include "engine/ui/ui_fixture.h"

using namespace engine;
using namespace engine::ui;

namespace {

// Checks widget geometry and notifications against positions worked out by hand, in canvas units
// of 1080 by 1920 with y growing downwards. Most tests read the transforms directly; layout tests
// first run frames or call apply(), and one slider test also draws to confirm the pixels. Toggle
// and slider tests record each callback value in a vector, so both missing and surplus
// notifications show up.
class WidgetsTest : public testing_support::UiTest {};

void expect_near(Vec2 a, Vec2 b) {
  EXPECT_NEAR(a.x, b.x, 1e-3);
  EXPECT_NEAR(a.y, b.y, 1e-3);
}

TEST_F(WidgetsTest, AnchorsAndPivotPlaceTheRectangleInItsParent) {
  Object& o = canvas_object->create_child("Corner");
  auto& rt = o.add_component<RectTransform>();
  rt.set_anchor({1, 1});  // bottom-right of the screen
  rt.pivot = {1, 1};
  rt.set_size({200, 100});
  rt.set_anchored_position({-10, -20});
  Rect b = rt.world_bounds();
  // The pivot sits 10 left of and 20 above the screen's corner, and the rectangle extends back
  // from it: left edge 870, top edge 1800.
  EXPECT_NEAR(b.x, 1080 - 10 - 200, 1e-3);
  EXPECT_NEAR(b.y, 1920 - 20 - 100, 1e-3);
  expect_near(rt.anchored_position(), {-10, -20});
  // World position is that of the pivot, here the bottom-right corner, not the top-left of the
  // bounds.
  expect_near(rt.world_position(), {1070, 1900});
}

TEST_F(WidgetsTest, StretchedAnchorsSizeFromTheParent) {
  Object& o = canvas_object->create_child("Band");
  auto& rt = o.add_component<RectTransform>();
  rt.set_anchors({0, 0.25f}, {1, 0.75f});
  rt.set_size_delta({-100, 0});
  // Size is the anchor span plus the delta: 1080 - 100 = 980 wide, and half of 1920 = 960 high.
  expect_near(rt.size(), {980, 960});
  // set_size takes the final size, even with stretched anchors.
  rt.set_size({500, 100});
  expect_near(rt.size(), {500, 100});
}

TEST_F(WidgetsTest, WorldPositionGoesThroughScaledAndRotatedParents) {
  Object& parent = rect(*canvas_object, "Parent", 100, 100, 200, 200);
  auto& prt = *parent.get_component<RectTransform>();
  prt.set_scale({2, 2});
  Object& child = parent.create_child("Child");
  auto& crt = child.add_component<RectTransform>();
  crt.set_local_position({10, 0});
  // The parent's scale applies to the child's offset: 100 + 2 * 10 = 120.
  expect_near(crt.world_position(), {120, 100});
  // The inverse path: (300 - 100) / 2 = 100 on both axes.
  crt.set_world_position({300, 300});
  expect_near(crt.local_position(), {100, 100});
  prt.set_scale({1, 1});
  prt.set_rotation(90);  // counter-clockwise: local +x points up the screen
  crt.set_local_position({10, 0});
  // Turned by 90 degrees, the offset of 10 along x becomes 10 upwards, which is y 100 - 10 = 90.
  expect_near(crt.world_position(), {100, 90});
  EXPECT_TRUE(crt.contains({100, 90}));
}

TEST_F(WidgetsTest, LayoutRowPlacesChildrenAndKeepsThemWhenSwitchedOff) {
  Object& row = rect(*canvas_object, "Row", 0, 0, 1000, 200);
  auto& layout = row.add_component<HorizontalLayout>();
  layout.spacing = 10;
  layout.padding = {20, 0, 0, 0};
  layout.child_alignment = Alignment::MiddleLeft;
  std::vector<RectTransform*> items;
  for (int i = 0; i < 3; ++i) {
    Object& c = row.create_child("Item" + std::to_string(i));
    auto& rt = c.add_component<RectTransform>();
    rt.set_size({100, 50});
    items.push_back(&rt);
  }
  frames(1);
  for (int i = 0; i < 3; ++i) {
    Rect b = items[i]->world_bounds();
    // Left edges step by width plus spacing after the padding: 20, 130, 240. Vertically, (200 -
    // 50) / 2 = 75.
    EXPECT_NEAR(b.x, 20 + i * 110, 1e-3) << i;
    EXPECT_NEAR(b.y, 75, 1e-3) << i;
  }
  layout.child_alignment = Alignment::LowerRight;
  layout.apply();
  // The last item ends at the row's right edge, 1000 - 100 = 900, and the bottom alignment gives
  // 200 - 50 = 150.
  EXPECT_NEAR(items[2]->world_bounds().x, 900, 1e-3);
  EXPECT_NEAR(items[0]->world_bounds().y, 150, 1e-3);

  layout.set_enabled(false);
  // With the layout off, a position set by hand must survive the following frames.
  items[0]->set_local_position({0, 0});
  frames(2);
  expect_near(items[0]->local_position(), {0, 0});
  // Item 1 stays where the layout left it: left edge 680 + 110 = 790, and its centre pivot is 50
  // further right and 25 below the top of 150.
  expect_near(items[1]->world_position(), {790 + 50, 175});

  layout.set_enabled(true);  // placing again at once
  // Three items and two gaps take 320, so the row starts at 1000 - 320 = 680. No frame runs in
  // between.
  EXPECT_NEAR(items[0]->world_bounds().x, 680, 1e-3);
}

TEST_F(WidgetsTest, LayoutRowSkipsHiddenChildren) {
  Object& row = rect(*canvas_object, "Row", 0, 0, 1000, 200);
  row.add_component<HorizontalLayout>().spacing = 10;
  Object& a = rect(row, "A", 0, 0, 100, 50);
  Object& b = rect(row, "B", 0, 0, 100, 50);
  Object& c = rect(row, "C", 0, 0, 100, 50);
  b.set_active(false);
  frames(1);
  EXPECT_NEAR(a.get_component<RectTransform>()->world_bounds().x, 0, 1e-3);
  // The hidden child takes neither width nor spacing, so C follows A at 100 + 10 = 110 instead of
  // 220.
  EXPECT_NEAR(c.get_component<RectTransform>()->world_bounds().x, 110, 1e-3);
}

TEST_F(WidgetsTest, ToggleNotifiesOnlyOnChangesAndNotWhenSetWithoutNotify) {
  auto& img = image(*canvas_object, "Sound", 0, 0, 100, 100, {255, 255, 255, 255});
  auto& tick = image(img.object(), "Tick", 0, 0, 50, 50, {255, 0, 0, 255});
  auto& toggle = img.object().add_component<Toggle>();
  toggle.checkmark = &tick;
  std::vector<bool> seen;
  auto changed = toggle.on_value_changed.connect([&](bool on) { seen.push_back(on); });

  toggle.set_is_on(true);  // already on
  toggle.set_is_on(false);
  toggle.set_is_on_without_notify(true);
  EXPECT_TRUE(tick.enabled());
  // Leaves the toggle off without a callback, so the click below turns it on and reports true.
  toggle.set_is_on_without_notify(false);
  EXPECT_FALSE(tick.enabled());
  toggle.on_pointer_click();
  // False comes from set_is_on(false), true from the click; the repeated value and the silent
  // calls add nothing.
  EXPECT_EQ(seen, (std::vector<bool>{false, true}));
  EXPECT_TRUE(toggle.is_on());
}

TEST_F(WidgetsTest, SliderClampsAndStretchesItsFill) {
  Object& bar = rect(*canvas_object, "Bar", 0, 0, 400, 40);
  auto& slider = bar.add_component<Slider>();
  Object& fill = bar.create_child("Fill");
  auto& frt = fill.add_component<RectTransform>();
  // The fill spans the bar's height but starts with no width, so its width comes from the slider:
  // 0.25 * 400 = 100.
  frt.set_anchors({0, 0}, {0, 1});
  frt.pivot = {0, 0};
  frt.set_size_delta({0, 0});
  frt.set_anchored_position({0, 0});
  fill.add_component<ui::Image>().color = {255, 0, 0, 255};
  slider.fill_rect = &frt;
  std::vector<float> seen;
  auto changed = slider.on_value_changed.connect([&](float v) { seen.push_back(v); });

  slider.set_value(0.25f);
  EXPECT_NEAR(frt.size().x, 100, 1e-3);
  slider.set_value(7);
  EXPECT_EQ(slider.value(), 1);
  slider.set_value_without_notify(0.5f);
  // The handler receives the clamped 1, not 7, and the silent 0.5 is absent.
  EXPECT_EQ(seen, (std::vector<float>{0.25f, 1.f}));
  engine::Image shot = draw();
  // At 0.5 the fill ends at x = 200, so the samples lie 10 pixels either side of its edge.
  EXPECT_EQ(shot.at(190, 20), (Rgba{255, 0, 0, 255}));
  EXPECT_EQ(shot.at(210, 20), (Rgba{0, 0, 0, 255}));
}

TEST_F(WidgetsTest, SliderFillStartsAtTheLeftEdgeWhateverItsPivot) {
  for (Vec2 pivot : {Vec2{0, 0}, Vec2{0.5f, 0.5f}, Vec2{1, 1}}) {
    Object& bar = rect(*canvas_object, "Bar", 100, 0, 400, 40);
    auto& slider = bar.add_component<Slider>();
    auto& frt = bar.create_child("Fill").add_component<RectTransform>();
    frt.set_anchors({0, 0}, {0, 1});
    frt.pivot = pivot;
    frt.set_size_delta({0, 0});
    frt.set_anchored_position({0, 0});
    slider.fill_rect = &frt;
    // Goes down and then up, so the left edge must hold while the fill shrinks as well as grows.
    for (float v : {0.5f, 0.25f, 1.0f}) {
      slider.set_value(v);
      Rect bounds = frt.world_bounds();
      EXPECT_NEAR(bounds.x, 100, 1e-3) << pivot.x << " at " << v;
      EXPECT_NEAR(bounds.width, 400 * v, 1e-3) << pivot.x << " at " << v;
    }
    bar.destroy();
    // Runs a world step after destroy(), before the next round builds another bar with the same
    // name and place.
    world.tick();
  }
}

}  // namespace
