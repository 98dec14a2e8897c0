// Two copies of the game on one user data folder: the second is refused before it opens anything
// there, headless and in a window, and the first plays on and saves as if it were alone. The
// lock goes with the process that held it, however that process ends.
#include <gtest/gtest.h>
#include <signal.h>

#include <cstdlib>
#include <filesystem>
#include <functional>
#include <map>
#include <string>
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
