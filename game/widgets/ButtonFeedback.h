// A plain size toggle: SizeUp() sets the rectangle to 95 % of its size (and its first child's
// scale to 0.95), SizeDown() puts both back. It follows the presses of the control on its own
// object (the release wherever the pointer is); other pointer events may call the two as well.
#pragma once

#include "engine/core/event.h"
#include "engine/core/object.h"
#include "engine/ui/input.h"
#include "engine/ui/rect_transform.h"

class ButtonFeedback : public engine::Component {
 public:
  void SizeUp();
  void SizeDown();
  bool SizedUp() const { return sizedUp; }

 protected:
  void start() override;
  void on_enable() override;
  void on_disable() override;

 private:
  void OnPress(const engine::ui::PressEvent& press);
  void OnRelease(const engine::ui::PressEvent& release);

  engine::ui::RectTransform* rectTransform = nullptr;
  engine::Vec2 normalSize{}, oversized{};
  bool ready = false;
  bool sizedUp = false;
  engine::Connection pressConnection, releaseConnection;
};
