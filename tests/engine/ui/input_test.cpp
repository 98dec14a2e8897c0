// The pointer: edges per frame, hit-testing order, selection and clicks.
#include <gtest/gtest.h>

#include "engine/ui/input.h"
#include "engine/ui/ui_fixture.h"

using namespace engine;
using namespace engine::ui;

namespace {

// The tests queue pointer, key or window events on `input` and then run a frame, which is when
// edges, hover and clicks show their results. Reading the state before frames(1) would show the
// previous frame.
class InputTest : public testing_support::UiTest {
 protected:
  // The world belongs to the base class, so it is built before `input` and outlives it.
  InputTest() : input(world) {}

  // The image gives the button its area to hit, and both components sit on one object. Later calls
  // make later siblings, which lie on top where they overlap.
  Button& button(const std::string& name, float x, float y, float w, float h) {
    auto& img = image(*canvas_object, name, x, y, w, h, {255, 255, 255, 255});
    auto& b = img.object().add_component<Button>();
    // The name is captured by value, because the parameter is a reference that may be gone by the
    // time the click comes.
    connections.push_back(b.on_click.connect([this, name] { clicks.push_back(name); }));
    return b;
  }

  // A frame runs after each half, so the press and the release are handled in different frames.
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
  // Names of the clicked buttons in the order of their clicks. The handlers append here, so it is
  // declared before `connections` and destroyed after them.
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
  // A frame without new events ends the down edge, while the held state stays until the release.
  frames(1);
  EXPECT_FALSE(input.get_pointer_down());
  EXPECT_TRUE(input.pointer_held());
  input.pointer_up(30, 40);
  frames(1);
  EXPECT_TRUE(input.get_pointer_up());
  EXPECT_FALSE(input.pointer_held());
  // The release brings its own position, with no move event needed before it.
  EXPECT_EQ(input.pointer_position().y, 40);
  frames(1);
  EXPECT_FALSE(input.get_pointer_up());
}

// Events are queued rather than reduced to the last state, so a quick tap is not lost when no
// frame ran between its two halves. Held shows how things stand at the end.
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
  // Decoration is the last sibling and covers both points tested, so it would come before Front
  // and Back if it were a target.
  passive.raycast_target = false;

  // The canvas with sorting order 3 comes first, then the siblings of the lower canvas from last
  // to first.
  EXPECT_EQ(names(input.raycast({160, 160})), (std::vector<std::string>{"Popup", "Front", "Back"}));
  EXPECT_EQ(names(input.raycast({50, 50})), (std::vector<std::string>{"Back"}));
  EXPECT_TRUE(input.raycast({500, 500}).empty());
  top.set_active(false);
  EXPECT_EQ(names(input.raycast({160, 160})), (std::vector<std::string>{"Front", "Back"}));
}

// Glass lies over Back at the tested point and is a raycast target itself; the flag on its parent
// group is what takes it out of the hits.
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
  // Nothing lies at this point, so the press clears the selection left by the first tap, and the
  // click count stays at one.
  tap(800, 1500);
  EXPECT_EQ(clicks.size(), 1u);
  EXPECT_EQ(input.selected_object(), nullptr);
}

// A click needs the press and the release on the same button. The first try lets go over nothing,
// the second over B, and neither A nor B clicks.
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
  // This point lies in both buttons, the next one only in Under, which shows that Under still
  // works where it is not covered.
  tap(150, 150);
  tap(50, 50);
  EXPECT_EQ(clicks, (std::vector<std::string>{"Over", "Under"}));
}

// The cover has no button of its own, yet the press does not pass through it to the one below:
// only the topmost hit counts.
TEST_F(InputTest, AnImageAboveAButtonBlocksIt) {
  button("Hidden", 0, 0, 200, 200);
  image(*canvas_object, "Cover", 0, 0, 200, 200, {0, 0, 0, 255});
  tap(50, 50);
  EXPECT_TRUE(clicks.empty());
}

// Label is the topmost hit and has no button, so the search goes up its parents until it finds
// one.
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
  // The button's own flag is on again here. The group on its parent alone is enough to stop the
  // click.
  Object& parent = *b.object().parent();
  parent.add_component<CanvasGroup>().interactable = false;
  tap(50, 50);
  EXPECT_TRUE(clicks.empty());
}

// Being interactable at the press is not enough; the state at the release counts as well.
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
  // From here on `b` must not be used, because its object is being destroyed. The input has to
  // drop both the selection and the held press that pointed to it.
  b.object().destroy();
  frames(1);
  EXPECT_EQ(input.selected_object(), nullptr);
  input.pointer_up(50, 50);
  frames(1);
  EXPECT_TRUE(clicks.empty());
}

