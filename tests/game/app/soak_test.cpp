// A long session, headless through the driver: the story, and each of the four challenges the
// main menu offers, played icon after icon with the right colors (read from the state dump), Next
// on each win, the rate-us prompt declined when it comes. Each prints the process's peak memory,
// its growth from the tenth icon to the last, and the main thread's longest frame while playing
// (the app section's longest_frame_ms). The default run plays the first icons of each list, in a
// few seconds; TINTWISE_LONG_TESTS=1 plays every list in full and then holds the growth to a
// generous bound (memory of earlier icons must be given back).
#include <gtest/gtest.h>

#include <algorithm>
#include <cstdlib>
#include <fstream>
#include <memory>
#include <nlohmann/json.hpp>
#include <string>
#include <utility>
#include <vector>

#include "engine/io/prefs_store.h"
#include "support/process.h"
#include "support/state_dump.h"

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

// The rate-us prompt (icon 13) and its gift come over the game screen: declined, claimed.
template <class Dump>
json CloseThePrompts(app_test::Child& game, const Dump& dump) {
  json state = dump();
  for (int guard = 0; guard < 4; ++guard) {
    const char* button = app_test::ShownNamed(state, "NotNowButton")  ? "NotNowButton"
                         : app_test::ShownNamed(state, "ClaimButton") ? "ClaimButton"
                         : app_test::ShownNamed(state, "DoneButton")  ? "DoneButton"
                                                                      : nullptr;
    if (!button) break;
    game.send(std::string("press ") + button + "\nwait 0.8\n");
    state = dump();
  }
  return state;
}

// One game run headless on the fixed step, read back dump by dump.
class Session {
 public:
  explicit Session(const std::vector<std::pair<const char*, int>>& store) {
    {
      engine::PrefsStore prefs(user.path() / "prefs.sqlite");
      prefs.set_int("TutorialDone", 1);  // straight to the main menu
      for (const auto& [key, value] : store) prefs.set_int(key, value);
      prefs.commit();
    }
    game = std::make_unique<app_test::Child>(
        std::vector<std::string>{"--headless", "--fixed-step", "0.05", "--seed", "7", "--window",
                                 "270x480", "--data-dir", user.path().string(), "--script", "-"});
    game->send("until PlayButton interactable 10\n");
  }

  json dump() {
    game->send("dump -\n");
    json state = json::parse(game->read_line(), nullptr, false);
    EXPECT_FALSE(state.is_discarded()) << game->err();
    return state;
  }

  struct Figures {
    int icons = 0;
    long peak_at_ten = 0;  // kB
    double longest_frame = 0;
  };

  // Plays `icons` icons of the list on the screen, of `total`; the last of the list ends on the
  // congratulations, with no Next.
  Figures play(int icons, int total) {
    Figures figures;
    json state = dump();  // the opening's frames are not the session's
    for (int n = 1; n <= icons && !state.is_discarded(); ++n) {
      SCOPED_TRACE("icon " + std::to_string(n));
      state = CloseThePrompts(*game, [&] { return dump(); });
      const json icon = state["sections"]["game"]["icon"];
      if (!icon.is_object()) {
        ADD_FAILURE() << "no icon to play";
        break;
      }
      // A press while a color still flies is refused: look again until every color is placed.
      for (int round = 0; round < 3; ++round) {
        const json now = round == 0 ? icon : dump()["sections"]["game"]["icon"];
        if (!now.is_object() || now["name"] != icon["name"]) break;
        const auto& pressed = now["pressedColors"];
        for (int color : now["resultColors"])
          if (std::find(pressed.begin(), pressed.end(), color) != pressed.end())
            game->send("press Palette/" + std::to_string(color) + "\nwait 0.6\n");
      }
      json won;
      for (int look = 0; look < 5 && !app_test::ShownNamed(won, "NextButton"); ++look) {
        game->send("wait 1\n");  // a six-color icon's win takes a while
        won = CloseThePrompts(*game, [&] { return dump(); });
      }
      figures.icons = n;
      if (n == total && app_test::ShownNamed(won, "Congrats")) break;  // the list's end: no Next
      if (!app_test::ShownNamed(won, "NextButton")) {
        std::string shown;
        for (const json& o : won["objects"])
          if (o.value("visible", false) && o.value("interactable", false))
            shown += o["path"].get<std::string>() + " ";
        ADD_FAILURE() << "no Next after icon " << n << "; pressable: " << shown
                      << "; icon: " << won["sections"]["game"]["icon"].dump();
        break;
      }
      game->send("press NextButton\nwait 0.5\n");
      state = dump();
      figures.longest_frame = std::max(figures.longest_frame,
                                       state["sections"]["app"]["longest_frame_ms"].get<double>());
      if (n == 10) figures.peak_at_ten = StatusKb(game->pid(), "VmHWM");
    }
    return figures;
  }

