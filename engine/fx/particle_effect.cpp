/*
 * Emits, moves and draws small textured quads. Each update() passes the frame's scaled game time
 * to simulate(), which ages and moves the live particles, drops the expired ones and then emits
 * new ones; burst() emits through the same emit_one(). Positions are fixed in world space at
 * birth, so moving the object later does not drag along particles already in flight. Random
 * choices come from the effect's own generator, seeded once from the world's.
 */
#include "engine/fx/particle_effect.h"

#include <algorithm>
#include <cmath>
#include <numbers>

#include "engine/core/world.h"
#include "engine/ui/rect_transform.h"

namespace engine::fx {
namespace {

constexpr float kDegrees = std::numbers::pi_v<float> / 180.f;
// A fluttering piece seen edge-on keeps a sliver, so it never blinks out.
constexpr float kEdgeOn = 0.12f;

Rgba mix(Rgba a, Rgba b, float t) {
  auto channel = [t](uint8_t x, uint8_t y) { return uint8_t(std::lround(x + (y - x) * t)); };
  return {channel(a.r, b.r), channel(a.g, b.g), channel(a.b, b.b), channel(a.a, b.a)};
}

std::array<float, 4> sprite_uv(const Sprite* sprite) {
  const Texture* tex = sprite ? sprite->texture.get() : nullptr;
  if (!tex || tex->width() <= 0 || tex->height() <= 0) return {0, 0, 1, 1};
  float w = float(tex->width()), h = float(tex->height());
  return {sprite->x / w, sprite->y / h, (sprite->x + sprite->width) / w,
          (sprite->y + sprite->height) / h};
}

}  // namespace

void ParticleEffect::seed() {
  // Reached from awake() and from emit_one(), so a burst before awake() is seeded too; the flag
  // keeps a second call from restarting the sequence.
  if (seeded_) return;
  rng_.seed(uint32_t(world().random().generator()()));
  seeded_ = true;
}

void ParticleEffect::awake() {
  seed();
}

void ParticleEffect::start() {
  if (emit_on_start) emitting_ = true;
}

void ParticleEffect::update() {
  simulate(float(world().time().delta_time()));
}

float ParticleEffect::pick(Range r) {
  return r.min + (r.max - r.min) * std::uniform_real_distribution<float>(0.f, 1.f)(rng_);
}

SpriteRef ParticleEffect::pick_sprite() {
  if (sprites.empty()) return sprite;
  return sprites[std::uniform_int_distribution<size_t>(0, sprites.size() - 1)(rng_)];
}

void ParticleEffect::emit_one() {
  // Checked before any random draw, so a full effect leaves its sequence untouched.
  if (int(particles_.size()) >= max_particles) return;
  seed();
  // Spread is centred on the direction: 90 with a spread of 30 gives 75 to 105 degrees. Each pick
  // advances rng_, so reordering the picks changes what a given seed produces.
  float angle = (direction + pick({-spread * 0.5f, spread * 0.5f})) * kDegrees;
  float v = pick(speed);
  Vec2 origin = ui::local_to_world(object()).apply({0, 0});
  Particle p{};
  p.position = origin;
  p.velocity = {std::cos(angle) * v, std::sin(angle) * v};
  p.size = pick(start_size);
  p.rotation = pick(rotation);
  p.spin = pick(spin);
  p.flutter = pick(flutter);
  p.phase = pick({0, 2 * std::numbers::pi_v<float>});
  p.tint = colors.empty()
               ? Rgba{255, 255, 255, 255}
               : colors[std::uniform_int_distribution<size_t>(0, colors.size() - 1)(rng_)];
  p.sprite = pick_sprite();
  particles_.push_back(std::move(p));
}

void ParticleEffect::burst(int count) {
  for (int i = 0; i < count; ++i) emit_one();
}

void ParticleEffect::simulate(float seconds) {
  // Exponential decay makes drag independent of the frame rate: two steps of 0.5 s slow a particle
  // as much as one of 1 s.
  const float keep = drag > 0 ? std::exp(-drag * seconds) : 1.f;
  for (Particle& p : particles_) {
    p.age += seconds;
    p.velocity = {p.velocity.x * keep, p.velocity.y * keep + gravity * seconds};
    p.position = {p.position.x + p.velocity.x * seconds, p.position.y + p.velocity.y * seconds};
    p.rotation += p.spin * seconds;
  }
  std::erase_if(particles_, [&](const Particle& p) { return p.age >= lifetime; });
  if (!emitting_) return;
  // The fraction carries over: a rate of 45 at 1/60 s adds 0.75, so the first frame emits none and
  // the second, at 1.5, emits one and keeps 0.5. Emissions refused at max_particles are still
  // spent, so no backlog builds up.
  carry_ += rate * seconds;
  for (; carry_ >= 1; carry_ -= 1) emit_one();
}

std::vector<ParticleEffect::ParticleView> ParticleEffect::particles() const {
  std::vector<ParticleView> out;
  out.reserve(particles_.size());
  for (const Particle& p : particles_) {
    float t = std::clamp(p.age / lifetime, 0.f, 1.f);
    out.push_back({p.position, p.size * (1 + (end_size_factor - 1) * t), p.rotation,
                   ui::multiply(mix(start_color, end_color, t), p.tint), p.sprite.get()});
  }
  return out;
}

void ParticleEffect::build(ui::DrawList& out, const ui::DrawContext& context) {
  for (const Particle& p : particles_) {
    float t = std::clamp(p.age / lifetime, 0.f, 1.f);
    Rgba c = ui::multiply(ui::multiply(mix(start_color, end_color, t), p.tint), color);
    c = ui::with_alpha_scaled(ui::multiply(c, context.tint), context.alpha);
    float half_h = p.size * (1 + (end_size_factor - 1) * t) * 0.5f;
    float half_w = half_h;
    // Only the width swings with the cosine, as if the piece turned about its upright axis; a
    // flutter of 0 ignores the random phase and keeps full width.
    if (p.flutter != 0)
      half_w *= std::max(
          kEdgeOn, std::abs(std::cos(p.phase + 2 * std::numbers::pi_v<float> * p.flutter * p.age)));
    const float a = p.rotation * kDegrees, cs = std::cos(a), sn = std::sin(a);
    auto corner = [&](float x, float y) {
      return Vec2{p.position.x + x * cs - y * sn, p.position.y + x * sn + y * cs};
    };
    ui::Quad q{corner(-half_w, -half_h), corner(half_w, -half_h), corner(half_w, half_h),
               corner(-half_w, half_h)};
    const Texture* tex = p.sprite ? p.sprite->texture.get() : nullptr;
    out.add_quad(tex, q, sprite_uv(p.sprite.get()), c);
  }
}

}  // namespace engine::fx