// Records every press and release the input announces, as "down Name" / "up Name".
class PressLog {
 public:
  // Both handlers capture `this`, so a log must stay where it was built. It has to exist before
  // the frame that announces the events, or their lines are missed.
  explicit PressLog(Input& input) {
    pressed_ = input.on_press.connect([this](const PressEvent& e) { add("down", e); });
    released_ = input.on_release.connect([this](const PressEvent& e) { add("up", e); });
  }
  std::vector<std::string> lines;

 private:
  // A press over no control is written as "-". The marks follow in a fixed order, key before
  // cancelled, as in "up Menu key cancelled".
  void add(const char* what, const PressEvent& e) {
    std::string line = std::string(what) + " " + (e.control ? e.control->object().name() : "-");
    if (e.keyboard) line += " key";
    if (e.cancelled) line += " cancelled";
    lines.push_back(line);
  }
  // Declared after `lines`, so the connections are destroyed before the list their handlers write
  // to.
  engine::Connection pressed_, released_;
};

// SDL gives finger positions as fractions of the window from 0 to 1, not as pixels. The default
// device differs from SDL_MOUSE_TOUCHID, which marks touches made from the mouse.
SDL_Event finger(Uint32 type, SDL_FingerID id, float x, float y, SDL_TouchID device = 1) {
  SDL_Event e{};
  e.type = type;
  e.tfinger.touchId = device;
  e.tfinger.fingerId = id;
  e.tfinger.x = x;
  e.tfinger.y = y;
  return e;
}

// Touch sequences on two buttons side by side, one frame between events unless `same_frame`:
// what clicks and what is announced.
struct TouchCase {
  const char* name;
  bool multi_touch;
  std::vector<SDL_Event> events;
  std::vector<std::string> clicks;
  std::vector<std::string> announced;
  // Last and with a default, so that rows with a frame after each event can leave it out.
  bool same_frame = false;
};

// The event type is asked of Input when the event is built. No finger is named, as the cancel ends
// whatever press is held.
SDL_Event cancelled() {
  SDL_Event e{};
  e.type = Input::touch_cancel_event();
  return e;
}

// On the canvas, 1080 wide, 0.25 falls at x = 270 in the left button and 0.75 at x = 810 in the
// right one. The two sides also use different finger ids, so they count as separate touches.
const SDL_Event kDownLeft = finger(SDL_FINGERDOWN, 1, 0.25f, 0.5f);
const SDL_Event kUpLeft = finger(SDL_FINGERUP, 1, 0.25f, 0.5f);
const SDL_Event kDownRight = finger(SDL_FINGERDOWN, 2, 0.75f, 0.5f);
const SDL_Event kUpRight = finger(SDL_FINGERUP, 2, 0.75f, 0.5f);

