// How a widget reports scene data it needs and did not get: one error line naming the widget
// type, the object and the missing piece, after which the widget does nothing.
//
//   ready = WidgetHas(*this, "QuadButton", ownImage, "an Image on its object");
#pragma once

#include <string>

#include "engine/core/log.h"
#include "engine/core/object.h"

inline bool WidgetHas(const engine::Component& widget, const char* type, bool present,
                      const std::string& what) {
  if (!present)
    engine::log::error(std::string(type) + " on '" + widget.object().path() + "' has no " + what +
                       "; it does nothing. Set it in the scene data.");
  return present;
}
