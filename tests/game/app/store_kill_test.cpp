// The game binary playing story icons, killed with SIGKILL at random moments: after each kill
// the next start finds every key that was committed, and the stock sqlite3 client finds the
// store intact. A few kills in the suite; TINTWISE_LONG_TESTS=1 runs 100.
#include <gtest/gtest.h>

#include <algorithm>
#include <chrono>
#include <cstdlib>
#include <nlohmann/json.hpp>
#include <random>
#include <thread>

#include "support/process.h"

namespace {

using nlohmann::json;

const std::vector<std::string> kArgs = {"--headless", "--fixed-step", "0.05",     "--seed", "5",
                                        "--window",   "270x480",      "--script", "-"};

std::vector<std::string> with_data(const app_test::TempDir& user) {
  std::vector<std::string> args = kArgs;
  args.insert(args.end(), {"--data-dir", user.path().string()});
  return args;
}

json dump(app_test::Child& game) {
  game.send("dump -\n");
  return json::parse(game.read_line(), nullptr, false);
}

// The stock client's verdict on a copy of the store as the kill left it (the copy, so the next
// start meets the journal exactly as the kill left it).
std::string integrity_of(const app_test::TempDir& user) {
  app_test::TempDir copy;
  for (const char* suffix : {"", "-wal"}) {
    std::filesystem::path from = user.path() / ("prefs.sqlite" + std::string(suffix));
    if (std::filesystem::exists(from))
      std::filesystem::copy_file(from, copy.path() / ("prefs.sqlite" + std::string(suffix)));
  }
  app_test::Finished out;
  std::string command = "sqlite3 '" + copy / "prefs.sqlite" + "' 'PRAGMA integrity_check' 2>&1";
  FILE* pipe = popen(command.c_str(), "r");
  if (!pipe) return "cannot run sqlite3";
  char buffer[256];
  std::string text;
  while (fgets(buffer, sizeof buffer, pipe)) text += buffer;
  pclose(pipe);
  while (!text.empty() && (text.back() == '\n')) text.pop_back();
  return text;
}

// Places the colours of the icon on screen one by one, then goes on to the next icon, as a
// player would.
void play(app_test::Child& game, const json& icon) {
  if (!icon.is_object()) return;
  std::string commands;
  const json& pressed = icon["pressedColors"];
  for (const json& color : icon["resultColors"])
    if (std::find(pressed.begin(), pressed.end(), color) != pressed.end())
      commands += "press Palette/" + std::to_string(int(color)) + "\nwait 0.6\n";
  commands += "wait 0.8\npress NextButton\nwait 0.5\n";
  game.send(commands);
}

TEST(StoreKills, EveryCommittedKeySurvivesAKillAndTheStoreStaysIntact) {
  if (!TINTWISE_HAS_CONTENT) GTEST_SKIP() << "this build does not make the data folder";
  if (std::system("sqlite3 -version >/dev/null 2>&1") != 0)
    GTEST_SKIP() << "the sqlite3 client is missing (tools/setup.sh installs it)";
  const char* long_mode = std::getenv("TINTWISE_LONG_TESTS");
  const int kills = long_mode && std::string(long_mode) == "1" ? 100 : 3;
  const unsigned seed = std::random_device{}();
  std::mt19937 random(seed);
  SCOPED_TRACE("seed " + std::to_string(seed));
  app_test::TempDir user;
  {  // The first start's tutorial, played through once: later starts open the main menu.
    app_test::Child first(with_data(user));
    first.send(
        "until IntroPhrase/NextStepButton interactable 10\nwait 1\npress NextStepButton\n"
        "until Bart/Palette/6 interactable 5\npress Bart/Palette/6\n"
        "until LivesTip/NextStepButton interactable 5\nkey Enter\n"
        "until PowerUpsTip/NextStepButton interactable 5\nkey Enter\nwait 0.5\nquit\n");
    first.close_input();
    ASSERT_EQ(first.wait(), 0) << first.err().substr(0, 2000);
  }
  int most_icons = 0;
  for (int round = 0; round < kills; ++round) {
    SCOPED_TRACE("kill " + std::to_string(round + 1));
    app_test::Child game(with_data(user));
    game.send("wait 1.5\npress PlayButton\nwait 2\n");
    json committed;  // the store as a dump showed it: the frame before was committed
    const int moves = 1 + int(random() % 4);
    for (int m = 0; m < moves; ++m) {
      json state = dump(game);
      ASSERT_TRUE(state.is_object()) << game.err().substr(0, 2000);
      committed = state["store"];
      play(game, state["sections"]["game"]["icon"]);
    }
    // Somewhere in the middle of the frames those commands play.
    std::this_thread::sleep_for(std::chrono::microseconds(random() % 300000));
    game.kill();
    game.wait();

    EXPECT_EQ(integrity_of(user), "ok");
    app_test::Child next(with_data(user));
    json after = dump(next);
    ASSERT_TRUE(after.is_object()) << next.err().substr(0, 2000);
    for (const auto& [key, value] : committed.items()) {
      ASSERT_TRUE(after["store"].contains(key)) << "lost the committed key " << key;
      if (key == "IconNumber") {
        EXPECT_GE(after["store"][key], value) << "progress went back";
        most_icons = std::max(most_icons, int(after["store"][key]));
      }
    }
    EXPECT_EQ(after["errors"], json::array()) << "the next start found nothing wrong";
    next.send("quit\n");
    next.close_input();
    EXPECT_EQ(next.wait(), 0);
  }
  std::printf("%d kills (seed %u): every committed key found, integrity ok; icon %d reached\n",
              kills, seed, most_icons);
}

}  // namespace
