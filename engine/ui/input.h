// The pointer and the submit keys: mouse and touch as one primary pointer in logical canvas
// coordinates, and Enter/Space for the default button.
//
//   ui::Input input(world);                 // registers itself: world.service<ui::Input>()
//   input.handle_event(sdl_event, renderer); // the window's loop, for every SDL event
//   input.pointer_down(540, 960);            // or the automation driver, logical coordinates
//   press_ = input.on_press.connect(this, &Widget::pressed);   // every press, in order
//
// Events reported between two frames are applied at the start of the next frame (the
// FrameStart hook), in the order they came: get_pointer_down()/get_pointer_up() then say
// whether the pointer went down/up during that frame (both can be true in one frame), and
// every press and release is hit-tested at once and announced by on_press / on_release, so a
// down and an up within one frame are both seen, down first. A press selects the control under
// the pointer (selected_object(), null when the press hit no control); the click fires on the
// release when the release is over that same, still interactable control.
//
// Hit-testing (raycast) is topmost first: higher canvas sorting order first, then what is
// drawn later first. Only enabled raycast-target graphics on visible objects count, whatever
// their alpha; a CanvasGroup with blocks_raycasts false lets the pointer through. A press goes
// to the control of the topmost hit only (or the first control above that object).
//
// Keyboard: Enter or Space presses the default button (a DefaultButton marker next to a
// control, selectable.h): the topmost one, in drawing order, that is interactable and that a
// pointer at its centre would press, so a modal panel covering the screen takes the keys from
// what lies behind it. The key's release clicks it, wherever the pointer is. One press is in
// progress at a time: a key press while the pointer is held is ignored, and a pointer press
// cancels a key press in progress (released without a click).
//
// Hover: after the mouse moves, hovered_control() is the control under it (while the pointer
// is held, only the pressed control counts) and hover_position() where it is. A touch and a
// mouse that left the window hover nothing, so nothing shown for a hover stays up after a tap.
// pointer_cancel() ends a press without a click (the window lost the focus with the button
// held, so its release may never come).
//
// Wheel: scroll(x, y, notches) (the window's mouse wheel, the script's "wheel") is announced by
// on_scroll at the start of the next frame, in order with the pointer's events; notches > 0 turn
// the wheel away from the player (the page moves up). A drag that takes a press over
// (claim_press, as a scroll view does) keeps the pointer held, but its release clicks nothing.
//
// Touch: a finger is the pointer, a tap a press and a release, and a finger lifted off the
// control it pressed clicks nothing, as with the mouse. Multi-touch is off by default: one
// touch at a time, so a finger that comes down while another is on the screen is ignored until
// it lifts, even when the first lifts before it. With it on, every finger's down and up are
// reported as the pointer's. The touches SDL makes of the mouse are the mouse already, and the
// mouse events it makes of touches are dropped: each press arrives once. A touch the system
// takes away (a browser's touchcancel: an edge swipe, a call) comes as a touch_cancel_event()
// ahead of its finger's up, and ends the press without a click.
#pragma once

#include <SDL.h>

#include <memory>
#include <optional>
#include <vector>

#include "engine/core/event.h"
#include "engine/core/world.h"
#include "engine/media/renderer.h"
#include "engine/ui/graphic.h"
#include "engine/ui/selectable.h"

namespace engine::ui {

struct RaycastHit {
  Object* object;
  Graphic* graphic;
};

// One press or release as on_press / on_release announce it.
struct PressEvent {
  // The control pressed: on a release, the control that received the press (null when the
  // press hit none, or it was destroyed since).
  Selectable* control = nullptr;
  Vec2 position{};         // the pointer's position; a key press: the control's centre
  bool keyboard = false;   // Enter or Space on the default button
  bool cancelled = false;  // a release that clicks nothing (the press was taken away)
};

// One turn of the mouse wheel as on_scroll announces it.
struct ScrollEvent {
  Vec2 position{};    // the pointer's position
  float notches = 0;  // > 0: away from the player (scroll up), < 0: toward (scroll down)
};

enum class Key { Submit };  // Enter, keypad Enter or Space

class Input {
 public:
  explicit Input(World& world);
  ~Input();
  Input(const Input&) = delete;
  Input& operator=(const Input&) = delete;

