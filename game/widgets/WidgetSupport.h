// Small helpers every widget uses.
//
// WidgetHas: how a widget reports scene data it needs and did not get: one error line naming the
// widget type, the object and the missing piece, after which the widget does nothing.
//
//   ready = WidgetHas(*this, "QuadButton", ownImage != nullptr, "Image on its object");
//
// ShowSprite: swaps an image's sprite only when it differs, as every look change does.
#pragma once

#include <string>

#include "engine/core/log.h"
#include "engine/core/object.h"
#include "engine/ui/image.h"

inline bool WidgetHas(const engine::Component& widget, const char* type, bool present,
                      const std::string& what) {
  if (!present)
    engine::log::error(std::string(type) + " on '" + widget.object().path() + "' has no " + what +
                       "; it does nothing. Set it in the scene data.");
  return present;
}

inline void ShowSprite(engine::ui::Image& image, const engine::SpriteRef& sprite) {
  if (image.sprite != sprite) image.sprite = sprite;
}
