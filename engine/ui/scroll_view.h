// Clipping and scrolling: a RectMask cuts what is drawn below its object to the object's
// rectangle (and a press outside it reaches nothing below it); a ScrollView stacks the children
// of its content in a column and lets the player move that column inside the viewport with the
// mouse wheel, by dragging, and with the keys the game hands it.
//
//   Object& viewport = panel.create_child("Scroll");      // the visible window of the list
//   Place(viewport, ...);
//   viewport.add_component<ui::RectMask>();
//   viewport.add_component<ui::Image>().color = {0, 0, 0, 0};  // takes the wheel and drags
//   Object& content = viewport.create_child("Content");  // the entries go here
//   content.add_component<ui::RectTransform>();
//   auto& scroll = viewport.add_component<ui::ScrollView>();
//   scroll.content = content.get_component<ui::RectTransform>();
//   scroll.spacing = 20;
//
// The column is laid out after every frame's updates (before drawing), so entries added or
// destroyed during a frame are placed by the end of it; a destroyed entry leaves no gap. The
// content keeps the viewport's width and grows to the column's height; the scroll offset is kept
// between 0 and the part that does not fit. A drag that moves farther than drag_threshold takes
// the press over, so the button it started on does not click on release.
#pragma once

#include <string_view>

#include "engine/core/event.h"
#include "engine/core/object.h"
#include "engine/ui/horizontal_layout.h"
#include "engine/ui/rect_transform.h"

namespace engine::ui {

struct PressEvent;
struct ScrollEvent;

// Graphics below this object draw only inside its rectangle (nested masks intersect), and
// hit-testing ignores them outside it. Axis-aligned: a rotated mask clips to its bounds.
class RectMask : public Component {};

class ScrollView : public Component {
 public:
  RectTransform* content = nullptr;  // a child of this object; its children are the entries
  Padding padding;
  float spacing = 0;
  float wheel_step = 120;     // canvas units per wheel notch
  float key_step = 120;       // canvas units per Up / Down key
  float drag_threshold = 24;  // canvas units before a press becomes a drag

  float scroll_offset() const { return offset_; }
  // Scrolls so that `offset` canvas units of the column are above the viewport's top.
  void set_scroll_offset(float offset);
  float max_scroll_offset() const;
  float content_height() const { return content_height_; }
  // Up, Down, PageUp, PageDown, Home, End (SDL's key names); true if the key scrolled it.
  bool handle_key(std::string_view key);

  // Places the column now (also done after every frame's updates).
  void apply();

 protected:
  void awake() override;
  void on_enable() override { apply(); }
  void on_disable() override;
  void update() override;
  void late_update() override { apply(); }

 private:
  bool under_pointer(Vec2 canvas_point) const;
  void pressed(const PressEvent& press);
  void released(const PressEvent& release);
  void wheel(const ScrollEvent& scroll);

  float offset_ = 0;
  float content_height_ = 0;
  bool tracking_ = false, dragging_ = false;
  float drag_start_y_ = 0, drag_start_offset_ = 0;
  Connection press_, release_, wheel_;
};

}  // namespace engine::ui
