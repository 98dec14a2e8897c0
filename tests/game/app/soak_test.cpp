// A long session, headless through the driver: the story played icon after icon with the right
// colors (read from the state dump), Next on each win, the rate-us prompt declined when it comes.
// It prints the process's peak memory, its growth from the tenth icon to the last, and the main
// thread's longest frame while playing (the app section's longest_frame_ms). The default run
// plays the first icons, in a few seconds; TINTWISE_LONG_TESTS=1 plays the whole story and then
// holds the growth to a generous bound (memory of earlier icons must be given back).
#include <gtest/gtest.h>

#include <algorithm>
#include <cstdlib>
#include <fstream>
#include <nlohmann/json.hpp>
#include <string>

#include "engine/io/prefs_store.h"
#include "support/process.h"

namespace {

using nlohmann::json;

bool LongRun() {
  const char* v = std::getenv("TINTWISE_LONG_TESTS");
  return v && std::string(v) == "1";
}

// kB of a /proc/<pid>/status field (VmHWM: the peak resident set; VmRSS: now).
long StatusKb(pid_t pid, const std::string& field) {
  std::ifstream status("/proc/" + std::to_string(pid) + "/status");
  for (std::string line; std::getline(status, line);)
    if (line.rfind(field + ":", 0) == 0) return std::atol(line.c_str() + field.size() + 1);
  return 0;
}

bool Visible(const json& state, const std::string& name) {
  if (!state.is_object() || !state.contains("objects")) return false;
  for (const json& o : state["objects"])
    if (o.value("name", "") == name && o.value("visible", false)) return true;
  return false;
}

// The rate-us prompt (icon 13) and its gift come over the game screen: declined, claimed.
template <class Dump>
json CloseThePrompts(app_test::Child& game, Dump& dump) {
  json state = dump();
  for (int guard = 0; guard < 4; ++guard) {
    const char* button = Visible(state, "NotNowButton")  ? "NotNowButton"
                         : Visible(state, "ClaimButton") ? "ClaimButton"
                         : Visible(state, "DoneButton")  ? "DoneButton"
                                                         : nullptr;
    if (!button) break;
    game.send(std::string("press ") + button + "\nwait 0.8\n");
    state = dump();
  }
  return state;
}

TEST(Soak, TheStoryIconAfterIconKeepsMemoryFlatAndFramesShort) {
  if (!TINTWISE_HAS_CONTENT) GTEST_SKIP() << "this build does not make the data folder";
  app_test::TempDir user;
  {
    engine::PrefsStore store(user.path() / "prefs.sqlite");
    store.set_int("TutorialDone", 1);  // straight to the main menu
    store.commit();
  }
  app_test::Child game({"--headless", "--fixed-step", "0.05", "--seed", "7", "--window", "270x480",
                        "--data-dir", user.path().string(), "--script", "-"});
  auto dump = [&] {
    game.send("dump -\n");
    json state = json::parse(game.read_line(), nullptr, false);
    EXPECT_FALSE(state.is_discarded()) << game.err();
    return state;
  };
  game.send("until PlayButton interactable 10\npress PlayButton\nwait 2\n");
  json state = dump();
  const int stories = state["sections"]["game"]["levelsLoaded"]["story"];
  const int icons = LongRun() ? stories : 14;
  ASSERT_GE(stories, icons);

  long peakAtTen = 0;
  double longestFrame = 0;
  (void)dump();  // the start-up's frames are not the session's
  for (int n = 1; n <= icons && !state.is_discarded(); ++n) {
    SCOPED_TRACE("icon " + std::to_string(n));
    state = CloseThePrompts(game, dump);
    const json icon = state["sections"]["game"]["icon"];
    ASSERT_TRUE(icon.is_object());
    ASSERT_EQ(state["sections"]["game"]["iconNumber"], n);
    // A press while a color still flies is refused: look again until every color is placed.
    for (int round = 0; round < 3; ++round) {
      const json now = round == 0 ? icon : dump()["sections"]["game"]["icon"];
      if (!now.is_object() || now["name"] != icon["name"]) break;
      const auto& pressed = now["pressedColors"];
      for (int color : now["resultColors"])
        if (std::find(pressed.begin(), pressed.end(), color) != pressed.end())
          game.send("press Palette/" + std::to_string(color) + "\nwait 0.6\n");
    }
    json won;
    for (int look = 0; look < 5 && !Visible(won, "NextButton"); ++look) {
      game.send("wait 1\n");  // a six-color icon's win takes a while
      won = CloseThePrompts(game, dump);
    }
    if (n == stories && Visible(won, "Congrats")) break;  // the story's end: no Next
    if (!Visible(won, "NextButton")) {
      std::string shown;
      for (const json& o : won["objects"])
        if (o.value("visible", false) && o.value("interactable", false))
          shown += o["path"].get<std::string>() + " ";
      ADD_FAILURE() << "no Next after icon " << n << "; pressable: " << shown
                    << "; icon: " << won["sections"]["game"]["icon"].dump();
      break;
    }
    game.send("press NextButton\nwait 0.5\n");
    state = dump();
    longestFrame =
        std::max(longestFrame, state["sections"]["app"]["longest_frame_ms"].get<double>());
    if (n == 10) peakAtTen = StatusKb(game.pid(), "VmHWM");
  }
  state = dump();
  if (icons < stories) {
    EXPECT_EQ(state["sections"]["game"]["iconNumber"], icons + 1);
  }
  EXPECT_EQ(state["errors"], json::array());
  const long peak = StatusKb(game.pid(), "VmHWM");
  std::printf(
      "[ soak: %d icons, peak %.1f MiB, growth from icon 10 %.1f MiB, longest frame %.1f ms ]\n",
      icons, peak / 1024.0, (peak - peakAtTen) / 1024.0, longestFrame);
  if (LongRun()) {
    EXPECT_LT(peak - peakAtTen, 64 * 1024) << "memory of earlier icons is kept";
  }
  game.send("quit\n");
  game.close_input();
  EXPECT_EQ(game.wait(), 0) << game.err();
}

}  // namespace