TEST_F(InputTest, TouchIsOnePointerAtATime) {
  const std::vector<TouchCase> cases = {
      {"a tap presses", false, {kDownLeft, kUpLeft}, {"Left"}, {"down Left", "up Left"}},
      {"a tap within one frame presses",
       false,
       {kDownLeft, kUpLeft},
       {"Left"},
       {"down Left", "up Left"},
       true},
      {"lifted off the button, nothing",
       false,
       {kDownLeft, finger(SDL_FINGERMOTION, 1, 0.75f, 0.5f), finger(SDL_FINGERUP, 1, 0.75f, 0.5f)},
       {},
       {"down Left", "up Left"}},
      {"moved off and back, a press",
       false,
       {kDownLeft, finger(SDL_FINGERMOTION, 1, 0.75f, 0.5f),
        finger(SDL_FINGERMOTION, 1, 0.3f, 0.5f), finger(SDL_FINGERUP, 1, 0.3f, 0.5f)},
       {"Left"},
       {"down Left", "up Left"}},
      {"a second finger is ignored",
       false,
       {kDownLeft, kDownRight, kUpRight, kUpLeft},
       {"Left"},
       {"down Left", "up Left"}},
      {"and stays ignored once the first lifts",
       false,
       {kDownLeft, kDownRight, kUpLeft, finger(SDL_FINGERMOTION, 2, 0.8f, 0.5f), kUpRight},
       {"Left"},
       {"down Left", "up Left"}},
      {"the next touch after both is the pointer",
       false,
       {kDownLeft, kDownRight, kUpLeft, kUpRight, kDownRight, kUpRight},
       {"Left", "Right"},
       {"down Left", "up Left", "down Right", "up Right"}},
      {"a touch taken away clicks nothing",
       false,
       {kDownLeft, cancelled(), kUpLeft, kDownRight, kUpRight},
       {"Right"},
       {"down Left", "up Left cancelled", "down Right", "up Right"}},
      {"taken away within one frame too",
       false,
       {kDownLeft, cancelled(), kUpLeft},
       {},
       {"down Left", "up Left cancelled"},
       true},
      {"the mouse's own touches are not presses",
       false,
       {finger(SDL_FINGERDOWN, 1, 0.25f, 0.5f, SDL_MOUSE_TOUCHID),
        finger(SDL_FINGERUP, 1, 0.25f, 0.5f, SDL_MOUSE_TOUCHID)},
       {},
       {}},
      {"multi-touch: each finger presses",
       true,
       {kDownLeft, kDownRight, kUpRight},
       {"Right"},
       {"down Left", "up Left cancelled", "down Right", "up Right"}},
  };
  // Half the canvas's size in both directions, so the canvas fills the output without bars and the
  // fractions map straight onto it.
  auto out = make_headless_renderer(540, 960);
  button("Left", 0, 0, 540, 1920);
  button("Right", 540, 0, 540, 1920);
  // The rows share one input and one pair of buttons, so each must end with the pointer up. In the
  // multi-touch row the first finger never lifts: the second one cancels its press.
  for (const TouchCase& c : cases) {
    SCOPED_TRACE(c.name);
    clicks.clear();
    input.set_multi_touch_enabled(c.multi_touch);
    PressLog log(input);
    for (const SDL_Event& e : c.events) {
      // True is expected for the ignored touches too, the second finger and the mouse's own: they
      // are taken here even though they press nothing.
      EXPECT_TRUE(input.handle_event(e, *out));
      if (!c.same_frame) frames(1);
    }
    // Rows played within one frame are handled only here; for the others this is one more quiet
    // frame.
    frames(1);
    EXPECT_EQ(clicks, c.clicks);
    EXPECT_EQ(log.lines, c.announced);
    EXPECT_FALSE(input.pointer_held());
  }
}

TEST_F(InputTest, MouseEventsMadeOfATouchAreDropped) {
  auto out = make_headless_renderer(1080, 1920);
  button("Play", 0, 0, 100, 100);
  PressLog log(input);
  SDL_Event e{};
  e.type = SDL_MOUSEBUTTONDOWN;
  // SDL marks a mouse event it made from a touch with this id. Taking it as well would count one
  // tap twice, once as a finger and once as a mouse.
  e.button.which = SDL_TOUCH_MOUSEID;
  e.button.button = SDL_BUTTON_LEFT;
  e.button.x = e.button.y = 50;
  EXPECT_FALSE(input.handle_event(e, *out));
  e.type = SDL_MOUSEMOTION;
  // SDL_Event is a union, so the id is set again through the member that belongs to the new type.
  e.motion.which = SDL_TOUCH_MOUSEID;
  EXPECT_FALSE(input.handle_event(e, *out));
  frames(1);
  EXPECT_TRUE(log.lines.empty());
  EXPECT_FALSE(input.hover_position());
}

// A desktop with a touch screen: the mouse hovered a button, then a finger tapped another.
// Nothing is highlighted after the tap, and nothing says where a hover would be.
TEST_F(InputTest, ATapLeavesNothingHovered) {
  // Output and canvas have the same size, so pixels equal logical units. The fractions below, 250
  // / 1080 and 50 / 1920, land at (250, 50) on B.
  auto out = make_headless_renderer(1080, 1920);
  Button& a = button("A", 0, 0, 100, 100);
  button("B", 200, 0, 100, 100);
  input.pointer_move(50, 50);
  frames(1);
  // The hover must be there first, or the checks after the tap would prove nothing.
  ASSERT_EQ(input.hovered_control(), &a);
  ASSERT_TRUE(input.hover_position());
  input.handle_event(finger(SDL_FINGERDOWN, 7, 250.f / 1080, 50.f / 1920), *out);
  frames(1);
  EXPECT_EQ(input.hovered_control(), nullptr) << "not even the pressed one";
  input.handle_event(finger(SDL_FINGERUP, 7, 250.f / 1080, 50.f / 1920), *out);
  frames(1);
  EXPECT_EQ(clicks, (std::vector<std::string>{"B"}));
  EXPECT_EQ(input.hovered_control(), nullptr);
  EXPECT_FALSE(input.hover_position());
  EXPECT_EQ(draw().at(250, 50), (Rgba{255, 255, 255, 255})) << "no highlight sticks";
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
  // The scale is 1080 / 1920 = 0.5625 and the canvas starts at x = 656.25, so (960 - 656.25) /
  // 0.5625 = 540; down the other axis, 540 / 0.5625 = 960.
  EXPECT_NEAR(input.pointer_position().x, 540, 1);
  EXPECT_NEAR(input.pointer_position().y, 960, 1);
  EXPECT_TRUE(input.get_pointer_down());
}

