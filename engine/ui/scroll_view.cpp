/*
 * Stacks the children of a content rectangle in a column and slides that column inside its
 * viewport by wheel, drag or key. The layout measures the column first, because the measured
 * height limits how far it can scroll. A press only records where a drag might start; the
 * per-frame update turns the held pointer's movement into an offset. Every way of moving ends in
 * set_scroll_offset, which clamps the offset and places the content.
 */
#include "engine/ui/scroll_view.h"

#include <algorithm>
#include <cmath>
#include <vector>

#include "engine/core/world.h"
#include "engine/ui/input.h"

namespace engine::ui {

void ScrollView::awake() {
  Input* input = world().service<Input>();
  // Without an Input service nothing is connected, but handle_key still scrolls.
  if (!input) return;
  press_ = input->on_press.connect(this, &ScrollView::pressed);
  release_ = input->on_release.connect(this, &ScrollView::released);
  wheel_ = input->on_scroll.connect(this, &ScrollView::wheel);
}

void ScrollView::on_disable() {
  tracking_ = dragging_ = false;
}

float ScrollView::max_scroll_offset() const {
  const auto* viewport = object().get_component<RectTransform>();
  const float visible = viewport ? viewport->size().y : 0;
  // Never negative, so the clamp in set_scroll_offset keeps a valid range when the column is
  // shorter than the viewport.
  return std::max(0.f, content_height_ - visible);
}

void ScrollView::set_scroll_offset(float offset) {
  offset_ = std::clamp(offset, 0.f, max_scroll_offset());
  // Negative because y grows downward: a 1000-high column in a 600-high viewport clamps offset 500
  // to 400 and sits at y = -400.
  if (content) content->set_anchored_position({0, -offset_});
}

bool ScrollView::handle_key(std::string_view key) {
  if (!object().active_in_hierarchy()) return false;
  const auto* viewport = object().get_component<RectTransform>();
  // A page keeps a tenth of the view for context: 540 units in a 600-high viewport.
  const float page = viewport ? viewport->size().y * 0.9f : key_step;
  float target = offset_;
  if (key == "Up")
    target -= key_step;
  else if (key == "Down")
    target += key_step;
  else if (key == "PageUp")
    target -= page;
  else if (key == "PageDown")
    target += page;
  else if (key == "Home")
    target = 0;
  else if (key == "End")
    target = max_scroll_offset();
  else
    return false;
  set_scroll_offset(target);
  return true;
}

// The content spans the viewport's width from its top; its children stack below each other.
void ScrollView::apply() {
  if (!content) return;
  content->set_anchors({0, 0}, {1, 0});
  content->pivot = {0.5f, 0};
  std::vector<RectTransform*> entries;
  for (size_t i = 0; i < content->object().child_count(); ++i) {
    Object& child = content->object().child(i);
    if (!child.active_self() || child.destroyed()) continue;
    if (auto* rect = child.get_component<RectTransform>()) entries.push_back(rect);
  }
  float height = padding.top + padding.bottom;
  for (RectTransform* entry : entries) height += entry->size().y * std::abs(entry->scale().y);
  if (entries.size() > 1) height += spacing * float(entries.size() - 1);
  content_height_ = entries.empty() ? 0 : height;
  content->set_size_delta({0, content_height_});
  // Clamps again after the new height is stored, so a column that shrank does not stay scrolled
  // past its end.
  set_scroll_offset(offset_);
  float y = padding.top;
  const float inner = content->size().x - padding.left - padding.right;
  for (RectTransform* entry : entries) {
    const Vec2 size{entry->size().x * std::abs(entry->scale().x),
                    entry->size().y * std::abs(entry->scale().y)};
    // Local positions are the pivot's, relative to the content's pivot (its top middle).
    const float left = -content->size().x * 0.5f + padding.left + (inner - size.x) * 0.5f;
    // With no padding, a 200-wide entry in a 400-wide column has left = -100, and a 0.5 pivot
    // lands at x = 0, centred.
    entry->set_local_position({left + entry->pivot.x * size.x, y + entry->pivot.y * size.y});
    y += size.y + spacing;
  }
}

// Only a point on this viewport, not covered by what lies above it, moves the list.
bool ScrollView::under_pointer(Vec2 point) const {
  const auto* viewport = object().get_component<RectTransform>();
  const Input* input = world().service<Input>();
  if (!viewport || !input || !object().active_in_hierarchy() || !viewport->contains(point))
    return false;
  const auto hits = input->raycast(point);
  if (hits.empty()) return false;
  // A hit on an entry or anything nested in it counts, so walk up its parents.
  for (const Object* o = hits.front().object; o; o = o->parent())
    if (o == &object()) return true;
  return false;
}

void ScrollView::pressed(const PressEvent& press) {
  tracking_ = !press.keyboard && under_pointer(press.position);
  dragging_ = false;
  drag_start_y_ = press.position.y;
  drag_start_offset_ = offset_;
}

void ScrollView::released(const PressEvent& release) {
  if (!release.keyboard) tracking_ = dragging_ = false;
}

void ScrollView::update() {
  Input* input = world().service<Input>();
  if (!tracking_ || !input || !input->pointer_held()) {
    tracking_ = dragging_ = false;
    return;
  }
  const float moved = drag_start_y_ - input->pointer_position().y;
  if (!dragging_ && std::abs(moved) >= drag_threshold) {
    dragging_ = true;
    input->claim_press();  // the entry the drag began on does not click
  }
  // Measured from the press, not frame by frame: starting at offset 100, a pointer moved up from y
  // 500 to 440 gives 160.
  if (dragging_) set_scroll_offset(drag_start_offset_ + moved);
}

void ScrollView::wheel(const ScrollEvent& scroll) {
  if (under_pointer(scroll.position)) set_scroll_offset(offset_ - scroll.notches * wheel_step);
}

}  // namespace engine::ui
