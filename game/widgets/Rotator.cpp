#include "game/widgets/Rotator.h"

#include "engine/core/world.h"
#include "game/widgets/WidgetSupport.h"

void Rotator::start() {
  ready = WidgetHas(*this, "Rotator", target != nullptr, "target");
  if (ready) angle = target->transform().rotation;
}

void Rotator::update() {
  if (!ready) return;
  angle = target->transform().rotation + float(world().time().delta_time()) * rotationSpeed;
  // Both ways, so a negative speed does not wind the angle up for ever either.
  if (angle > 360) angle -= 360;
  if (angle < -360) angle += 360;
  target->transform().rotation = angle;
}
