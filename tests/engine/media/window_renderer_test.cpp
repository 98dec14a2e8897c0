// The SDL window backend under a virtual X server: it opens, toggles fullscreen, and draws the
// same frame as the headless backend. The fixture starts an Xvfb of its own and
// skips (saying why) only when Xvfb cannot start.
#include <gtest/gtest.h>
#include <signal.h>
#include <sys/wait.h>
#include <unistd.h>

#include <chrono>
#include <cstdlib>
#include <filesystem>
#include <iostream>
#include <thread>

#include "engine/core/log.h"
#include "engine/media/window_renderer.h"
#include "engine/ui/canvas.h"
#include "engine/ui/draw.h"
#include "engine/ui/image.h"
#include "engine/ui/text.h"
#include "support/virtual_display.h"
#include "support/world_fixture.h"

using namespace engine;

// The leak checker ignores what the libraries behind a window keep: support/lsan_suppressions.cpp.

namespace {

using testing_support::VirtualDisplay;

class WindowRendererTest : public testing_support::WorldTest {
 protected:
  static void SetUpTestSuite() {
    display_ = new VirtualDisplay();
    if (display_->running()) display_->use();
    // Keeps the GL driver loaded to the end, so the leak checker can name its libraries.
    if (display_->running() && SDL_InitSubSystem(SDL_INIT_VIDEO) == 0) SDL_GL_LoadLibrary(nullptr);
  }
  static void TearDownTestSuite() {
    delete display_;
    display_ = nullptr;
  }

  void SetUp() override {
    if (!display_->running()) GTEST_SKIP() << "cannot start Xvfb: " << display_->why_not();
    std::string error;
    WindowOptions options;
    options.title = "test";
    options.vsync = false;  // 540x960 by default
    window = WindowRenderer::create(options, &error);
    ASSERT_TRUE(window) << error;
  }

  void pump() {
    SDL_Event e;
    while (SDL_PollEvent(&e)) {
    }
  }

  // Flat and textured images, translucency, a radial fill, a rotated sprite and a label.
  Object& build_scene() {
    Object& c = scene->create_object("Canvas");
    c.add_component<ui::Canvas>();
    auto add = [&](float x, float y, float w, float h, Rgba color) -> ui::Image& {
      Object& o = c.create_child("Image");
      auto& rt = o.add_component<ui::RectTransform>();
      rt.set_anchor({0, 0});
      rt.pivot = {0, 0};
      rt.set_size({w, h});
      rt.set_anchored_position({x, y});
      auto& img = o.add_component<ui::Image>();
      img.color = color;
      return img;
    };
    add(0, 0, 1080, 1920, {40, 60, 90, 255});
    add(100, 100, 400, 300, {230, 80, 40, 255});
    add(300, 250, 500, 400, {40, 200, 120, 160});
    Image checker(8, 8);
    for (int y = 0; y < 8; ++y)
      for (int x = 0; x < 8; ++x)
        checker.at(x, y) = (x + y) % 2 ? Rgba{255, 255, 255, 255} : Rgba{0, 0, 0, 0};
    auto& tex = add(100, 800, 400, 400, {255, 255, 255, 255});
    tex.sprite = Sprite::from_image("checker", checker);
    auto& fill = add(600, 800, 400, 400, {250, 220, 60, 255});
    fill.type = ui::ImageType::Filled;
    fill.fill_method = ui::FillMethod::Radial180;
    fill.fill_amount = 0.7f;
    auto& turned = add(400, 1400, 300, 300, {120, 120, 255, 255});
    turned.object().transform().rotation = 30;
    auto font = ui::find_system_font("DejaVuSans.ttf");
    if (!font.empty()) {
      Object& o = c.create_child("Label");
      auto& rt = o.add_component<ui::RectTransform>();
      rt.set_size({1000, 200});
      rt.set_anchored_position({0, 600});
      auto& t = o.add_component<ui::Text>();
      t.font_path = font;
      t.font_size = 90;
      t.alignment = ui::Alignment::MiddleCenter;
      t.set_text("Tintwise<br>window");
    }
    return c;
  }

