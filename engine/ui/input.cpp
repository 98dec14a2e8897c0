#include "engine/ui/input.h"

#include "engine/ui/draw.h"

namespace engine::ui {

Input::Input(World& world) : world_(world) {
  world_.set_service<Input>(this);
  hook_ = world_.add_hook(FramePhase::FrameStart, [this] { begin_frame(); });
}

Input::~Input() {
  world_.remove_hook(hook_);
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

void Input::begin_frame() {
  went_down_ = went_up_ = false;
  auto events = std::move(pending_);
  pending_.clear();
  for (const Pending& e : events) apply(e);
}

void Input::apply(const Pending& e) {
  position_ = e.position;
  if (e.kind == Kind::Down) {
    went_down_ = held_ = true;
    press(e.position);
  } else if (e.kind == Kind::Up) {
    went_up_ = true;
    held_ = false;
    release(e.position);
  }
}

std::vector<RaycastHit> Input::raycast(Vec2 position) const {
  std::vector<DrawItem> items = collect_graphics(world_);
  std::vector<RaycastHit> hits;
  for (auto it = items.rbegin(); it != items.rend(); ++it) {
    if (!it->graphic->raycast_target || !it->blocks_raycasts) continue;
    if (it->graphic->hit(position)) hits.push_back({&it->graphic->object(), it->graphic});
  }
  return hits;
}

Selectable* Input::control_at(Vec2 p) const {
  auto hits = raycast(p);
  if (hits.empty()) return nullptr;
  for (Object* o = hits.front().object; o; o = o->parent()) {
    for (Selectable* s : o->get_components<Selectable>())
      if (s->is_active_and_enabled()) return s;
  }
  return nullptr;
}

void Input::press(Vec2 p) {
  Selectable* control = control_at(p);
  pressed_ = control;
  pressed_alive_ = control ? control->lifetime() : std::weak_ptr<const bool>();
  set_selected_object(control && control->is_interactable() ? &control->object() : nullptr);
}

void Input::release(Vec2 p) {
  Selectable* pressed = pressed_alive_.expired() || !*pressed_alive_.lock() ? nullptr : pressed_;
  pressed_ = nullptr;
  pressed_alive_.reset();
  if (!pressed || control_at(p) != pressed || !pressed->is_interactable()) return;
  pressed->on_pointer_click();
}

Object* Input::selected_object() const {
  auto alive = selected_alive_.lock();
  return alive && *alive ? selected_ : nullptr;
}

void Input::set_selected_object(Object* object) {
  selected_ = object;
  selected_alive_.reset();
  if (!object) return;
  // An object has no lifetime of its own to watch; its first component's is close enough, and
  // a control object always has one.
  if (!object->components().empty()) selected_alive_ = object->components().front()->lifetime();
}

bool Input::handle_event(const SDL_Event& event, const Renderer& renderer) {
  return touch_event(event, renderer) || mouse_event(event, renderer);
}

bool Input::mouse_event(const SDL_Event& event, const Renderer& renderer) {
  auto logical = [&](int x, int y) {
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

bool Input::touch_event(const SDL_Event& event, const Renderer& renderer) {
  if (event.type != SDL_FINGERDOWN && event.type != SDL_FINGERUP && event.type != SDL_FINGERMOTION)
    return false;
  const SDL_TouchFingerEvent& f = event.tfinger;
  long long id = (long long)f.fingerId;
  if (!multi_touch_ && finger_ >= 0 && id != finger_) return true;  // not the primary finger
  // Finger positions are fractions of the window; the output covers the same area.
  Vec2 p = renderer.to_logical(f.x * float(renderer.output_width()),
                               f.y * float(renderer.output_height()));
  if (event.type == SDL_FINGERDOWN) {
    if (!multi_touch_ && finger_ < 0) finger_ = id;
    pointer_down(p.x, p.y);
  } else if (event.type == SDL_FINGERUP) {
    if (id == finger_) finger_ = -1;
    pointer_up(p.x, p.y);
  } else {
    pointer_move(p.x, p.y);
  }
  return true;
}

}  // namespace engine::ui
