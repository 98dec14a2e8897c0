// Particle emission on the fixed clock, and materials whose scrolling offset shifts the picture.
#include <gtest/gtest.h>

#include <algorithm>
#include <set>
#include <string>
#include <vector>

#include "engine/fx/material.h"
#include "engine/fx/particle_effect.h"
#include "engine/fx/texture_scroller.h"
#include "engine/ui/canvas.h"
#include "engine/ui/draw.h"
#include "engine/ui/image.h"
#include "support/world_fixture.h"

using namespace engine;
using namespace engine::fx;

namespace {

// Adds a canvas for the effects to draw on; emitter() places an effect and draw() renders the
// whole world to a picture.
class EffectsTest : public testing_support::WorldTest {
 protected:
  EffectsTest() {
    canvas = &scene->create_object("Canvas");
    canvas->add_component<ui::Canvas>();
  }

  ParticleEffect& emitter(float x, float y) {
    Object& o = canvas->create_child("Sparks");
    // The picture from draw() has the logical size, so this position is also the pixel to look at.
    o.add_component<ui::RectTransform>().set_world_position({x, y});
    return o.add_component<ParticleEffect>();
  }

  engine::Image draw() {
    // A new renderer for each call, so nothing drawn earlier can remain in the picture.
    auto r = make_headless_renderer(kLogicalWidth, kLogicalHeight);
    ui::draw_world(world, *r);
    return r->screenshot();
  }

