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
// Confetti and puffs want a little more, each drawn per particle: `sprites` (one picked at
// random; `sprite` when empty), `colors` (a tint picked at random, over the start-to-end fade),
// `rotation` and `spin` (degrees, degrees per second), `drag` (air resistance: the velocity
// falls by this fraction per second, so pieces float down instead of dropping) and `flutter`
// (turns per second of a piece flipping over: its width swings through zero and back).
//
// Particles live in the canvas's coordinates (they stay where they were emitted when the
// emitter moves). Random values come from a generator seeded once from world().random(), on
// waking or on the first emission if that comes first (a burst into a hidden effect), so a
// seeded world repeats its particles and no two effects repeat each other. Stopping emission
// lets the live particles finish.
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
  SpriteRef sprite;                // null: small squares
  std::vector<SpriteRef> sprites;  // when not empty, each particle draws one of these
  float rate = 10;
  float lifetime = 1;
  Range speed{100, 200};
  float direction = -90;
  float spread = 360;
  float gravity = 0;
  float drag = 0;  // fraction of the velocity lost per second
  Range start_size{16, 32};
  float end_size_factor = 1;  // size at the end of life, as a fraction of the start size
  Range rotation{0, 0};       // degrees at birth
  Range spin{0, 0};           // degrees per second
  Range flutter{0, 0};        // flips per second (0: flat)
  Rgba start_color{255, 255, 255, 255};
  Rgba end_color{255, 255, 255, 0};
  std::vector<Rgba> colors;  // when not empty, each particle is tinted by one of these
  int max_particles = 500;
  bool emit_on_start = true;

  ParticleEffect() { raycast_target = false; }

  bool emitting() const { return emitting_; }
  void set_emitting(bool on) { emitting_ = on; }
  void burst(int count);
  void clear() { particles_.clear(); }
  int live_particles() const { return int(particles_.size()); }

  // What the automation sees of a live particle.
  struct ParticleView {
    Vec2 position;
    float size, rotation;
    Rgba tint;
    const Sprite* sprite;
  };
  std::vector<ParticleView> particles() const;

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
    float age, size, rotation, spin, flutter, phase;
    Rgba tint;
    SpriteRef sprite;
  };
  void seed();
  void emit_one();
  float pick(Range r);
  SpriteRef pick_sprite();

  std::vector<Particle> particles_;
  std::mt19937 rng_;
  bool seeded_ = false;
  bool emitting_ = false;
  float carry_ = 0;  // fraction of a particle owed by the emission rate
};

}  // namespace engine::fx
