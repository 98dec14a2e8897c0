// Controls the pointer acts on: Button, Toggle and Slider share Selectable.
//
// A press selects the control under the pointer (the topmost hit, or the first control above
// that object in the hierarchy); the click comes on release, and only when the release is over
// the same control and it is still interactable (see input.h). A control that is not
// interactable, or lies under a CanvasGroup with interactable false, draws its target graphic
// (by default the Image on its object) multiplied by disabled_color; an interactable control
// under the mouse draws it multiplied by highlighted_color.
//
// A DefaultButton next to a control lets Enter and Space press it (see input.h): put one on the
// main action of each panel, and the topmost reachable one takes the keys.
//
//   auto& play = object.add_component<ui::Button>();
//   play_clicked_ = play.on_click.connect(this, &MainMenu::play);   // an engine::Connection
//
//   auto& sound = object.add_component<ui::Toggle>();
//   sound_changed_ = sound.on_value_changed.connect([](bool on) { ... });
//   sound.set_is_on_without_notify(saved);   // restoring state fires nothing
#pragma once

#include "engine/core/event.h"
#include "engine/core/object.h"
#include "engine/ui/graphic.h"
#include "engine/ui/rect_transform.h"

namespace engine::ui {

class Selectable : public Component {
 public:
  // Null: the first Graphic on the object, looked up when needed.
  Graphic* target_graphic = nullptr;
  Rgba disabled_color{200, 200, 200, 128};
  Rgba highlighted_color{230, 230, 230, 255};

  bool interactable() const { return interactable_; }
  void set_interactable(bool on) { interactable_ = on; }
  // Interactable itself, enabled, active, and not under a non-interactable CanvasGroup.
  bool is_interactable() const;
  Graphic* graphic() const;

  // Called by the Input service on a completed click.
  virtual void on_pointer_click() {}

 private:
  bool interactable_ = true;
};

class Button : public Selectable {
 public:
  Event<Button> on_click;
  void on_pointer_click() override { on_click.raise(); }
};

class Toggle : public Selectable {
 public:
  Event<Toggle, bool> on_value_changed;
  // Optional: shown while on, hidden while off.
  Graphic* checkmark = nullptr;

  bool is_on() const { return on_; }
  // Raises on_value_changed when the state changes.
  void set_is_on(bool on);
  void set_is_on_without_notify(bool on);
  void on_pointer_click() override { set_is_on(!on_); }

 private:
  void show_checkmark();
  bool on_ = true;
};

// Marks the control on its object as the one Enter and Space press (input.h).
class DefaultButton : public Component {};

// A 0..1 value shown by a fill rectangle whose right anchor follows the value.
class Slider : public Selectable {
 public:
  Event<Slider, float> on_value_changed;
  RectTransform* fill_rect = nullptr;

  float value() const { return value_; }
  // Clamped to 0..1; raises on_value_changed when it changes.
  void set_value(float value);
  void set_value_without_notify(float value);

 private:
  void update_fill();
  float value_ = 0;
};

}  // namespace engine::ui
