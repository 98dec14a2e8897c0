/*
 * Switches a rectangle between two sizes measured once in start(). The press signal leads to
 * SizeUp() and the release signal to SizeDown(); both do nothing until start() has succeeded, and
 * sizedUp tells whether there is a shrink to undo.
 */
#include "game/widgets/ButtonFeedback.h"

#include "engine/core/log.h"
#include "engine/core/world.h"
#include "game/widgets/PerFrameEasing.h"
#include "game/widgets/WidgetSupport.h"

void ButtonFeedback::start() {
  rectTransform = get_component<engine::ui::RectTransform>();
  ready =
      WidgetHas(*this, "ButtonFeedback", rectTransform != nullptr, "RectTransform on its object");
  if (!ready) return;
  normalSize = rectTransform->size();
  // Despite its name this is the smaller size: 200 by 100 gives 190 by 95.
  oversized = Scaled(normalSize, 0.95f);
}

void ButtonFeedback::on_enable() {
  auto* input = world().service<engine::ui::Input>();
  if (!input) return;
  pressConnection = input->on_press.connect(this, &ButtonFeedback::OnPress);
  releaseConnection = input->on_release.connect(this, &ButtonFeedback::OnRelease);
}

void ButtonFeedback::on_disable() {
  pressConnection.disconnect();
  releaseConnection.disconnect();
  // With the signals disconnected no release will arrive, so the size is put back here, unless the
  // object is being destroyed.
  if (sizedUp && !object().destroyed()) SizeDown();
}

void ButtonFeedback::OnPress(const engine::ui::PressEvent& press) {
  if (press.control && &press.control->object() == &object() && press.control->is_interactable())
    SizeUp();
}

void ButtonFeedback::OnRelease(const engine::ui::PressEvent&) {
  // Releases of presses on other controls arrive here too; the flag filters them out.
  if (sizedUp) SizeDown();
}

void ButtonFeedback::SizeUp() {
  if (!ready) return;
  rectTransform->set_size(oversized);
  if (object().child_count() > 0) {
    engine::Transform& child = object().child(0).transform();
    child.scale_x = child.scale_y = 0.95f;
  }
  sizedUp = true;
  engine::log::info("subiendo");
}

void ButtonFeedback::SizeDown() {
  if (!ready) return;
  rectTransform->set_size(normalSize);
  if (object().child_count() > 0) {
    engine::Transform& child = object().child(0).transform();
    // The child returns to exactly 1, not to a remembered scale, so it is expected to rest at 1.
    child.scale_x = child.scale_y = 1;
  }
  sizedUp = false;
  engine::log::info("bajando");
}
