/*
 * Runs the particles through two stages: Spawn() counts each one's waiting time and activates it,
 * then Rise() moves, turns and scales the active ones and sends them back to the bottom edge. The
 * button's own breathing and the background's turning are computed in update() beside them.
 * spawnCounter runs parallel to particles and serves both stages.
 */
#include "game/widgets/ParticleButton.h"

#include <algorithm>
#include <cmath>

#include "engine/core/world.h"
#include "game/widgets/WidgetSupport.h"

namespace {

// Goes from 0 up to `length` and back down, rising at 1 per unit of t.
float PingPong(float t, float length) {
  // Equal minSize and maxSize give a length of 0, for which fmod would yield NaN.
  if (length <= 0) return 0;
  float phase = std::fmod(std::abs(t), 2 * length);
  // With length 0.1, t = 0.13 is past the peak and gives 0.07.
  return phase <= length ? phase : 2 * length - phase;
}

// Takes off a single turn, 370 becoming 10, which suffices while one step stays below a full turn.
float Wrapped(float degrees) {
  return degrees > 360 ? degrees - 360 : degrees;
}

engine::Vec2 Centre(const engine::ui::Rect& r) {
  return {r.x + r.width * 0.5f, r.y + r.height * 0.5f};
}

}  // namespace

void ParticleButton::start() {
  ready = WidgetHas(*this, "ParticleButton", area != nullptr, "area") &&
          WidgetHas(*this, "ParticleButton",
                    std::none_of(particles.begin(), particles.end(), [](auto* p) { return !p; }),
                    "RectTransform in one of its particles");
  if (!ready) return;
  for (engine::ui::RectTransform* particle : particles) {
    PlaceAtBottom(*particle);
    particle->object().set_active(false);
    // The counter starts part of the way, so the wait is the remainder: a start at 3.5 shows the
    // particle after about 1.5 s.
    spawnCounter.push_back(world().random().range(0.0f, spawnTime));
  }
}

void ParticleButton::PlaceAtBottom(engine::ui::RectTransform& particle) {
  // Canvas y grows downward: the bottom edge is below the centre.
  engine::ui::Rect bounds = area->world_bounds();
  engine::Vec2 centre = Centre(bounds);
  float x = world().random().range(-bounds.width * 0.5f, bounds.width * 0.5f);
  particle.set_world_position({centre.x + x, centre.y + bounds.height * 0.5f});
}

void ParticleButton::update() {
  if (!ready) return;
  const float dt = float(world().time().delta_time());
  // Spawning comes first, so a particle activated now already moves in this frame.
  if (!allSpawned) Spawn(dt);
  for (size_t i = 0; i < particles.size(); ++i)
    if (particles[i]->object().active_self()) Rise(i, dt);
  const float time = float(world().time().time());
  // Dividing by 10 slows the wave: after 0.5 s the scale is 1.05, after 1 s it peaks at 1.1, and
  // after 1.5 s it is back at 1.05.
  const float breath = 1 + PingPong(time / 10, 0.1f);
  object().transform().scale_x = object().transform().scale_y = breath;
  if (background)
    background->transform().rotation =
        Wrapped(background->transform().rotation + dt * backgroundSpeed);
}

void ParticleButton::Spawn(float dt) {
  bool all = true;
  for (size_t i = 0; i < particles.size(); ++i) {
    // Every counter runs on until the last particle is out, then all stay fixed.
    spawnCounter[i] += dt;
    if (spawnCounter[i] > spawnTime)
      particles[i]->object().set_active(true);
    else
      all = false;
  }
  allSpawned = all;
}

void ParticleButton::Rise(size_t i, float dt) {
  engine::ui::RectTransform& particle = *particles[i];
  engine::Vec2 at = particle.world_position();
  particle.set_world_position({at.x, at.y - speed * dt});
  engine::Transform& t = particle.object().transform();
  t.rotation = Wrapped(t.rotation + rotationSpeed * dt);
  const float time = float(world().time().time());
  // The particle's counter shifts its pulse against the others. With sizes 0.5 to 1 and a sum of
  // 0.7, PingPong gives 0.3 and the scale is 0.8.
  t.scale_x = t.scale_y = minSize + PingPong(time + spawnCounter[i], std::abs(maxSize - minSize));
  engine::ui::Rect bounds = area->world_bounds();
  // Each restart draws a new x across the area's current bounds, so a moved area is followed.
  if (particle.world_position().y < bounds.y) PlaceAtBottom(particle);
}