  static VirtualDisplay* display_;
  std::unique_ptr<WindowRenderer> window;
};

VirtualDisplay* WindowRendererTest::display_ = nullptr;

// The display has no window manager, so nobody would make the window fullscreen: F11 and
// Alt+Enter are taken, the window stays as it is and drawn at its size, and a line says why.
// (The toggle under a window manager: tests/engine/app/window_test.cpp.)
TEST_F(WindowRendererTest, OpensAtTheRequestedSizeAndKeepsItWhenFullscreenIsRefused) {
  EXPECT_EQ(window->output_width(), 540);
  EXPECT_EQ(window->output_height(), 960);
  engine::log::Capture capture;
  SDL_Event key{};
  key.type = SDL_KEYDOWN;
  key.key.keysym.sym = SDLK_F11;
  EXPECT_TRUE(window->handle_event(key));
  pump();
  EXPECT_FALSE(window->fullscreen());
  EXPECT_TRUE(capture.contains_error("fullscreen refused"));
  key.key.keysym.sym = SDLK_RETURN;
  key.key.keysym.mod = KMOD_LALT;
  EXPECT_TRUE(window->handle_event(key));
  pump();
  EXPECT_FALSE(window->fullscreen());
  EXPECT_EQ(window->output_width(), 540);
  EXPECT_EQ(window->output_height(), 960);
  key.key.keysym.mod = KMOD_NONE;
  EXPECT_FALSE(window->handle_event(key));  // Enter alone is the game's
}

TEST_F(WindowRendererTest, DrawsTheSameFrameAsTheHeadlessBackend) {
  build_scene();
  pump();
  ui::draw_world(world, *window);
  Image from_window = window->screenshot();
  auto headless = make_headless_renderer(window->output_width(), window->output_height());
  ui::draw_world(world, *headless);
  Image from_memory = headless->screenshot();
  ASSERT_EQ(from_window.width, from_memory.width);
  ASSERT_EQ(from_window.height, from_memory.height);
  if (const char* dir = std::getenv("TINTWISE_SCREENSHOT_DIR")) {
    save_png(from_window, std::filesystem::path(dir) / "window.png");
    save_png(from_memory, std::filesystem::path(dir) / "headless.png");
  }

  // Edges may fall on the other side of a pixel centre; the picture must be the same.
  double total = 0;
  int far_off = 0;
  for (size_t i = 0; i < from_window.pixels.size(); ++i) {
    const Rgba &a = from_window.pixels[i], &b = from_memory.pixels[i];
    int d = std::max({std::abs(a.r - b.r), std::abs(a.g - b.g), std::abs(a.b - b.b)});
    total += d;
    far_off += d > 48;
  }
  double mean = total / double(from_window.pixels.size());
  EXPECT_LT(mean, 2.0) << "window renderer: " << window->driver_name();
  EXPECT_LT(far_off, int(from_window.pixels.size() / 100))
      << "window renderer: " << window->driver_name();
  EXPECT_EQ(from_window.at(150, 120), from_memory.at(150, 120));  // inside a flat image
  std::cout << "[ window renderer: " << window->driver_name() << ", mean difference " << mean
            << " ]\n";
}

TEST_F(WindowRendererTest, PresentsAFrameOnlyWhenItChanged) {
  Object& canvas = build_scene();
  pump();
  ui::draw_world(world, *window);
  ui::draw_world(world, *window);
  EXPECT_EQ(window->frames_presented(), 1u);
  EXPECT_EQ(window->frames_unchanged(), 1u) << "the same frame again is not drawn";

  const Image before = window->screenshot();
  canvas.child(0).get_component<ui::Image>()->color = {200, 30, 30, 255};
  ui::draw_world(world, *window);
  EXPECT_EQ(window->frames_presented(), 2u) << "a changed color is drawn";
  EXPECT_NE(window->screenshot().at(20, 20), before.at(20, 20));

  // A texture freed and another made in its place is a new picture, wherever it lives.
  for (ui::Image* graphic : canvas.get_components_in_children<ui::Image>())
    if (graphic->sprite) graphic->sprite = Sprite::from_image("blank", Image(8, 8));
  ui::draw_world(world, *window);
  EXPECT_EQ(window->frames_presented(), 3u);

  window->redraw();  // the window was uncovered
  ui::draw_world(world, *window);
  EXPECT_EQ(window->frames_presented(), 4u);
}

// A small change is drawn only where it is, into the kept frame the window shows: that frame
// must be the whole new picture (the moved image gone from its old place, nothing else lost).
TEST_F(WindowRendererTest, DrawsOnlyTheChangedAreaAndKeepsTheWholeFrame) {
  Object& canvas = build_scene();
  auto* moving = canvas.child(1).get_component<ui::RectTransform>();  // 400x300 at (100, 100)
  pump();
  ui::draw_world(world, *window);
  moving->set_anchored_position({120, 100});
  ui::draw_world(world, *window);  // the kept frame is made, whole
  EXPECT_EQ(window->frames_partial(), 0u);
  moving->set_anchored_position({160, 100});
  ui::draw_world(world, *window);
  EXPECT_EQ(window->frames_partial(), 1u);
  // The old and the new place, at half scale, with a pixel for the edges: x 60..280, y 50..200.
  const SDL_Rect area = window->last_drawn_area();
  EXPECT_LE(area.x, 60);
  EXPECT_LE(area.y, 50);
  EXPECT_GE(area.x + area.w, 280);
  EXPECT_GE(area.y + area.h, 200);
  EXPECT_LT(area.x + area.w, 290);
  EXPECT_LT(area.y + area.h, 210);

  const Image shown = window->screenshot();
  auto headless = make_headless_renderer(window->output_width(), window->output_height());
  ui::draw_world(world, *headless);
  const Image whole = headless->screenshot();
  ASSERT_EQ(shown.pixels.size(), whole.pixels.size());
  int far_off = 0;
  for (size_t i = 0; i < shown.pixels.size(); ++i) {
    const Rgba &a = shown.pixels[i], &b = whole.pixels[i];
    far_off += std::max({std::abs(a.r - b.r), std::abs(a.g - b.g), std::abs(a.b - b.b)}) > 48;
  }
  EXPECT_LT(far_off, int(shown.pixels.size() / 100));
  EXPECT_EQ(shown.at(55, 120), whole.at(55, 120)) << "where the image was";
  EXPECT_EQ(shown.at(200, 120), whole.at(200, 120)) << "where it is";

  // A change over most of the frame is drawn straight into the window, whole.
  canvas.child(0).get_component<ui::Image>()->color = {90, 20, 20, 255};
  ui::draw_world(world, *window);
  EXPECT_EQ(window->frames_partial(), 1u);
  EXPECT_EQ(window->last_drawn_area().w, 540);
  EXPECT_EQ(window->screenshot().at(530, 950), (Rgba{90, 20, 20, 255}));
}

}  // namespace