  Object* canvas;
};

TEST_F(EffectsTest, EmitsAtItsRateAndParticlesDieAtTheirLifetime) {
  auto& fx = emitter(500, 500);
  fx.rate = 30;
  fx.lifetime = 1;
  frames(30);  // 0.5 s
  // 30 a second for 0.5 s gives 15, and none is old enough to die.
  EXPECT_EQ(fx.live_particles(), 15);
  frames(90);  // steady state: one lifetime's worth
  // Births at 30 a second balance deaths after 1 s. The tolerance of one allows for a birth and a
  // death falling on neighbouring frames.
  EXPECT_NEAR(fx.live_particles(), 30, 1);
  fx.set_emitting(false);
  // One frame more than the lifetime, so even the last particle emitted is gone.
  frames(61);
  EXPECT_EQ(fx.live_particles(), 0);
}

TEST_F(EffectsTest, DisabledEffectNeitherMovesNorDraws) {
  auto& fx = emitter(500, 500);
  fx.emit_on_start = false;
  fx.burst(5);
  fx.set_enabled(false);
  frames(120);
  // Disabling freezes the particles and hides them but does not remove them, so the count stays at
  // the burst's five.
  EXPECT_EQ(fx.live_particles(), 5);
  EXPECT_EQ(draw().at(500, 500), (Rgba{0, 0, 0, 255}));
}

TEST_F(EffectsTest, ParticlesFallWithGravityAndAreDrawnWhereTheyAre) {
  auto& fx = emitter(540, 200);
  fx.emit_on_start = false;
  // With no starting speed, gravity alone moves the particle, straight down.
  fx.speed = {0, 0};
  fx.gravity = 800;
  fx.lifetime = 10;
  fx.start_size = {40, 40};
  // Equal colours rule out a fade, so the pixel check can ask for pure white.
  fx.end_color = fx.start_color;
  fx.burst(1);
  frames(60);  // 1 s: y = 200 + 800/2 (up to the step's rounding)
  engine::Image shot = draw();
  EXPECT_EQ(shot.at(540, 200), (Rgba{0, 0, 0, 255}));
  // The 40 pixel particle reaches about 20 to each side of its centre, so this pixel is covered
  // whether the steps add up to 600 or a few pixels more.
  EXPECT_EQ(shot.at(540, 607), (Rgba{255, 255, 255, 255}));
}

TEST_F(EffectsTest, SameWorldSeedGivesTheSameParticles) {
  // Builds a world of its own for each run and seeds it before the effect exists, so two runs
  // share no random state.
  auto run = [](uint64_t seed) {
    World w(std::make_unique<FixedStepClock>(1.0 / 60));
    w.random().reseed(seed);
    Scene& s = w.add_scene("S", true);
    w.activate_scene(s);
    Object& c = s.create_object("Canvas");
    c.add_component<ui::Canvas>();
    c.create_child("Fx").add_component<ParticleEffect>();
    for (int i = 0; i < 20; ++i) w.tick();
    auto r = make_headless_renderer(270, 480);
    ui::draw_world(w, *r);
    return r->screenshot().pixels;
  };
  EXPECT_EQ(run(7), run(7));
  // Guards against a seed that has no effect, which the comparison above would not notice.
  EXPECT_NE(run(7), run(8));
}

// A celebration bursts into effects that are still hidden (a win panel about to show): each
// effect must draw its own pieces, not the same sequence as its neighbours.
TEST_F(EffectsTest, EffectsThatBurstBeforeWakingDoNotRepeatEachOther) {
  Object& hidden = canvas->create_child("Hidden");
  hidden.set_active(false);
  std::vector<ParticleEffect*> effects;
  for (int i = 0; i < 3; ++i) {
    Object& o = hidden.create_child("Fx" + std::to_string(i));
    o.add_component<ui::RectTransform>().set_world_position({540, 960});
    effects.push_back(&o.add_component<ParticleEffect>());
    effects.back()->burst(4);
  }
  hidden.set_active(true);
  frames(30);
  auto first = [](const ParticleEffect* fx) { return fx->particles().front().position; };
  EXPECT_NE(first(effects[0]).x, first(effects[1]).x);
  EXPECT_NE(first(effects[1]).x, first(effects[2]).x);
  EXPECT_NE(first(effects[0]).y, first(effects[2]).y);
}

// Confetti: drag slows a piece toward rest (it floats instead of flying off), spin turns it at
// its rate, and gravity still pulls.
TEST_F(EffectsTest, DragSlowsSpinTurnsAndGravityPullsOnTheFixedClock) {
  auto& fx = emitter(100, 1000);
  fx.emit_on_start = false;
  fx.speed = {600, 600};
  fx.direction = 0;
  fx.spread = 0;
  fx.drag = 2;
  fx.spin = {90, 90};
  fx.rotation = {10, 10};
  fx.lifetime = 10;
  fx.burst(1);
  frames(120);  // 2 s
  const auto p = fx.particles().at(0);
  // x(t) = v0 (1 - e^-kt) / k = 300 (1 - e^-4) = 294.5, up to the step's rounding.
  EXPECT_NEAR(p.position.x, 100 + 294.5f, 8);
  EXPECT_NEAR(p.position.y, 1000, 0.01f);
  EXPECT_NEAR(p.rotation, 10 + 180, 0.01f);
  fx.gravity = 400;  // without drag the fall would be 200 in the next second; with it, less
  frames(60);
  const float fall = fx.particles().at(0).position.y - 1000;
  EXPECT_GT(fall, 100);
  EXPECT_LT(fall, 200);
}

// Each piece picks its own sprite, tint and size within the ranges, so a burst is varied.
TEST_F(EffectsTest, EachParticlePicksASpriteATintAndASize) {
  auto one = [](Rgba c) { return Sprite::from_image("s", engine::Image(4, 4, c)); };
  auto& fx = emitter(540, 960);
  fx.emit_on_start = false;
  fx.sprites = {one({255, 0, 0, 255}), one({0, 255, 0, 255}), one({0, 0, 255, 255})};
  fx.colors = {{255, 255, 255, 255}, {255, 255, 0, 255}};
  fx.start_size = {20, 60};
  fx.end_color = fx.start_color;
  fx.burst(120);
  std::set<const Sprite*> sprites;
  std::set<uint32_t> tints;
  float smallest = 1e9f, largest = 0;
  for (const auto& p : fx.particles()) {
    sprites.insert(p.sprite);
    tints.insert(uint32_t(p.tint.r) << 16 | uint32_t(p.tint.g) << 8 | p.tint.b);
    smallest = std::min(smallest, p.size);
    largest = std::max(largest, p.size);
  }
  EXPECT_EQ(sprites.size(), 3u);
  EXPECT_EQ(tints.size(), 2u);
  EXPECT_GE(smallest, 20);
  EXPECT_LE(largest, 60);
  EXPECT_GT(largest - smallest, 30) << "sizes spread over the range";
}

// A piece turned by 45 degrees is drawn as a diamond: its own corner is empty, its tip is not.
TEST_F(EffectsTest, RotatedParticlesAreDrawnTurned) {
  auto& fx = emitter(540, 960);
  fx.emit_on_start = false;
  fx.speed = {0, 0};
  fx.rotation = {45, 45};
  fx.start_size = {100, 100};
  fx.end_color = fx.start_color;
  fx.lifetime = 10;
  fx.burst(1);
  engine::Image shot = draw();
  EXPECT_EQ(shot.at(540 + 45, 960 - 45), (Rgba{0, 0, 0, 255})) << "the square's corner";
  EXPECT_EQ(shot.at(540 + 66, 960), (Rgba{255, 255, 255, 255})) << "the diamond's tip";
}

TEST_F(EffectsTest, MaterialOffsetWrapsAndScrollsAtItsSpeed) {
  auto m = std::make_shared<Material>();
  m->set_main_texture_offset({1.25f, -0.25f});
  EXPECT_NEAR(m->main_texture_offset().x, 0.25f, 1e-6);
  EXPECT_NEAR(m->main_texture_offset().y, 0.75f, 1e-6);
  auto& scroll = scene->create_object("Scroll").add_component<TextureScroller>();
  scroll.material = m;
  scroll.speed = {0.5f, 0};
  // Starts the scroll from a known offset: 1.5 s at 0.5 adds 0.75. From the 0.25 left above it
  // would wrap round to about 0.
  m->set_main_texture_offset({0, 0});
  frames(90);  // 1.5 s at half a texture per second
  EXPECT_NEAR(m->main_texture_offset().x, 0.75f, 1e-4);
}

TEST_F(EffectsTest, ImageWithAMaterialDrawsItsTextureShiftedByTheOffset) {
  // Left half red, right half blue.
  engine::Image pixels(16, 4, Rgba{255, 0, 0, 255});
  for (int y = 0; y < 4; ++y)
    for (int x = 8; x < 16; ++x) pixels.at(x, y) = {0, 0, 255, 255};
  auto m = std::make_shared<Material>();
  m->main_texture = std::make_shared<Texture>(pixels);
  Object& o = canvas->create_child("Gradient");
  auto& rt = o.add_component<ui::RectTransform>();
  // Anchor and pivot in the corner make the image cover x 0 to 800 and y 0 to 200, so the probes
  // below are image coordinates too.
  rt.set_anchor({0, 0});
  rt.pivot = {0, 0};
  rt.set_size({800, 200});
  rt.set_anchored_position({0, 0});
  o.add_component<ui::Image>().material = m;

  engine::Image shot = draw();
  EXPECT_EQ(shot.at(200, 100), (Rgba{255, 0, 0, 255}));
  EXPECT_EQ(shot.at(600, 100), (Rgba{0, 0, 255, 255}));
  m->set_main_texture_offset({0.5f, 0});  // the right half now shows first, then wraps
  shot = draw();
  EXPECT_EQ(shot.at(200, 100), (Rgba{0, 0, 255, 255}));
  EXPECT_EQ(shot.at(600, 100), (Rgba{255, 0, 0, 255}));
  // A quarter of the texture is 200 pixels here: red up to 200, blue up to 600, then red again
  // from the wrap. The probes sit in the middle of each band.
  m->set_main_texture_offset({0.25f, 0});
  shot = draw();
  EXPECT_EQ(shot.at(100, 100), (Rgba{255, 0, 0, 255}));
  EXPECT_EQ(shot.at(400, 100), (Rgba{0, 0, 255, 255}));
  EXPECT_EQ(shot.at(700, 100), (Rgba{255, 0, 0, 255}));
}

}  // namespace
