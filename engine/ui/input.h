// The pointer: mouse and touch, as one primary pointer in logical canvas coordinates.
//
//   ui::Input input(world);                 // registers itself: world.service<ui::Input>()
//   input.handle_event(sdl_event, renderer); // the window's loop, for every SDL event
//   input.pointer_down(540, 960);            // or the automation driver, logical coordinates
//
// Events reported between two frames are applied at the start of the next frame (the
// FrameStart hook), in the order they came: get_pointer_down()/get_pointer_up() then say
// whether the pointer went down/up during that frame (both can be true in one frame), and
// every press and release is hit-tested at once. A press selects the control under the pointer
// (selected_object(), null when the press hit no control); the click fires on the release when
// the release is over that same, still interactable control.
//
// Hit-testing (raycast) is topmost first: higher canvas sorting order first, then what is
// drawn later first. Only enabled raycast-target graphics on visible objects count, whatever
// their alpha; a CanvasGroup with blocks_raycasts false lets the pointer through.
//
// Multi-touch is off by default: while one finger is down other fingers are ignored. With it
// on, every finger's down and up are reported as the pointer's.
#pragma once

#include <SDL.h>

#include <memory>
#include <vector>

#include "engine/core/world.h"
#include "engine/media/renderer.h"
#include "engine/ui/graphic.h"
#include "engine/ui/selectable.h"

namespace engine::ui {

struct RaycastHit {
  Object* object;
  Graphic* graphic;
};

class Input {
 public:
  explicit Input(World& world);
  ~Input();
  Input(const Input&) = delete;
  Input& operator=(const Input&) = delete;

  // ---- Feeding it ------------------------------------------------------------------------------
  void pointer_down(float x, float y);
  void pointer_up(float x, float y);
  void pointer_move(float x, float y);
  // Mouse buttons, motion and touch fingers; other events are ignored. Returns true if used.
  bool handle_event(const SDL_Event& event, const Renderer& renderer);

  bool multi_touch_enabled() const { return multi_touch_; }
  void set_multi_touch_enabled(bool on) { multi_touch_ = on; }

  // ---- Reading it (valid for the current frame) -------------------------------------------------
  bool get_pointer_down() const { return went_down_; }
  bool get_pointer_up() const { return went_up_; }
  bool pointer_held() const { return held_; }
  Vec2 pointer_position() const { return position_; }

  // Hits at a canvas point, topmost first.
  std::vector<RaycastHit> raycast(Vec2 position) const;
  // The control of the last press, or null (pressed nothing, or destroyed since).
  Object* selected_object() const;
  void set_selected_object(Object* object);

  // Applies the events reported so far; the world calls it at the start of every frame.
  void begin_frame();

 private:
  enum class Kind { Down, Up, Move };
  struct Pending {
    Kind kind;
    Vec2 position;
  };
  void apply(const Pending& e);
  void press(Vec2 p);
  void release(Vec2 p);
  Selectable* control_at(Vec2 p) const;
  bool touch_event(const SDL_Event& event, const Renderer& renderer);
  bool mouse_event(const SDL_Event& event, const Renderer& renderer);

  World& world_;
  World::HookToken hook_ = 0;
  std::vector<Pending> pending_;
  bool went_down_ = false, went_up_ = false, held_ = false;
  Vec2 position_{};
  bool multi_touch_ = false;
  long long finger_ = -1;  // the finger that is the pointer while multi-touch is off
  Selectable* pressed_ = nullptr;
  std::weak_ptr<const bool> pressed_alive_;
  Object* selected_ = nullptr;
  std::weak_ptr<const bool> selected_alive_;
};

}  // namespace engine::ui
