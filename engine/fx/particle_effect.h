// ParticleEffect: simple sprite particles emitted from the object's pivot, drawn by its canvas
// like any graphic (under the object's children).
//
//   auto& sparks = object.add_component<fx::ParticleEffect>();
//   sparks.sprite = star;
//   sparks.rate = 30;                 // per second while emitting
//   sparks.lifetime = 1.2f;
//   sparks.speed = {200, 400};        // canvas units per second, drawn between min and max
//   sparks.direction = -90; sparks.spread = 60;   // degrees: straight up, +-30
//   sparks.gravity = 600;             // downward acceleration
//   sparks.start_color = {255, 255, 255, 255}; sparks.end_color = {255, 255, 255, 0};
//   sparks.set_emitting(true);        // or burst(20)
//
// Particles live in the canvas's coordinates (they stay where they were emitted when the
// emitter moves). Random values come from a generator seeded once from world().random(), so a
// seeded world repeats its particles. Stopping emission lets the live particles finish.
// Angles follow the screen: 0 points right, -90 up.
#pragma once

#include <random>
#include <vector>

#include "engine/media/texture.h"
#include "engine/ui/graphic.h"

namespace engine::fx {

struct Range {
  float min = 0, max = 0;
};

class ParticleEffect : public ui::Graphic {
 public:
  SpriteRef sprite;  // null: small squares
  float rate = 10;
  float lifetime = 1;
  Range speed{100, 200};
  float direction = -90;
  float spread = 360;
  float gravity = 0;
  Range start_size{16, 32};
  float end_size_factor = 1;  // size at the end of life, as a fraction of the start size
  Rgba start_color{255, 255, 255, 255};
  Rgba end_color{255, 255, 255, 0};
  int max_particles = 500;
  bool emit_on_start = true;

  ParticleEffect() { raycast_target = false; }

  bool emitting() const { return emitting_; }
  void set_emitting(bool on) { emitting_ = on; }
  void burst(int count);
  void clear() { particles_.clear(); }
  int live_particles() const { return int(particles_.size()); }

  // Moves the particles by `seconds` (update() does it each frame with the game time).
  void simulate(float seconds);
  void build(ui::DrawList& out, const ui::DrawContext& context) override;
  bool hit(Vec2) const override { return false; }

 protected:
  void awake() override;
  void start() override;
  void update() override;

 private:
  struct Particle {
    Vec2 position, velocity;
    float age, size;
  };
  void emit_one();
  float pick(Range r);

  std::vector<Particle> particles_;
  std::mt19937 rng_;
  bool emitting_ = false;
  float carry_ = 0;  // fraction of a particle owed by the emission rate
};

}  // namespace engine::fx
