// The window backend under a virtual X server: the demo drawn in a real SDL window looks like
// the demo drawn headless. The test starts an Xvfb of its own and stops it after.
#include <gtest/gtest.h>
#include <signal.h>
#include <sys/wait.h>
#include <unistd.h>

#include <fcntl.h>

#include <chrono>
#include <cmath>
#include <cstdlib>
#include <fstream>
#include <thread>

#include <nlohmann/json.hpp>

#include "engine/media/image.h"
#include "support/process.h"
#include "support/virtual_display.h"

namespace {

using testing_support::VirtualDisplay;

struct Difference {
  double mean = 0;          // mean absolute channel difference, 0..255
  double far_fraction = 0;  // fraction of pixels with a channel off by more than 48
};

Difference compare(const engine::Image& a, const engine::Image& b) {
  Difference d;
  long far = 0;
  double sum = 0;
  for (size_t i = 0; i < a.pixels.size(); ++i) {
    const engine::Rgba p = a.pixels[i], q = b.pixels[i];
    int worst = 0;
    for (auto [x, y] : {std::pair{p.r, q.r}, {p.g, q.g}, {p.b, q.b}}) {
      int diff = std::abs(int(x) - int(y));
      sum += diff;
      worst = std::max(worst, diff);
    }
    if (worst > 48) ++far;
  }
  d.mean = sum / (3.0 * double(a.pixels.size()));
  d.far_fraction = double(far) / double(a.pixels.size());
  return d;
}

TEST(WindowBackend, DrawsTheDemoLikeTheHeadlessBackend) {
  VirtualDisplay display;
  if (!display.running()) GTEST_SKIP() << "cannot start Xvfb: " << display.why_not();
  ::setenv("DISPLAY", display.name().c_str(), 1);
  ::setenv("SDL_AUDIODRIVER", "dummy", 1);

  app_test::TempDir dir;
  // With a display, SDL starts D-Bus even for a headless run; libdbus keeps a buffer to the end.
  std::ofstream(dir / "lsan.supp") << "leak:libdbus-1.so\n";
  ::setenv("LSAN_OPTIONS", ("suppressions=" + (dir / "lsan.supp")).c_str(), 1);
  auto play = [&](const std::string& name, bool headless) {
    std::string script = dir / (name + ".txt");
    std::ofstream(script) << "frames 3\nscreenshot " << (dir / (name + ".png")) << "\ndump "
                          << (dir / (name + ".json")) << "\n";
    std::vector<std::string> args = {"--demo",   "--fixed-step", "0.02",    "--seed",
                                     "5",        "--window",     "360x640", "--data-dir",
                                     dir / name, "--script",     script};
    if (headless) args.push_back("--headless");
    return app_test::run_game(args);
  };
  // Under the sanitizer build, the X11, GL and D-Bus libraries SDL loads for the window keep a
  // few allocations for the life of the process (some from modules already unloaded, which no
  // suppression can name): the window run skips the leak check; the headless run keeps it.
  ::setenv("ASAN_OPTIONS", "detect_leaks=0", 1);
  app_test::Finished window = play("window", false);
  ::unsetenv("ASAN_OPTIONS");
  app_test::Finished headless = play("headless", true);
  ::unsetenv("LSAN_OPTIONS");
  ASSERT_EQ(window.status, 0) << window.err;
  ASSERT_EQ(headless.status, 0) << headless.err;

  // The window run really drew in a window.
  std::ifstream dump(dir / "window.json");
  nlohmann::json state = nlohmann::json::parse(dump);
  EXPECT_EQ(state.at("sections").at("app").at("renderer"), "window") << window.err;

  engine::Image a = engine::load_image(dir / "window.png");
  engine::Image b = engine::load_image(dir / "headless.png");
  ASSERT_FALSE(a.empty());
  ASSERT_EQ(a.width, b.width);
  ASSERT_EQ(a.height, b.height);
  EXPECT_EQ(a.width, 360);
  Difference d = compare(a, b);
  // Edges may fall a pixel apart and filtering differs slightly; shapes and colors must agree.
  EXPECT_LT(d.mean, 3.0);
  EXPECT_LT(d.far_fraction, 0.01);
}

// The window comes back at the size it had, from the user's data folder; a broken file there
// gives the default size and an error line, and is replaced at the exit.
TEST(WindowBackend, ComesBackAtItsLastSize) {
  VirtualDisplay display;
  if (!display.running()) GTEST_SKIP() << "cannot start Xvfb: " << display.why_not();
  ::setenv("DISPLAY", display.name().c_str(), 1);
  ::setenv("SDL_AUDIODRIVER", "dummy", 1);
  ::setenv("ASAN_OPTIONS", "detect_leaks=0", 1);  // the window's libraries, as above
  app_test::TempDir dir;
  auto run = [&](std::vector<std::string> extra) {
    std::vector<std::string> args = {"--demo",     "--fixed-step", "0.02", "--data-dir",
                                     dir / "user", "--script",     "-"};
    args.insert(args.end(), extra.begin(), extra.end());
    return app_test::run_game(args, "frames 2\ndump -\nquit\n");
  };
  auto output = [](const app_test::Finished& f) {
    return nlohmann::json::parse(f.out, nullptr, false)["sections"]["app"]["output"];
  };
  app_test::Finished first = run({"--window", "400x720"});
  ASSERT_EQ(first.status, 0) << first.err;
  app_test::Finished again = run({});
  ASSERT_EQ(again.status, 0) << again.err;
  EXPECT_EQ(output(again), nlohmann::json({400, 720})) << "the last size, not the default";

  std::ofstream(dir.path() / "user" / "window.json") << "{ broken";
  app_test::Finished broken = run({});
  ::unsetenv("ASAN_OPTIONS");
  ASSERT_EQ(broken.status, 0) << broken.err;
  EXPECT_EQ(output(broken), nlohmann::json({540, 960})) << "the default size";
  EXPECT_NE(broken.err.find("window.json"), std::string::npos) << broken.err;
}

}  // namespace
