// Two copies of the game on one user data folder: the second is refused before it opens anything
// there, headless and in a window, and the first plays on and saves as if it were alone. The
// lock goes with the process that held it, however that process ends.
#include <gtest/gtest.h>
#include <signal.h>

#include <chrono>
#include <cstdio>
#include <cstdlib>
#include <filesystem>
#include <functional>
#include <map>
#include <string>
#include <thread>
#include <vector>

#include <nlohmann/json.hpp>

#include "engine/app/app_options.h"
#include "engine/io/data_folder.h"
#include "support/process.h"
#include "support/virtual_display.h"

namespace {

namespace fs = std::filesystem;

// Every file below `folder` with a digest of its bytes.
std::map<std::string, size_t> files_digest(const fs::path& folder) {
  std::map<std::string, size_t> out;
  for (const auto& entry : fs::recursive_directory_iterator(folder))
    if (entry.is_regular_file())
      out[fs::relative(entry.path(), folder).string()] =
          std::hash<std::string>{}(engine::read_file(entry.path()).value_or("?"));
  return out;
}

std::vector<std::string> two_copies_args(const app_test::TempDir& dir, bool headless) {
  std::vector<std::string> args = {"--demo",     "--fixed-step", "0.02",     "--window", "360x640",
                                   "--data-dir", dir / "user",   "--script", "-"};
  if (headless) args.push_back("--headless");
  return args;
}

long demo_clicks_of(const std::string& dump_line) {
  nlohmann::json state = nlohmann::json::parse(dump_line, nullptr, false);
  const auto& store = state["store"];
  return store.contains("DemoClicks") ? store["DemoClicks"].get<long>() : 0;
}

void SecondCopyIsRefusedAndTheFirstKeepsItsProgress(bool headless) {
  app_test::TempDir dir;
  app_test::Child first(two_copies_args(dir, headless));
  first.send("press CountButton\npress CountButton\nframes 2\ndump -\n");
  ASSERT_EQ(demo_clicks_of(first.read_line()), 2) << first.err();
  const auto before = files_digest(dir.path() / "user");

  app_test::Finished second =
      app_test::run_game(two_copies_args(dir, headless), "press CountButton\nframes 2\nquit\n");
  EXPECT_EQ(second.status, engine::kExitInUse) << second.err;
  EXPECT_NE(second.err.find("already running"), std::string::npos) << second.err;
  EXPECT_NE(second.err.find("process " + std::to_string(first.pid())), std::string::npos)
      << "the message names the copy that holds the folder: " << second.err;
  EXPECT_EQ(files_digest(dir.path() / "user"), before)
      << "the refused copy wrote nothing in the folder, not even to the log";

  // The first copy saves on as if alone, and its progress is what the next start finds.
  first.send("press CountButton\nframes 2\nquit\n");
  EXPECT_EQ(first.wait(), 0) << first.err();
  app_test::Finished next = app_test::run_game(two_copies_args(dir, headless), "dump -\nquit\n");
  ASSERT_EQ(next.status, 0) << next.err;
  EXPECT_EQ(demo_clicks_of(next.out), 3);
}

TEST(TwoCopies, TheSecondIsRefusedHeadless) {
  SecondCopyIsRefusedAndTheFirstKeepsItsProgress(/*headless=*/true);
}

TEST(TwoCopies, TheSecondIsRefusedInAWindow) {
  testing_support::VirtualDisplay display;
  if (!display.running()) GTEST_SKIP() << "cannot start Xvfb: " << display.why_not();
  display.use();
  ::setenv("SDL_AUDIODRIVER", "dummy", 1);
  ::setenv("ASAN_OPTIONS", "detect_leaks=0", 1);  // the window's libraries (see window_test)
  SecondCopyIsRefusedAndTheFirstKeepsItsProgress(/*headless=*/false);
  ::unsetenv("ASAN_OPTIONS");
}

// Started from a launcher (a window, no script), the refused copy says why in an error box,
// since its player sees no standard error; a stop request ends it while the box is open.
TEST(TwoCopies, TheSecondSaysWhyInAnErrorBoxThatAStopRequestEnds) {
  testing_support::VirtualDisplay display;
  if (!display.running()) GTEST_SKIP() << "cannot start Xvfb: " << display.why_not();
  if (std::system("command -v xwininfo >/dev/null 2>&1") != 0)
    GTEST_SKIP() << "xwininfo is missing (tools/setup.sh installs x11-utils)";
  display.use();
  ::setenv("SDL_AUDIODRIVER", "dummy", 1);
  ::setenv("ASAN_OPTIONS", "detect_leaks=0", 1);  // the window's libraries (see window_test)
  app_test::TempDir dir;
  app_test::Child first(two_copies_args(dir, /*headless=*/false));
  first.send("frames 2\ndump -\n");
  ASSERT_FALSE(first.read_line().empty()) << first.err();
  const auto before = files_digest(dir.path() / "user");

  app_test::Child second({"--demo", "--window", "360x640", "--data-dir", dir / "user"});
  // Waiting for another process's window to appear, not game timing: up to 20 s.
  const std::string list = "xwininfo -root -tree -display " + display.name() + " 2>/dev/null";
  bool boxed = false;
  for (int i = 0; i < 200 && !boxed; ++i) {
    std::string windows;
    if (FILE* pipe = ::popen(list.c_str(), "r")) {
      char buffer[4096];
      size_t n;
      while ((n = std::fread(buffer, 1, sizeof buffer, pipe)) > 0) windows.append(buffer, n);
      ::pclose(pipe);
    }
    boxed = windows.find("\"Tintwise is already running\"") != std::string::npos;
    if (!boxed) std::this_thread::sleep_for(std::chrono::milliseconds(100));
  }
  EXPECT_TRUE(boxed) << "no error box came up: " << second.err();
  const auto asked = std::chrono::steady_clock::now();
  second.terminate();
  second.wait(10000);
  EXPECT_LT(std::chrono::steady_clock::now() - asked, std::chrono::seconds(5))
      << "the box held the copy past a stop request";
  EXPECT_NE(second.err().find("already running"), std::string::npos) << second.err();
  EXPECT_EQ(files_digest(dir.path() / "user"), before);
  first.send("quit\n");
  EXPECT_EQ(first.wait(), 0) << first.err();
  ::unsetenv("ASAN_OPTIONS");
}

// A killed copy saves nothing at the end, but its lock goes with it: the next start is not
// refused, and finds what that copy had committed.
TEST(TwoCopies, AKilledCopyLeavesNoLockBehind) {
  app_test::TempDir dir;
  app_test::Child first(two_copies_args(dir, true));
  first.send("press CountButton\nframes 2\ndump -\n");
  ASSERT_EQ(demo_clicks_of(first.read_line()), 1) << first.err();
  first.kill();
  first.wait();
  ASSERT_TRUE(fs::exists(dir.path() / "user" / "tintwise.lock"));
  app_test::Finished next = app_test::run_game(two_copies_args(dir, true), "dump -\nquit\n");
  EXPECT_EQ(next.status, 0) << next.err;
  EXPECT_EQ(demo_clicks_of(next.out), 1);
}

}  // namespace
