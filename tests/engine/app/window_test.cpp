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
#include <filesystem>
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

// ---- Placement and fullscreen against the window system --------------------------------------

// A window manager of the test's own on `display` (openbox), up once it has run its start-up
// command; stopped when the object goes.
class WindowManager {
 public:
  WindowManager(const VirtualDisplay& display, const std::filesystem::path& ready) {
    pid_ = ::fork();
    if (pid_ == 0) {
      int null = ::open("/dev/null", O_WRONLY);
      ::dup2(null, 1);
      ::dup2(null, 2);
      ::setenv("DISPLAY", display.name().c_str(), 1);
      const std::string startup = "touch " + ready.string();
      ::execlp("openbox", "openbox", "--startup", startup.c_str(), static_cast<char*>(nullptr));
      std::_Exit(127);
    }
    // Waiting for a server to come up is not game timing: up to 10 s.
    for (int i = 0; i < 200 && pid_ > 0 && !std::filesystem::exists(ready); ++i) {
      if (::waitpid(pid_, nullptr, WNOHANG) == pid_) pid_ = -1;  // not installed, or failed
      std::this_thread::sleep_for(std::chrono::milliseconds(50));
    }
    running_ = pid_ > 0 && std::filesystem::exists(ready);
  }
  ~WindowManager() {
    if (pid_ <= 0) return;
    ::kill(pid_, SIGTERM);
    ::waitpid(pid_, nullptr, 0);
  }
  WindowManager(const WindowManager&) = delete;
  WindowManager& operator=(const WindowManager&) = delete;
  bool running() const { return running_; }

 private:
  pid_t pid_ = -1;
  bool running_ = false;
};

class WindowSystemTest : public ::testing::Test {
 protected:
  void SetUp() override {
    if (!display_.running()) GTEST_SKIP() << "cannot start Xvfb: " << display_.why_not();
    display_.use();
    ::setenv("SDL_AUDIODRIVER", "dummy", 1);
    ::setenv("ASAN_OPTIONS", "detect_leaks=0", 1);  // the window's libraries, as above
  }
  void TearDown() override { ::unsetenv("ASAN_OPTIONS"); }

  // The demo in a window on the real clock (a window manager answers in its own time), with
  // `script`; the app section of its last dump.
  nlohmann::json Run(const std::string& script, std::vector<std::string> extra = {}) {
    std::vector<std::string> args = {"--demo", "--data-dir", dir_ / "user", "--script", "-"};
    args.insert(args.end(), extra.begin(), extra.end());
    last_ = app_test::run_game(args, script + "dump -\nquit\n");
    EXPECT_EQ(last_.status, 0) << last_.err;
    nlohmann::json dump = nlohmann::json::parse(last_.out, nullptr, false);
    return dump.is_discarded() ? nlohmann::json() : dump["sections"]["app"];
  }
  nlohmann::json Saved() {
    std::ifstream in(std::filesystem::path(dir_ / "user") / "window.json");
    return nlohmann::json::parse(in, nullptr, false);
  }
  void Save(const nlohmann::json& placement) {
    std::filesystem::create_directories(dir_ / "user");
    std::ofstream(std::filesystem::path(dir_ / "user") / "window.json") << placement.dump();
  }

  VirtualDisplay display_;  // 1280 x 1024
  app_test::TempDir dir_;
  app_test::Finished last_;
};

// With no window manager nobody makes the window fullscreen: F11 is refused with a line and the
// game keeps drawing for the window it has; a saved fullscreen opens the window instead, and
// the file keeps no fullscreen that was never granted.
TEST_F(WindowSystemTest, FullscreenWithoutAWindowManagerIsRefusedAndNeverKept) {
  nlohmann::json app = Run("frames 3\nkey F11\nframes 5\n", {"--window", "450x800"});
  EXPECT_EQ(app["output"], nlohmann::json({450, 800})) << "the drawing follows the window";
  EXPECT_EQ(app["fullscreen"], false);
  EXPECT_NE(last_.err.find("fullscreen refused"), std::string::npos) << last_.err;
  EXPECT_EQ(Saved()["fullscreen"], false);

  Save({{"width", 450}, {"height", 800}, {"fullscreen", true}});
  app = Run("frames 5\n");
  EXPECT_EQ(app["output"], nlohmann::json({450, 800}));
  EXPECT_EQ(Saved()["fullscreen"], false);
}

// A saved size larger than the screen opens at the screen's usable size, and is kept so.
TEST_F(WindowSystemTest, ASavedSizeIsFittedToTheScreen) {
  Save({{"width", 16384}, {"height", 16384}, {"x", 0}, {"y", 0}});
  const nlohmann::json app = Run("frames 3\n");
  EXPECT_EQ(app["output"], nlohmann::json({1280, 1024}));
  EXPECT_LE(Saved()["width"].get<int>(), 1280);
  EXPECT_LE(Saved()["height"].get<int>(), 1024);
}

// Under a window manager the window comes back where it was, start after start (its frame's
// corner is kept, not the client area's inside the frame), and fullscreen round-trips.
TEST_F(WindowSystemTest, UnderAWindowManagerThePlaceHoldsAndFullscreenRoundTrips) {
  WindowManager wm(display_, dir_.path() / "wm-ready");
  if (!wm.running()) GTEST_SKIP() << "cannot start openbox (tools/setup.sh installs it)";
  Save({{"width", 450}, {"height", 800}, {"x", 200}, {"y", 100}});
  // The manager frames and places the window a moment after it shows.
  const std::string settle = "frames 3\nwait 0.5\n";
  for (int start = 1; start <= 2; ++start) {
    SCOPED_TRACE("start " + std::to_string(start));
    EXPECT_EQ(Run(settle)["output"], nlohmann::json({450, 800}));
    const nlohmann::json saved = Saved();
    EXPECT_EQ(saved["x"], 200) << saved;
    EXPECT_EQ(saved["y"], 100) << saved;
  }
  nlohmann::json app = Run(settle + "key F11\nwait 0.5\n");
  EXPECT_EQ(app["output"], nlohmann::json({1280, 1024}));
  EXPECT_EQ(app["fullscreen"], true);
  EXPECT_EQ(Saved()["fullscreen"], true);
  EXPECT_EQ(Saved()["x"], 200) << "the windowed place is kept under the fullscreen";
  app = Run(settle);
  EXPECT_EQ(app["output"], nlohmann::json({1280, 1024})) << "it starts fullscreen again";
  app = Run(settle + "key F11\nwait 0.5\n");
  EXPECT_EQ(app["output"], nlohmann::json({450, 800})) << "and F11 gives the window back";
  EXPECT_EQ(Saved()["fullscreen"], false);
  EXPECT_EQ(Saved()["y"], 100);
}

}  // namespace
