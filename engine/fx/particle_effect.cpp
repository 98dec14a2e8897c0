/*
 * Simulates short-lived particles on the CPU and turns each into one tinted quad. update() feeds
 * game time to simulate(), which moves and expires the live particles before emitting new ones;
 * build() only reads the result. burst() and the steady rate share emit_one(), and so the same cap
 * and random generator.
 */
#include "engine/fx/particle_effect.h"

#include <algorithm>
#include <cmath>
#include <numbers>

#include "engine/core/world.h"
#include "engine/ui/rect_transform.h"

namespace engine::fx {

void ParticleEffect::awake() {
  rng_.seed(uint32_t(world().random().generator()()));
}

void ParticleEffect::start() {
  // Only ever switches emission on, so an earlier set_emitting(true) survives with emit_on_start
  // off.
  if (emit_on_start) emitting_ = true;
}

void ParticleEffect::update() {
  simulate(float(world().time().delta_time()));
}

float ParticleEffect::pick(Range r) {
  return r.min + (r.max - r.min) * std::uniform_real_distribution<float>(0.f, 1.f)(rng_);
}

void ParticleEffect::emit_one() {
  // At the cap the particle is dropped, not postponed: simulate() still spends its share of
  // carry_, so no backlog bursts out later.
  if (int(particles_.size()) >= max_particles) return;
  float angle =
      (direction + pick({-spread * 0.5f, spread * 0.5f})) * std::numbers::pi_v<float> / 180.f;
  float v = pick(speed);
  Vec2 origin = ui::local_to_world(object()).apply({0, 0});
  particles_.push_back({origin, {std::cos(angle) * v, std::sin(angle) * v}, 0, pick(start_size)});
}

void ParticleEffect::burst(int count) {
  for (int i = 0; i < count; ++i) emit_one();
}

void ParticleEffect::simulate(float seconds) {
  for (Particle& p : particles_) {
    p.age += seconds;
    p.velocity.y += gravity * seconds;
    p.position = {p.position.x + p.velocity.x * seconds, p.position.y + p.velocity.y * seconds};
  }
  std::erase_if(particles_, [&](const Particle& p) { return p.age >= lifetime; });
  if (!emitting_) return;
  carry_ += rate * seconds;
  // Rate 10 over 0.25 seconds owes 2.5 particles: two are emitted now and 0.5 waits in carry_.
  // They come after the movement loop, so they first move on the next step.
  for (; carry_ >= 1; carry_ -= 1) emit_one();
}

void ParticleEffect::build(ui::DrawList& out, const ui::DrawContext& context) {
  const Texture* tex = sprite ? sprite->texture.get() : nullptr;
  std::array<float, 4> uv{0, 0, 1, 1};
  if (sprite && tex && tex->width() > 0 && tex->height() > 0) {
    float w = float(tex->width()), h = float(tex->height());
    uv = {sprite->x / w, sprite->y / h, (sprite->x + sprite->width) / w,
          (sprite->y + sprite->height) / h};
  }
  auto mix = [](uint8_t a, uint8_t b, float t) { return uint8_t(std::lround(a + (b - a) * t)); };
  for (const Particle& p : particles_) {
    float t = std::clamp(p.age / lifetime, 0.f, 1.f);
    Rgba c{mix(start_color.r, end_color.r, t), mix(start_color.g, end_color.g, t),
           mix(start_color.b, end_color.b, t), mix(start_color.a, end_color.a, t)};
    c = ui::with_alpha_scaled(ui::multiply(ui::multiply(c, color), context.tint), context.alpha);
    // A size of 20 with end_size_factor 0.5 is 15 at half its life, so half is 7.5.
    float half = p.size * (1 + (end_size_factor - 1) * t) * 0.5f;
    ui::Quad q{Vec2{p.position.x - half, p.position.y - half},
               Vec2{p.position.x + half, p.position.y - half},
               Vec2{p.position.x + half, p.position.y + half},
               Vec2{p.position.x - half, p.position.y + half}};
    out.add_quad(tex, q, uv, c);
  }
}

}  // namespace engine::fx
