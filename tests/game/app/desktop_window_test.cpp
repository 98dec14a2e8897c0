// The game's window as a desktop sees it, under a virtual X server: its class names the game's
// desktop entry (so a task bar shows that entry's icon and groups the window under it) and it
// carries the game's own icon.
#include <gtest/gtest.h>

#include <filesystem>
#include <fstream>
#include <nlohmann/json.hpp>
#include <string>

#include "support/process.h"
#include "support/virtual_display.h"

namespace {

namespace fs = std::filesystem;

// The desktop entry the build made, and its StartupWMClass line.
struct DesktopEntry {
  fs::path file;
  std::string wm_class;
};

DesktopEntry BuiltDesktopEntry() {
  DesktopEntry entry;
  for (const auto& f : fs::directory_iterator(fs::path(TINTWISE_BINARY_DIR) / "packaging"))
    if (f.path().extension() == ".desktop") entry.file = f.path();
  std::ifstream in(entry.file);
  for (std::string line; std::getline(in, line);)
    if (line.starts_with("StartupWMClass=")) entry.wm_class = line.substr(15);
  return entry;
}

TEST(DesktopWindow, NamesTheDesktopEntryAndCarriesTheGamesIcon) {
  if (!TINTWISE_HAS_CONTENT) GTEST_SKIP() << "this build does not make the data folder";
  testing_support::VirtualDisplay display;
  if (!display.running()) GTEST_SKIP() << "cannot start Xvfb: " << display.why_not();
  ::setenv("DISPLAY", display.name().c_str(), 1);
  ::setenv("SDL_AUDIODRIVER", "dummy", 1);
  ::setenv("ASAN_OPTIONS", "detect_leaks=0", 1);  // the window's X11 and GL libraries keep some
  // A class set in SDL's own variable would win over the game's: the test wants the game's.
  ::unsetenv("SDL_VIDEO_X11_WMCLASS");
  app_test::TempDir user;
  auto run =
      app_test::run_game({"--fixed-step", "0.05", "--window", "270x480", "--data-dir",
                          user.path().string(), "--script", "-"},
                         "until TutorialCanvas/NextStepButton interactable 10\ndump -\nquit\n");
  ASSERT_EQ(run.status, 0) << run.err;
  const nlohmann::json state = nlohmann::json::parse(run.out, nullptr, false);
  ASSERT_FALSE(state.is_discarded()) << run.out.substr(0, 300);
  const nlohmann::json& app = state["sections"]["app"];
  ASSERT_EQ(app["renderer"], "window") << run.err;
  ASSERT_TRUE(app["window"].is_object()) << "the X server told nothing of the window";

  const DesktopEntry entry = BuiltDesktopEntry();
  ASSERT_FALSE(entry.file.empty()) << "no desktop entry in the build's packaging folder";
  EXPECT_EQ(app["window"]["class"], entry.file.stem().string())
      << "Wayland matches the app id to the entry's file name";
  EXPECT_EQ(app["window"]["class"], entry.wm_class) << "X11 desktops match StartupWMClass";
  EXPECT_EQ(app["window"]["icon"], nlohmann::json::array({256, 256}));
}

}  // namespace
