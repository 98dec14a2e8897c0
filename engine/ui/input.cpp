/*
 * Turns SDL events into presses, clicks, hover and scrolling on UI controls. handle_event() only
 * queues what happened, in logical coordinates; at the start of the next frame begin_frame()
 * applies the queue in order and then works out the hover once. Pointer and key presses share one
 * pressed control, so a new pointer press first ends a key press. Controls are found by walking
 * the drawn graphics from the topmost down. The pressed, hovered and selected pointers are raw,
 * each paired with a lifetime flag that its getter checks before handing it out.
 */
#include "engine/ui/input.h"

#include <algorithm>

#include "engine/ui/draw.h"

namespace engine::ui {
namespace {

// Both an expired pointer and a flag set to false count as dead.
bool alive(const std::weak_ptr<const bool>& lifetime) {
  auto flag = lifetime.lock();
  return flag && *flag;
}

Vec2 centre_of(const Object& object) {
  Rect r = local_rect(object);
  return local_to_world(object).apply({r.x + r.width * 0.5f, r.y + r.height * 0.5f});
}

}  // namespace

Input::Input(World& world) : world_(world) {
  world_.set_service<Input>(this);
  // The hook captures this, so the destructor has to remove it before the object goes away.
  hook_ = world_.add_hook(FramePhase::FrameStart, [this] { begin_frame(); });
}

Input::~Input() {
  world_.remove_hook(hook_);
  // Another Input may have registered itself since; its entry must stay.
  if (world_.service<Input>() == this) world_.set_service<Input>(nullptr);
}

void Input::pointer_down(float x, float y) {
  pending_.push_back({Kind::Down, {x, y}});
}
void Input::pointer_up(float x, float y) {
  pending_.push_back({Kind::Up, {x, y}});
}
void Input::pointer_move(float x, float y) {
  pending_.push_back({Kind::Move, {x, y}});
}
void Input::pointer_exit() {
  // An exit has no place of its own; apply() does not read this position.
  pending_.push_back({Kind::Exit, position_});
}
void Input::pointer_cancel() {
  pending_.push_back({Kind::Cancel, position_});
}
void Input::scroll(float x, float y, float notches) {
  pending_.push_back({Kind::Wheel, {x, y}, notches});
}
void Input::claim_press() {
  // The pointer still counts as held, but its release now finds no pressed control and clicks
  // nothing. Until then update_hover() reports no hovered control either.
  set_pressed(nullptr);
}
void Input::key_down(Key) {
  pending_.push_back({Kind::KeyDown, position_});
}
void Input::key_up(Key) {
  pending_.push_back({Kind::KeyUp, position_});
}

void Input::begin_frame() {
  // These flags describe one frame only. Both end up true when a press and its release arrive
  // within the same frame.
  went_down_ = went_up_ = false;
  // A control switched off while pressed loses the press: its release clicks nothing.
  if (Selectable* pressed = pressed_control(); pressed && !pressed->is_active_and_enabled())
    set_pressed(nullptr);
  // The queue is emptied before it is applied, so events queued by a listener wait for the next
  // frame and cannot disturb this loop.
  auto events = std::move(pending_);
  pending_.clear();
  for (const Pending& e : events) apply(e);
  update_hover();
}

void Input::apply(const Pending& e) {
  switch (e.kind) {
    case Kind::Down:
      position_ = e.position;
      if (key_press_) key_release(/*cancelled=*/true);
      went_down_ = held_ = true;
      press(e.position);
      break;
    case Kind::Up:
      position_ = e.position;
      went_up_ = true;
      held_ = false;
      release(e.position, /*cancelled=*/false);
      break;
    case Kind::Move:
      position_ = e.position;
      hovering_ = true;
      break;
    case Kind::Exit:
      hovering_ = false;
      break;
    case Kind::Cancel:
      // A cancel with no button or finger held raises no pointer release; it can still end a key
      // press below.
      if (held_) {
        went_up_ = true;
        held_ = false;
        release(position_, /*cancelled=*/true);
      }
      if (key_press_) key_release(/*cancelled=*/true);
      break;
    case Kind::KeyDown:
      // Keys are ignored while the pointer is held or another key press is running, because there
      // is only one pressed control to share.
      if (!held_ && !key_press_) key_press();
      break;
    case Kind::KeyUp:
      if (key_press_) key_release(/*cancelled=*/false);
      break;
    case Kind::Wheel:
      on_scroll.raise(ScrollEvent{e.position, e.notches});
      break;
  }
}

std::vector<RaycastHit> Input::raycast(Vec2 position) const {
  std::vector<DrawItem> items = collect_graphics(world_);
  std::vector<RaycastHit> hits;
  // Drawing order is walked backwards, so the first hit is the topmost graphic.
  for (auto it = items.rbegin(); it != items.rend(); ++it) {
    if (!it->graphic->raycast_target || !it->blocks_raycasts) continue;
    if (it->clip && !it->clip->contains(position)) continue;  // cut away by a RectMask
    if (it->graphic->hit(position)) hits.push_back({&it->graphic->object(), it->graphic});
  }
  return hits;
}

Selectable* Input::control_at(Vec2 p) const {
  auto hits = raycast(p);
  // Only the topmost hit counts. A label finds the button above it in the hierarchy, while a plain
  // panel drawn over a button hides it. Whether the control is interactable is left to the
  // callers.
  if (hits.empty()) return nullptr;
  for (Object* o = hits.front().object; o; o = o->parent()) {
    for (Selectable* s : o->get_components<Selectable>())
      if (s->is_active_and_enabled()) return s;
  }
  return nullptr;
}

Selectable* Input::pressed_control() const {
  return alive(pressed_alive_) ? pressed_ : nullptr;
}

void Input::set_pressed(Selectable* control) {
  pressed_ = control;
  pressed_alive_ = control ? control->lifetime() : std::weak_ptr<const bool>();
}

void Input::press(Vec2 p) {
  // With multi-touch a second finger can press before the first lifts: the first press ends.
  if (pressed_control()) release(p, /*cancelled=*/true);
  Selectable* control = control_at(p);
  set_pressed(control);
  // Pressing an empty spot or a control that is not interactable clears the selection.
  set_selected_object(control && control->is_interactable() ? &control->object() : nullptr);
  on_press.raise(PressEvent{control, p, false, false});
}

void Input::release(Vec2 p, bool cancelled) {
  Selectable* pressed = pressed_control();
  // The press is cleared before on_release is raised, so listeners already see no pressed control.
  // The local copy decides about the click, which needs the release to land on the control that
  // was pressed.
  set_pressed(nullptr);
  on_release.raise(PressEvent{pressed, p, false, cancelled});
  if (cancelled || !pressed || control_at(p) != pressed || !pressed->is_interactable()) return;
  pressed->on_pointer_click();
}

void Input::key_press() {
  Selectable* control = default_control();
  // Without a default control key_press_ stays false, so the matching key up does nothing.
  if (!control) return;
  key_press_ = true;
  set_pressed(control);
  set_selected_object(&control->object());
  on_press.raise(PressEvent{control, centre_of(control->object()), true, false});
}

void Input::key_release(bool cancelled) {
  Selectable* pressed = pressed_control();
  key_press_ = false;
  set_pressed(nullptr);
  // Key events report the centre of the control; if it has died meanwhile, the last pointer
  // position stands in.
  Vec2 at = pressed ? centre_of(pressed->object()) : position_;
  on_release.raise(PressEvent{pressed, at, true, cancelled});
  if (cancelled || !pressed || !pressed->is_interactable()) return;
  pressed->on_pointer_click();
}

Selectable* Input::default_control() const {
  std::vector<DrawItem> items = collect_graphics(world_);
  for (auto it = items.rbegin(); it != items.rend(); ++it) {
    const Object& object = it->graphic->object();
    auto* marker = object.get_component<DefaultButton>();
    if (!marker || !marker->enabled() || it->alpha <= 0 || !it->blocks_raycasts) continue;
    for (Selectable* s : object.get_components<Selectable>()) {
      if (!s->is_interactable()) continue;
      // The control must also be what a pointer would reach at its centre, so a default button
      // covered there by a dialog does not react to keys.
      if (control_at(centre_of(object)) == s) return s;
    }
  }
  return nullptr;
}

void Input::update_hover() {
  Selectable* hovered = hovering_ ? control_at(position_) : nullptr;
  // While the pointer is held only the pressed control can be hovered: dragging from one button
  // onto another highlights neither.
  if (held_ && hovered != pressed_control()) hovered = nullptr;
  hovered_ = hovered;
  hovered_alive_ = hovered ? hovered->lifetime() : std::weak_ptr<const bool>();
}

std::optional<Vec2> Input::hover_position() const {
  if (!hovering_) return std::nullopt;
  return position_;
}

Selectable* Input::hovered_control() const {
  return alive(hovered_alive_) ? hovered_ : nullptr;
}

Object* Input::selected_object() const {
  return alive(selected_alive_) ? selected_ : nullptr;
}

void Input::set_selected_object(Object* object) {
  selected_ = object;
  // Cleared first, so that a null object, or one without components, reads back as no selection.
  selected_alive_.reset();
  if (!object) return;
  // An object has no lifetime of its own to watch; its first component's is close enough, and
  // a control object always has one.
  if (!object->components().empty()) selected_alive_ = object->components().front()->lifetime();
}

Uint32 Input::touch_cancel_event() {
  // The static registers the type on the first call; later calls return the same number.
  static const Uint32 type = SDL_RegisterEvents(1);
  return type;
}

bool Input::handle_event(const SDL_Event& event, const Renderer& renderer) {
  if (event.type == touch_cancel_event()) {
    // The fingers still on the screen lift later: their ups end nothing.
    pointer_cancel();
    // fingers_down_ is kept on purpose: while those fingers remain, a new one makes the list
    // longer than one and does not become the primary finger.
    finger_.reset();
    return true;
  }
  if (event.type == SDL_WINDOWEVENT) {
    window_event(event);
    return false;  // the window needs them too
  }
  // The first handler that takes the event stops the chain.
  return touch_event(event, renderer) || mouse_event(event, renderer) || wheel_event(event) ||
         key_event(event);
}

void Input::window_event(const SDL_Event& event) {
  if (event.window.event == SDL_WINDOWEVENT_LEAVE) pointer_exit();
  // A button or a finger held while the window loses the focus may never see its release.
  if (event.window.event == SDL_WINDOWEVENT_FOCUS_LOST) {
    pointer_cancel();
    finger_.reset();
    // Unlike after a touch cancel, the list is emptied too: a finger whose up never arrives would
    // otherwise keep later ones from becoming primary.
    fingers_down_.clear();
  }
}

bool Input::key_event(const SDL_Event& event) {
  if (event.type != SDL_KEYDOWN && event.type != SDL_KEYUP) return false;
  SDL_Keycode key = event.key.keysym.sym;
  if (key != SDLK_RETURN && key != SDLK_KP_ENTER && key != SDLK_SPACE) return false;
  if (event.type == SDL_KEYDOWN) {
    // Held-key repeats and shortcuts such as Alt+Enter start no press.
    if (event.key.repeat || (event.key.keysym.mod & (KMOD_ALT | KMOD_CTRL | KMOD_GUI)))
      return false;
    key_down(Key::Submit);
  } else {
    // Modifiers are not checked here, so a press still ends if Ctrl went down in the meantime.
    key_up(Key::Submit);
  }
  return true;
}

bool Input::mouse_event(const SDL_Event& event, const Renderer& renderer) {
  auto logical = [&](int x, int y) {
    // Mouse positions come in window units, which can differ from output pixels, so they are
    // converted in two steps.
    Vec2 out = renderer.window_to_output(float(x), float(y));
    return renderer.to_logical(out.x, out.y);
  };
  switch (event.type) {
    case SDL_MOUSEBUTTONDOWN:
    case SDL_MOUSEBUTTONUP: {
      // Touches arrive as finger events too; their synthesized mouse copies are dropped.
      if (event.button.which == SDL_TOUCH_MOUSEID || event.button.button != SDL_BUTTON_LEFT)
        return false;
      Vec2 p = logical(event.button.x, event.button.y);
      if (event.type == SDL_MOUSEBUTTONDOWN)
        pointer_down(p.x, p.y);
      else
        pointer_up(p.x, p.y);
      return true;
    }
    case SDL_MOUSEMOTION: {
      if (event.motion.which == SDL_TOUCH_MOUSEID) return false;
      Vec2 p = logical(event.motion.x, event.motion.y);
      pointer_move(p.x, p.y);
      return true;
    }
    default:
      return false;
  }
}

// The wheel turns at the mouse; a precise (touchpad) wheel reports fractions of a notch.
bool Input::wheel_event(const SDL_Event& event) {
  if (event.type != SDL_MOUSEWHEEL || event.wheel.which == SDL_TOUCH_MOUSEID) return false;
  float notches = event.wheel.preciseY;
  if (event.wheel.direction == SDL_MOUSEWHEEL_FLIPPED) notches = -notches;
  // A purely sideways turn queues nothing, yet the event still counts as handled.
  if (notches != 0) scroll(position_.x, position_.y, notches);
  return true;
}

bool Input::touch_event(const SDL_Event& event, const Renderer& renderer) {
  if (event.type != SDL_FINGERDOWN && event.type != SDL_FINGERUP && event.type != SDL_FINGERMOTION)
    return false;
  const SDL_TouchFingerEvent& f = event.tfinger;
  if (f.touchId == SDL_MOUSE_TOUCHID) return true;  // the mouse, which came as itself too
  // Events of the other fingers are swallowed, not passed on.
  if (!multi_touch_ && !primary_finger(event.type, f.fingerId)) return true;
  // Finger positions are fractions of the window; the output covers the same area.
  Vec2 p = renderer.to_logical(f.x * float(renderer.output_width()),
                               f.y * float(renderer.output_height()));
  if (event.type == SDL_FINGERDOWN) {
    pointer_down(p.x, p.y);
  } else if (event.type == SDL_FINGERUP) {
    pointer_up(p.x, p.y);
  } else {
    pointer_move(p.x, p.y);  // a dragging finger moves the pointer
  }
  pointer_exit();  // but hovers nothing, before, during or after
  return true;
}

// Tells whether the event belongs to the one finger that acts as the pointer. If finger 1 lands,
// then 2, only 1 counts; when 1 lifts, 2 does not take over, and a finger 3 landing while 2 is
// down is ignored too. Once all have lifted, the next finger down becomes primary.
bool Input::primary_finger(Uint32 type, SDL_FingerID id) {
  auto down = std::find(fingers_down_.begin(), fingers_down_.end(), id);
  if (type == SDL_FINGERDOWN) {
    if (down == fingers_down_.end()) fingers_down_.push_back(id);
    if (fingers_down_.size() == 1) finger_ = id;
  } else if (type == SDL_FINGERUP) {
    if (down != fingers_down_.end()) fingers_down_.erase(down);
    if (finger_ == id) {
      finger_.reset();
      // finger_ is already empty here, so the comparison below would fail and the primary finger's
      // release would be lost.
      return true;
    }
  }
  return finger_ == id;
}

}  // namespace engine::ui
