// Headless frame cost of a busy screen: 200 images (sprites, some translucent, some filled) and
// 50 text labels, drawn by ui::draw_world at two output sizes. Labels render their glyphs once
// and are cached afterwards, so this measures the steady frame. A second case draws what the
// game's scripted runs draw most: two full-screen textured quads (a background and an overlay).
#include <benchmark/benchmark.h>

#include <cstdlib>
#include <string>
#include <vector>

#include "engine/core/world.h"
#include "engine/media/renderer.h"
#include "engine/ui/canvas.h"
#include "engine/ui/draw.h"
#include "engine/ui/image.h"
#include "engine/ui/text.h"

using namespace engine;

namespace {

// With anchor and pivot both at {0, 0}, x and y are the distance from the parent's {0, 0} corner
// to the object's own, so the grids below can be computed as plain offsets.
ui::RectTransform& place(Object& o, float x, float y, float w, float h) {
  auto& rt = o.add_component<ui::RectTransform>();
  rt.set_anchor({0, 0});
  rt.pivot = {0, 0};
  rt.set_size({w, h});
  rt.set_anchored_position({x, y});
  return rt;
}

// An empty font path is accepted: the label loop then adds nothing and the screen holds the 200
// images alone.
void build_screen(World& world, const std::filesystem::path& font) {
  Scene& scene = world.add_scene("Bench", true);
  world.activate_scene(scene);
  Object& canvas = scene.create_object("Canvas");
  canvas.add_component<ui::Canvas>();
  Image disc(64, 64);
  // White inside a radius of 30 around (32, 32), compared as squares. On the middle row x = 61
  // gives 841 and is inside, while x = 62 gives 900 and is already outside.
  for (int y = 0; y < 64; ++y)
    for (int x = 0; x < 64; ++x)
      disc.at(x, y) =
          (x - 32) * (x - 32) + (y - 32) * (y - 32) < 900 ? Rgba{255, 255, 255, 255} : Rgba{};
  SpriteRef sprite = Sprite::from_image("disc", disc);
  for (int i = 0; i < 200; ++i) {
    Object& o = canvas.create_child("Image" + std::to_string(i));
    // Ten columns by twenty rows, with gaps of 5 between images. The row relies on integer
    // division: i = 199 lands in column 9, row 19, at (945, 1805).
    place(o, float(i % 10) * 105, float(i / 10) * 95, 100, 90);
    auto& img = o.add_component<ui::Image>();
    img.sprite = i % 4 == 0 ? nullptr : sprite;
    // Red and green wrap around at 256 on purpose of variety only, while blue stays within 56 to
    // 255. For i = 21 red is 273 - 256 = 17, green 147, blue 234, and alpha 160 because 21 divides
    // by 3.
    img.color = {uint8_t(i * 13), uint8_t(i * 7), uint8_t(255 - i), uint8_t(i % 3 ? 255 : 160)};
    if (i % 5 == 0) {
      img.type = ui::ImageType::Filled;
      img.fill_method = ui::FillMethod::Radial180;
      img.fill_amount = 0.6f;
    }
  }
  for (int i = 0; i < 50 && !font.empty(); ++i) {
    Object& o = canvas.create_child("Label" + std::to_string(i));
    // Five labels of width 216 fill 1080 units, and ten rows run from y = 1000 to 1890, so the
    // labels lie over the lower rows of images.
    place(o, float(i % 5) * 216, 1000 + float(i / 5) * 90, 216, 80);
    auto& t = o.add_component<ui::Text>();
    t.font_path = font;
    t.font_size = 36;
    t.alignment = ui::Alignment::MiddleCenter;
    t.set_text("Label " + std::to_string(i));
  }
}

void BM_HeadlessFrame(benchmark::State& state) {
  auto font = ui::find_system_font("DejaVuSans.ttf");
  // There is no return after the skip, so the setup below still runs, with a screen that has no
  // labels.
  if (font.empty()) state.SkipWithError("no DejaVuSans.ttf installed: labels would be missing");
  World world(std::make_unique<FixedStepClock>(1.0 / 60));
  build_screen(world, font);
  // The world is ticked once and then left alone, so each timed iteration draws the same scene and
  // no update cost is mixed in.
  world.tick();
  auto renderer = make_headless_renderer(int(state.range(0)), int(state.range(1)));
  ui::draw_world(world, *renderer);  // first frame renders the glyphs
  if (const char* path = std::getenv("TINTWISE_BENCH_SCREENSHOT"))
    save_png(renderer->screenshot(), path);
  for (auto _ : state) {
    ui::draw_world(world, *renderer);
    benchmark::ClobberMemory();
  }
  // kIsRate divides the iteration count by the measured time: 200 frames in 2 seconds show as 100.
  state.counters["fps"] =
      benchmark::Counter(double(state.iterations()), benchmark::Counter::kIsRate);
}

// A smooth opaque background and an overlay that is part transparent, part translucent, part
// opaque, both smaller than the output so they are scaled up.
Image background_image() {
  Image img(270, 480);
  for (int y = 0; y < img.height; ++y)
    for (int x = 0; x < img.width; ++x)
      img.at(x, y) = {uint8_t(x), uint8_t(y / 2), uint8_t(x ^ y), 255};
  return img;
}

Image overlay_image() {
  Image img(270, 480);
  for (int y = 0; y < img.height; ++y)
    for (int x = 0; x < img.width; ++x) {
      // Three bands of 160 rows: alpha 0 at the top, a ramp along x in the middle, 255 at the
      // bottom. The image is 270 wide, so the ramp starts again at column 256 and ends at 13.
      uint8_t a = y < 160 ? 0 : y < 320 ? uint8_t(x % 256) : 255;
      img.at(x, y) = {uint8_t(255 - x), 200, uint8_t(y / 2), a};
    }
  return img;
}

// Appends two triangles that share the diagonal from tl to br, six vertices in all. Positions are
// in logical units and texture coordinates run from 0 to 1, so the whole texture is stretched over
// the whole screen.
void add_full_screen_quad(std::vector<Vertex>& out, Rgba color) {
  const float w = kLogicalWidth, h = kLogicalHeight;
  Vertex tl{{0, 0}, color, {0, 0}}, tr{{w, 0}, color, {1, 0}};
  Vertex br{{w, h}, color, {1, 1}}, bl{{0, h}, color, {0, 1}};
  out.insert(out.end(), {tl, tr, br, tl, br, bl});
}

void BM_FullScreenQuads(benchmark::State& state) {
  Texture background(background_image()), overlay(overlay_image());
  std::vector<Vertex> opaque, tinted;
  add_full_screen_quad(opaque, {255, 255, 255, 255});
  add_full_screen_quad(tinted, {255, 230, 200, 220});
  auto renderer = make_headless_renderer(int(state.range(0)), int(state.range(1)));
  for (auto _ : state) {
    // Each iteration is a complete frame, cleared first, and the order of the two draws matters:
    // the overlay has to come second to be blended over the background.
    renderer->begin_frame({10, 20, 30, 255});
    renderer->draw_triangles(&background, opaque.data(), int(opaque.size()));
    renderer->draw_triangles(&overlay, tinted.data(), int(tinted.size()));
    renderer->end_frame();
    benchmark::ClobberMemory();
  }
  // Taken after the loop, because the quads are drawn nowhere else, and outside the timed part.
  if (const char* path = std::getenv("TINTWISE_BENCH_QUADS_SCREENSHOT"))
    save_png(renderer->screenshot(), path);
  state.counters["fps"] =
      benchmark::Counter(double(state.iterations()), benchmark::Counter::kIsRate);
}

// Times only the gathering of what is to be drawn; no renderer is created. Without the font the
// figure covers the images alone.
void BM_CollectGraphics(benchmark::State& state) {
  World world(std::make_unique<FixedStepClock>(1.0 / 60));
  build_screen(world, ui::find_system_font("DejaVuSans.ttf"));
  world.tick();
  for (auto _ : state) benchmark::DoNotOptimize(ui::collect_graphics(world));
}

}  // namespace

// The second size has four times the pixels of the first with the same scene, so the gap between
// the two shows how much of the cost depends on pixel count.
BENCHMARK(BM_HeadlessFrame)->Args({540, 960})->Args({1080, 1920})->Unit(benchmark::kMillisecond);
BENCHMARK(BM_FullScreenQuads)->Args({540, 960})->Unit(benchmark::kMillisecond);
BENCHMARK(BM_CollectGraphics)->Unit(benchmark::kMicrosecond);
