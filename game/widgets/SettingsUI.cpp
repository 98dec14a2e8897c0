/*
 * Advances a timer as a fraction of the full scroll and writes it to the material as the
 * horizontal texture offset.
 */
#include "game/widgets/SettingsUI.h"

#include "engine/core/world.h"
#include "game/widgets/WidgetSupport.h"

void SettingsUI::start() {
  ready = WidgetHas(*this, "SettingsUI", gradientMat != nullptr, "gradientMat") &&
          WidgetHas(*this, "SettingsUI", timeToCompleteGradientAnimation > 0,
                    "timeToCompleteGradientAnimation above 0");
}

void SettingsUI::update() {
  if (!ready) return;
  // With 8 s per scroll, a 0.4 s frame adds 0.05.
  timer += float(world().time().delta_time()) / timeToCompleteGradientAnimation;
  gradientMat->set_main_texture_offset({timer, 0});
  if (timer > 1) timer = 0;
}