TEST_F(InputTest, EveryPressAndReleaseIsAnnouncedInOrderEvenWithinOneFrame) {
  button("Play", 0, 0, 100, 100);
  PressLog log(input);
  input.pointer_down(50, 50);
  input.pointer_up(50, 50);
  input.pointer_down(500, 500);
  frames(1);
  // Released over Play, but the press began over nothing. The release names the control that was
  // pressed, not the one under the pointer, so the log says "up -" and Play does not click again.
  input.pointer_up(50, 50);
  frames(1);
  EXPECT_EQ(log.lines, (std::vector<std::string>{"down Play", "up Play", "down -", "up -"}));
  EXPECT_EQ(clicks, (std::vector<std::string>{"Play"}));
}

TEST_F(InputTest, CancelEndsThePressWithoutAClick) {
  button("Play", 0, 0, 100, 100);
  PressLog log(input);
  input.pointer_down(50, 50);
  frames(1);
  input.pointer_cancel();
  frames(1);
  EXPECT_FALSE(input.pointer_held());
  // A cancelled press still shows an up edge, so code that waits for the release is not left
  // hanging.
  EXPECT_TRUE(input.get_pointer_up());
  input.pointer_up(50, 50);  // the release that comes late anyway clicks nothing
  frames(1);
  // The late release is announced without a control, since the cancel has already ended the press.
  EXPECT_EQ(log.lines, (std::vector<std::string>{"down Play", "up Play cancelled", "up -"}));
  EXPECT_TRUE(clicks.empty());
}

TEST_F(InputTest, HoverFollowsTheMouseButNotATouchOrAHeldPressElsewhere) {
  Button& a = button("A", 0, 0, 100, 100);
  Button& b = button("B", 200, 0, 100, 100);
  input.pointer_down(50, 50);  // a touch: no hover
  input.pointer_up(50, 50);
  frames(1);
  EXPECT_EQ(input.hovered_control(), nullptr);
  // A move without a press is what makes a pointer hover; the touch before it left no hover
  // behind.
  input.pointer_move(250, 50);
  frames(1);
  EXPECT_EQ(input.hovered_control(), &b);
  EXPECT_EQ(draw().at(250, 50), (Rgba{230, 230, 230, 255}));
  EXPECT_EQ(draw().at(50, 50), (Rgba{255, 255, 255, 255}));
  input.pointer_down(250, 50);
  input.pointer_move(50, 50);  // dragged off while held: the pressed one is not under it
  frames(1);
  EXPECT_EQ(input.hovered_control(), nullptr);
  input.pointer_up(50, 50);
  frames(1);
  // Once the press on B has ended, the hover goes to what lies under the pointer. A is hovered but
  // not clicked.
  EXPECT_EQ(input.hovered_control(), &a);
  b.set_interactable(false);
  input.pointer_move(250, 50);
  frames(1);
  EXPECT_EQ(draw().at(250, 50), (Rgba{100, 100, 100, 255})) << "dimmed, not highlighted";
  input.pointer_exit();
  frames(1);
  EXPECT_EQ(input.hovered_control(), nullptr);
}

TEST_F(InputTest, ALabelOnAButtonThatCannotBeUsedDimsWithIt) {
  Button& b = button("Play", 0, 0, 200, 200);
  image(b.object(), "Label", 0, 0, 100, 100, {255, 255, 255, 255}).raycast_target = false;
  image(*canvas_object, "Beside", 300, 0, 100, 100, {255, 255, 255, 255});
  b.set_interactable(false);
  engine::Image frame = draw();
  // 200 grey at half alpha over the dimmed button (100): the label no longer shows white.
  EXPECT_EQ(frame.at(50, 50), (Rgba{150, 150, 150, 255}));
  // Beside is a sibling of the button, not a child, so the dimming does not reach it.
  EXPECT_EQ(frame.at(350, 50), (Rgba{255, 255, 255, 255}));
}