  // Raised while the frame's events are applied, before any update of that frame.
  Event<Input, const PressEvent&> on_press;
  Event<Input, const PressEvent&> on_release;
  Event<Input, const ScrollEvent&> on_scroll;

  // ---- Feeding it ------------------------------------------------------------------------------
  void pointer_down(float x, float y);
  void pointer_up(float x, float y);
  void pointer_move(float x, float y);
  // The mouse left the window: nothing is hovered until it moves again.
  void pointer_exit();
  // The press in progress ends without a click (focus lost while held).
  void pointer_cancel();
  // The mouse wheel turned `notches` at (x, y).
  void scroll(float x, float y, float notches);
  // A drag took the press in progress over: the pointer stays held, its release clicks nothing.
  void claim_press();
  void key_down(Key key);
  void key_up(Key key);
  // Mouse buttons, motion and touch fingers, the submit keys and the window's focus and
  // leave notices; other events are ignored. Returns true if the event was used up.
  bool handle_event(const SDL_Event& event, const Renderer& renderer);

  // The SDL event type of a touch taken away (registered once): a platform that can tell
  // pushes it before the finger's own up.
  static Uint32 touch_cancel_event();

  bool multi_touch_enabled() const { return multi_touch_; }
  void set_multi_touch_enabled(bool on) { multi_touch_ = on; }

  // ---- Reading it (valid for the current frame) -------------------------------------------------
  bool get_pointer_down() const { return went_down_; }
  bool get_pointer_up() const { return went_up_; }
  bool pointer_held() const { return held_; }
  // The pointer or a submit key is holding a press.
  bool press_held() const { return held_ || key_press_; }
  Vec2 pointer_position() const { return position_; }
  // Where the mouse hovers, or null (a touch, a mouse that left the window or has not moved).
  std::optional<Vec2> hover_position() const;

  // Hits at a canvas point, topmost first.
  std::vector<RaycastHit> raycast(Vec2 position) const;
  // The control a press at `position` would go to, or null.
  Selectable* control_at(Vec2 position) const;
  // The control of the last press, or null (pressed nothing, or destroyed since).
  Object* selected_object() const;
  void set_selected_object(Object* object);
  // The control under the mouse this frame, or null (see Hover above).
  Selectable* hovered_control() const;
  // The control Enter or Space would press now, or null.
  Selectable* default_control() const;

  // Applies the events reported so far; the world calls it at the start of every frame.
  void begin_frame();

 private:
  enum class Kind { Down, Up, Move, Exit, Cancel, KeyDown, KeyUp, Wheel };
  struct Pending {
    Kind kind;
    Vec2 position;
    float notches = 0;
  };
  void apply(const Pending& e);
  void press(Vec2 p);
  void release(Vec2 p, bool cancelled);
  void key_press();
  void key_release(bool cancelled);
  Selectable* pressed_control() const;
  void set_pressed(Selectable* control);
  void update_hover();
  bool touch_event(const SDL_Event& event, const Renderer& renderer);
  // Keeps the fingers on the screen; true when this finger's event is the pointer's.
  bool primary_finger(Uint32 type, SDL_FingerID id);
  bool mouse_event(const SDL_Event& event, const Renderer& renderer);
  bool wheel_event(const SDL_Event& event);
  bool key_event(const SDL_Event& event);
  void window_event(const SDL_Event& event);

  World& world_;
  World::HookToken hook_ = 0;
  std::vector<Pending> pending_;
  bool went_down_ = false, went_up_ = false, held_ = false;
  bool key_press_ = false;  // a submit key holds a press
  bool hovering_ = false;   // the mouse is over the window and has moved
  Vec2 position_{};
  bool multi_touch_ = false;
  // While multi-touch is off: the finger that is the pointer, and every finger on the screen
  // (a new one becomes the pointer only when none is).
  std::optional<SDL_FingerID> finger_;
  std::vector<SDL_FingerID> fingers_down_;
  Selectable* pressed_ = nullptr;
  std::weak_ptr<const bool> pressed_alive_;
  Selectable* hovered_ = nullptr;
  std::weak_ptr<const bool> hovered_alive_;
  Object* selected_ = nullptr;
  std::weak_ptr<const bool> selected_alive_;
};

}  // namespace engine::ui
