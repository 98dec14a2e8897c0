// Clipping and scrolling: a RectMask cuts drawing and presses to its rectangle; a ScrollView
// stacks its content's children and moves them with the wheel, a drag and keys.
#include "engine/ui/scroll_view.h"

#include <gtest/gtest.h>

#include "engine/ui/input.h"
#include "engine/ui/ui_fixture.h"

using namespace engine;
using namespace engine::ui;

namespace {

// A 400 x 300 viewport at (100, 200) over a list of entries 200 x 100, centred, 10 apart.
class ScrollViewTest : public testing_support::UiTest {
 protected:
  ScrollViewTest() : input(world) {
    auto& back = image(*canvas_object, "Viewport", 100, 200, 400, 300, {0, 0, 0, 0});
    viewport = &back.object();
    viewport->add_component<RectMask>();
    Object& list = viewport->create_child("Content");
    list.add_component<RectTransform>();
    scroll = &viewport->add_component<ScrollView>();
    scroll->content = list.get_component<RectTransform>();
    scroll->spacing = 10;
  }

  Button& entry(const std::string& name) {
    auto& img = image(scroll->content->object(), name, 0, 0, 200, 100, {255, 0, 0, 255});
    auto& b = img.object().add_component<Button>();
    connections.push_back(b.on_click.connect([this, name] { clicks.push_back(name); }));
    return b;
  }
  void entries(int count) {
    for (int i = 0; i < count; ++i) entry("E" + std::to_string(i));
    frames(1);
  }
  float top_of(const std::string& name) {
    return scroll->content->object().find(name)->get_component<RectTransform>()->world_bounds().y;
  }

  Input input;
  Object* viewport = nullptr;
  ScrollView* scroll = nullptr;
  std::vector<std::string> clicks;
  std::vector<Connection> connections;
};

TEST_F(ScrollViewTest, StacksTheEntriesAndADestroyedOneLeavesNoGap) {
  entries(4);
  EXPECT_FLOAT_EQ(top_of("E0"), 200);
  EXPECT_FLOAT_EQ(top_of("E3"), 200 + 3 * 110);
  EXPECT_FLOAT_EQ(scroll->content_height(), 4 * 100 + 3 * 10);
  EXPECT_FLOAT_EQ(scroll->max_scroll_offset(), 430 - 300);
  // A rebuild in one frame: the old entries go, the new ones start at the top.
  for (const char* name : {"E0", "E1", "E2", "E3"}) scroll->content->object().find(name)->destroy();
  entry("N0");
  frames(1);
  EXPECT_FLOAT_EQ(top_of("N0"), 200);
  EXPECT_FLOAT_EQ(scroll->max_scroll_offset(), 0);
}

TEST_F(ScrollViewTest, TheWheelScrollsOnlyOverTheViewportAndStopsAtBothEnds) {
  entries(10);  // 1090 high in 300: 790 to scroll
  struct Case {
    float x, y, notches, offset;
  };
  const Case cases[] = {
      {300, 300, -1, 120},                        // toward the player: the list moves up
      {300, 300, -100, 790},                      // held at the end
      {300, 300, 2, 550},    {50, 300, -1, 550},  // beside the viewport: nothing
      {300, 300, 100, 0},                         // held at the top
  };
  for (const Case& c : cases) {
    input.scroll(c.x, c.y, c.notches);
    frames(1);
    EXPECT_FLOAT_EQ(scroll->scroll_offset(), c.offset) << c.x << " " << c.notches;
  }
}

TEST_F(ScrollViewTest, ADragScrollsWithoutClickingWhileATapStillClicks) {
  entries(10);
  input.pointer_down(200, 250);  // on E0
  frames(1);
  input.pointer_move(200, 150);
  frames(1);
  EXPECT_FLOAT_EQ(scroll->scroll_offset(), 100);
  input.pointer_up(200, 150);
  frames(1);
  EXPECT_TRUE(clicks.empty()) << "the drag took the press from the entry it started on";

  scroll->set_scroll_offset(0);
  input.pointer_down(200, 250);
  frames(1);
  input.pointer_move(200, 240);  // under the threshold: still a tap
  frames(1);
  input.pointer_up(200, 240);
  frames(1);
  EXPECT_EQ(clicks, std::vector<std::string>{"E0"});
  EXPECT_FLOAT_EQ(scroll->scroll_offset(), 0);
}

TEST_F(ScrollViewTest, KeysScrollByAStepAPageOrToAnEnd) {
  entries(10);
  struct Case {
    const char* key;
    bool used;
    float offset;
  };
  const Case cases[] = {{"Down", true, 120}, {"PageDown", true, 390}, {"End", true, 790},
                        {"Down", true, 790}, {"Up", true, 670},       {"Home", true, 0},
                        {"3", false, 0}};
  for (const Case& c : cases) {
    EXPECT_EQ(scroll->handle_key(c.key), c.used) << c.key;
    EXPECT_FLOAT_EQ(scroll->scroll_offset(), c.offset) << c.key;
  }
  viewport->set_active(false);
  EXPECT_FALSE(scroll->handle_key("Down")) << "a hidden list takes no keys";
}

TEST_F(ScrollViewTest, TheMaskCutsDrawingAndPressesToTheViewport) {
  entries(10);  // E2 spans 420..520: its lower part is below the viewport's bottom (500)
  engine::Image frame = draw();
  EXPECT_EQ(frame.at(300, 450).r, 255);
  EXPECT_EQ(frame.at(300, 510).r, 0) << "drawn outside the mask";
  EXPECT_EQ(frame.at(300, 510).a, 255);
  EXPECT_EQ(input.control_at({300, 450}),
            scroll->content->object().find("E2")->get_component<Button>());
  EXPECT_EQ(input.control_at({300, 510}), nullptr) << "a press below the viewport reached E2";
  // Scrolled away entirely, the first entry takes no press at its old place either.
  scroll->set_scroll_offset(400);
  EXPECT_NE(input.control_at({300, 250}),
            scroll->content->object().find("E0")->get_component<Button>());
}

}  // namespace
