// The pointer: edges per frame, hit-testing order, selection and clicks.
#include <gtest/gtest.h>

#include "engine/ui/input.h"
#include "engine/ui/ui_fixture.h"

using namespace engine;
using namespace engine::ui;

namespace {

class InputTest : public testing_support::UiTest {
 protected:
  InputTest() : input(world) {}

  Button& button(const std::string& name, float x, float y, float w, float h) {
    auto& img = image(*canvas_object, name, x, y, w, h, {255, 255, 255, 255});
    auto& b = img.object().add_component<Button>();
    connections.push_back(b.on_click.connect([this, name] { clicks.push_back(name); }));
    return b;
  }

  void tap(float x, float y) {
    input.pointer_down(x, y);
    frames(1);
    input.pointer_up(x, y);
    frames(1);
  }

  std::vector<std::string> names(const std::vector<RaycastHit>& hits) {
    std::vector<std::string> out;
    for (auto& h : hits) out.push_back(h.object->name());
    return out;
  }

  Input input;
  std::vector<std::string> clicks;
  std::vector<engine::Connection> connections;
};

TEST_F(InputTest, RegistersAsTheWorldsService) {
  EXPECT_EQ(world.service<Input>(), &input);
}

TEST_F(InputTest, EdgesLastOneFrameAndHeldFollowsThePointer) {
  input.pointer_down(10, 20);
  frames(1);
  EXPECT_TRUE(input.get_pointer_down());
  EXPECT_FALSE(input.get_pointer_up());
  EXPECT_TRUE(input.pointer_held());
  EXPECT_EQ(input.pointer_position().x, 10);
  frames(1);
  EXPECT_FALSE(input.get_pointer_down());
  EXPECT_TRUE(input.pointer_held());
  input.pointer_up(30, 40);
  frames(1);
  EXPECT_TRUE(input.get_pointer_up());
  EXPECT_FALSE(input.pointer_held());
  EXPECT_EQ(input.pointer_position().y, 40);
  frames(1);
  EXPECT_FALSE(input.get_pointer_up());
}

TEST_F(InputTest, DownAndUpBetweenTwoFramesAreBothSeenInOneFrame) {
  input.pointer_down(1, 1);
  input.pointer_up(1, 1);
  frames(1);
  EXPECT_TRUE(input.get_pointer_down());
  EXPECT_TRUE(input.get_pointer_up());
  EXPECT_FALSE(input.pointer_held());
}

TEST_F(InputTest, RaycastListsHitsTopmostFirst) {
  image(*canvas_object, "Back", 0, 0, 300, 300, {255, 255, 255, 255});
  image(*canvas_object, "Front", 100, 100, 100, 100, {255, 255, 255, 255});
  Object& top = scene->create_object("Overlay");
  top.add_component<Canvas>().sorting_order = 3;
  image(top, "Popup", 150, 150, 100, 100, {255, 255, 255, 0});  // invisible, still a target
  auto& passive = image(*canvas_object, "Decoration", 0, 0, 300, 300, {255, 255, 255, 255});
  passive.raycast_target = false;

  EXPECT_EQ(names(input.raycast({160, 160})), (std::vector<std::string>{"Popup", "Front", "Back"}));
  EXPECT_EQ(names(input.raycast({50, 50})), (std::vector<std::string>{"Back"}));
  EXPECT_TRUE(input.raycast({500, 500}).empty());
  top.set_active(false);
  EXPECT_EQ(names(input.raycast({160, 160})), (std::vector<std::string>{"Front", "Back"}));
}

TEST_F(InputTest, CanvasGroupThatDoesNotBlockLetsThePointerThrough) {
  image(*canvas_object, "Back", 0, 0, 300, 300, {255, 255, 255, 255});
  Object& group = rect(*canvas_object, "Group", 0, 0, 300, 300);
  group.add_component<CanvasGroup>().blocks_raycasts = false;
  image(group, "Glass", 0, 0, 300, 300, {255, 255, 255, 255});
  EXPECT_EQ(names(input.raycast({10, 10})), (std::vector<std::string>{"Back"}));
}

TEST_F(InputTest, TapOnAButtonClicksItAndSelectsIt) {
  Button& play = button("Play", 100, 100, 200, 100);
  tap(150, 150);
  EXPECT_EQ(clicks, (std::vector<std::string>{"Play"}));
  EXPECT_EQ(input.selected_object(), &play.object());
}

TEST_F(InputTest, PressOutsideAnyWidgetClicksNothingAndClearsTheSelection) {
  button("Play", 100, 100, 200, 100);
  tap(150, 150);
  tap(800, 1500);
  EXPECT_EQ(clicks.size(), 1u);
  EXPECT_EQ(input.selected_object(), nullptr);
}

TEST_F(InputTest, ReleaseOutsideTheButtonOrOverAnotherIsNoClick) {
  button("A", 0, 0, 100, 100);
  button("B", 200, 0, 100, 100);
  input.pointer_down(50, 50);
  frames(1);
  input.pointer_up(500, 500);
  frames(1);
  input.pointer_down(50, 50);
  frames(1);
  input.pointer_up(250, 50);
  frames(1);
  EXPECT_TRUE(clicks.empty());
}

TEST_F(InputTest, OverlappingButtonsOnlyTheTopmostClicks) {
  button("Under", 0, 0, 200, 200);
  button("Over", 100, 100, 200, 200);
  tap(150, 150);
  tap(50, 50);
  EXPECT_EQ(clicks, (std::vector<std::string>{"Over", "Under"}));
}

TEST_F(InputTest, AnImageAboveAButtonBlocksIt) {
  button("Hidden", 0, 0, 200, 200);
  image(*canvas_object, "Cover", 0, 0, 200, 200, {0, 0, 0, 255});
  tap(50, 50);
  EXPECT_TRUE(clicks.empty());
}

TEST_F(InputTest, ClickOnAChildImageReachesTheButtonAbove) {
  Button& b = button("Parent", 0, 0, 200, 200);
  image(b.object(), "Label", 0, 0, 100, 100, {0, 0, 0, 255});
  tap(50, 50);
  EXPECT_EQ(clicks, (std::vector<std::string>{"Parent"}));
}

TEST_F(InputTest, NonInteractableButtonsDoNotClickAndLookDimmed) {
  Button& b = button("Play", 0, 0, 100, 100);
  b.set_interactable(false);
  tap(50, 50);
  EXPECT_TRUE(clicks.empty());
  EXPECT_EQ(draw().at(50, 50), (Rgba{100, 100, 100, 255}));  // 200 grey at half alpha on black
  b.set_interactable(true);
  EXPECT_EQ(draw().at(50, 50), (Rgba{255, 255, 255, 255}));
  Object& parent = *b.object().parent();
  parent.add_component<CanvasGroup>().interactable = false;
  tap(50, 50);
  EXPECT_TRUE(clicks.empty());
}

TEST_F(InputTest, ButtonMadeNonInteractableBetweenPressAndReleaseDoesNotClick) {
  Button& b = button("Play", 0, 0, 100, 100);
  input.pointer_down(50, 50);
  frames(1);
  b.set_interactable(false);
  input.pointer_up(50, 50);
  frames(1);
  EXPECT_TRUE(clicks.empty());
}

TEST_F(InputTest, ButtonDestroyedWhilePressedIsForgotten) {
  Button& b = button("Play", 0, 0, 100, 100);
  input.pointer_down(50, 50);
  frames(1);
  b.object().destroy();
  frames(1);
  EXPECT_EQ(input.selected_object(), nullptr);
  input.pointer_up(50, 50);
  frames(1);
  EXPECT_TRUE(clicks.empty());
}

SDL_Event finger(Uint32 type, SDL_FingerID id, float x, float y) {
  SDL_Event e{};
  e.type = type;
  e.tfinger.fingerId = id;
  e.tfinger.x = x;
  e.tfinger.y = y;
  return e;
}

TEST_F(InputTest, SecondFingerIsIgnoredWhileMultiTouchIsOff) {
  auto out = make_headless_renderer(540, 960);
  button("Left", 0, 0, 540, 1920);
  button("Right", 540, 0, 540, 1920);
  input.handle_event(finger(SDL_FINGERDOWN, 1, 0.25f, 0.5f), *out);
  input.handle_event(finger(SDL_FINGERDOWN, 2, 0.75f, 0.5f), *out);
  input.handle_event(finger(SDL_FINGERUP, 2, 0.75f, 0.5f), *out);
  input.handle_event(finger(SDL_FINGERUP, 1, 0.25f, 0.5f), *out);
  frames(1);
  EXPECT_EQ(clicks, (std::vector<std::string>{"Left"}));
  EXPECT_NEAR(input.pointer_position().x, 270, 0.5);

  clicks.clear();
  input.set_multi_touch_enabled(true);
  input.handle_event(finger(SDL_FINGERDOWN, 1, 0.25f, 0.5f), *out);
  input.handle_event(finger(SDL_FINGERDOWN, 2, 0.75f, 0.5f), *out);
  input.handle_event(finger(SDL_FINGERUP, 2, 0.75f, 0.5f), *out);
  frames(1);
  EXPECT_EQ(clicks, (std::vector<std::string>{"Right"}));
}

TEST_F(InputTest, MouseEventsAreConvertedToLogicalCoordinates) {
  auto out = make_headless_renderer(1920, 1080);  // canvas 607.5 wide, centred at 960
  SDL_Event e{};
  e.type = SDL_MOUSEBUTTONDOWN;
  e.button.button = SDL_BUTTON_LEFT;
  e.button.x = 960;
  e.button.y = 540;
  EXPECT_TRUE(input.handle_event(e, *out));
  frames(1);
  EXPECT_NEAR(input.pointer_position().x, 540, 1);
  EXPECT_NEAR(input.pointer_position().y, 960, 1);
  EXPECT_TRUE(input.get_pointer_down());
}

}  // namespace