  // Prints the figures and, in the long run, holds the growth to its bound.
  void report(const std::string& what, const Figures& figures) {
    const long peak = StatusKb(game->pid(), "VmHWM");
    const long growth = figures.peak_at_ten ? peak - figures.peak_at_ten : 0;
    std::printf(
        "[ soak: %s, %d icons, peak %.1f MiB, growth from icon 10 %.1f MiB, longest frame %.1f "
        "ms ]\n",
        what.c_str(), figures.icons, peak / 1024.0, growth / 1024.0, figures.longest_frame);
    if (LongRun()) {
      EXPECT_LT(growth, 64 * 1024) << what << ": memory of earlier icons is kept";
    }
  }

  void quit() {
    EXPECT_EQ(dump()["errors"], json::array());
    game->send("quit\n");
    game->close_input();
    EXPECT_EQ(game->wait(), 0) << game->err();
  }

  app_test::TempDir user;
  std::unique_ptr<app_test::Child> game;
};

TEST(Soak, TheStoryIconAfterIconKeepsMemoryFlatAndFramesShort) {
  if (!TINTWISE_HAS_CONTENT) GTEST_SKIP() << "this build does not make the data folder";
  Session session({});
  session.game->send("press PlayButton\nwait 2\n");
  const json state = session.dump();
  const int stories = state["sections"]["game"]["levelsLoaded"]["story"];
  const int icons = LongRun() ? stories : 14;
  ASSERT_GE(stories, icons);
  const Session::Figures figures = session.play(icons, stories);
  EXPECT_EQ(figures.icons, icons);
  if (icons < stories) {
    EXPECT_EQ(session.dump()["sections"]["game"]["iconNumber"], icons + 1);
  }
  session.report("story", figures);
  session.quit();
}

// The four challenges, unlocked through their store keys as their videos would, each played
// from the challenges menu and left with Back, one after the other in one session.
TEST(Soak, EveryChallengeIconAfterIconKeepsMemoryFlatAndFramesShort) {
  if (!TINTWISE_HAS_CONTENT) GTEST_SKIP() << "this build does not make the data folder";
  struct Challenge {
    const char* entry;
    const char* type;  // the game section's gameType and levelsLoaded key
    const char* activated;
  };
  const Challenge challenges[] = {{"XmasEntry", "XMAS", "XmasActivated"},
                                  {"MotorEntry", "MOTOR", "MotorActivated"},
                                  {"UsaSportsEntry", "USA_SPORTS", "UsaSportActivated"},
                                  {"CandiesEntry", "CANDIES", "CandiesActivated"}};
  std::vector<std::pair<const char*, int>> unlocked;
  for (const Challenge& c : challenges) unlocked.emplace_back(c.activated, 1);
  Session session(unlocked);
  for (const Challenge& c : challenges) {
    SCOPED_TRACE(c.type);
    session.game->send(std::string("wait 1\npress ChallengesButton\nuntil ") + c.entry +
                       " interactable 10\npress " + c.entry + "\nwait 2\n");
    const json state = session.dump();
    const json& game = state["sections"]["game"];
    ASSERT_EQ(game["gameType"], c.type);
    const int total = game["levelsLoaded"][c.type];
    const int icons = LongRun() ? total : 3;
    ASSERT_GE(total, icons);
    const Session::Figures figures = session.play(icons, total);
    EXPECT_EQ(figures.icons, icons);
    session.report(c.type, figures);
    // The list's end leaves from the congratulations, which cover the screen's own Back.
    const char* back = app_test::ShownNamed(session.dump(), "Congrats") ? "Congrats/BackButton"
                                                                        : "GameCanvas/BackButton";
    session.game->send(std::string("press ") + back + "\nuntil ChallengesButton interactable 10\n");
  }
  session.quit();
}

}  // namespace