TEST_F(InputTest, SubmitKeyPressesTheTopmostReachableDefaultButton) {
  Button& menu = button("Menu", 0, 0, 200, 200);
  menu.object().add_component<DefaultButton>();
  Button& later = button("Later", 300, 0, 200, 200);
  later.object().add_component<DefaultButton>();
  // Later is the last sibling and would be chosen first. Switched off, it is passed over and the
  // key goes to Menu.
  later.set_interactable(false);
  PressLog log(input);
  input.key_down(Key::Submit);
  frames(1);
  // press_held counts a press from the keys as well, while pointer_held stays with the pointer.
  EXPECT_TRUE(input.press_held());
  EXPECT_FALSE(input.pointer_held());
  input.key_down(Key::Submit);  // Space while Enter is held: still one press
  // The keys are not counted: after two downs, this first up already ends the press and clicks.
  input.key_up(Key::Submit);
  frames(1);
  EXPECT_EQ(log.lines, (std::vector<std::string>{"down Menu key", "up Menu key"}));
  EXPECT_EQ(clicks, (std::vector<std::string>{"Menu"}));

  // A modal panel over the menu takes the keys; with no default button of its own, nothing.
  Object& modal = scene->create_object("Modal");
  modal.add_component<Canvas>().sorting_order = 5;
  image(modal, "Blocker", 0, 0, 1080, 1920, {0, 0, 0, 128});
  // Menu is still there and interactable, but Blocker covers it from a higher canvas, so it cannot
  // be reached.
  EXPECT_EQ(input.default_control(), nullptr);
  Button& ok = button("Ok", 0, 0, 100, 100);
  // button() builds on the main canvas, so Ok has to be moved under the modal to lie above
  // Blocker.
  ok.object().set_parent(&modal);
  ok.object().add_component<DefaultButton>();
  EXPECT_EQ(input.default_control(), &ok);
}

// All events fall within one frame, so the log shows that the order of the queue alone decides
// which press wins. Other clicks twice, Menu not once.
TEST_F(InputTest, OnePressAtATimeBetweenKeysAndPointer) {
  Button& menu = button("Menu", 0, 0, 200, 200);
  menu.object().add_component<DefaultButton>();
  button("Other", 300, 0, 200, 200);
  PressLog log(input);
  input.pointer_down(350, 50);
  input.key_down(Key::Submit);  // ignored while the pointer holds a press
  input.key_up(Key::Submit);
  input.pointer_up(350, 50);
  input.key_down(Key::Submit);
  input.pointer_down(350, 50);  // the pointer takes over: the key press ends without a click
  input.key_up(Key::Submit);
  input.pointer_up(350, 50);
  frames(1);
  EXPECT_EQ(log.lines,
            (std::vector<std::string>{"down Other", "up Other", "down Menu key",
                                      "up Menu key cancelled", "down Other", "up Other"}));
  EXPECT_EQ(clicks, (std::vector<std::string>{"Other", "Other"}));
}

// Zeroed first, so a field that is not set here, such as the window id, is 0.
SDL_Event key(Uint32 type, SDL_Keycode sym, Uint16 mod = 0, Uint8 repeat = 0) {
  SDL_Event e{};
  e.type = type;
  e.key.keysym.sym = sym;
  e.key.keysym.mod = mod;
  e.key.repeat = repeat;
  return e;
}

TEST_F(InputTest, WindowEventsBecomeSubmitKeysExitAndCancel) {
  auto out = make_headless_renderer(540, 960);
  Button& menu = button("Menu", 0, 0, 200, 200);
  menu.object().add_component<DefaultButton>();
  // The return value tells whether the input used the event. The three refused keys that follow
  // must not disturb the Return press still held, which clicks once when it is let go.
  EXPECT_TRUE(input.handle_event(key(SDL_KEYDOWN, SDLK_RETURN), *out));
  EXPECT_FALSE(input.handle_event(key(SDL_KEYDOWN, SDLK_RETURN, KMOD_LALT), *out)) << "fullscreen";
  EXPECT_FALSE(input.handle_event(key(SDL_KEYDOWN, SDLK_SPACE, 0, 1), *out)) << "key repeat";
  EXPECT_FALSE(input.handle_event(key(SDL_KEYDOWN, SDLK_a), *out));
  EXPECT_TRUE(input.handle_event(key(SDL_KEYUP, SDLK_RETURN), *out));
  frames(1);
  EXPECT_EQ(clicks, (std::vector<std::string>{"Menu"}));

  SDL_Event focus{};
  focus.type = SDL_WINDOWEVENT;
  focus.window.event = SDL_WINDOWEVENT_FOCUS_LOST;
  input.pointer_down(50, 50);
  // Refused, yet it still acts: losing the focus cancels the held press, because the release may
  // never reach this window.
  EXPECT_FALSE(input.handle_event(focus, *out)) << "the window sees its events too";
  frames(1);
  EXPECT_FALSE(input.pointer_held());
  input.pointer_up(50, 50);
  frames(1);
  EXPECT_EQ(clicks.size(), 1u) << "a press cut off by the focus loss never clicks";
}

}  // namespace
