// A system shutting down sends SIGTERM (Ctrl+C sends SIGINT): the game ends within a second, the
// ordinary way, with everything saved.
#include <signal.h>

#include <gtest/gtest.h>

#include <chrono>

#include <nlohmann/json.hpp>

#include "support/process.h"

namespace {

nlohmann::json StoreAfterARestart(const app_test::TempDir& user) {
  auto run = app_test::run_game({"--headless", "--fixed-step", "0.0166667", "--data-dir",
                                 user.path().string(), "--script", "-"},
                                "frames 2\ndump -\nquit\n");
  return nlohmann::json::parse(run.out, nullptr, false)["store"];
}

TEST(Signals, SigtermAndSigintEndTheGameWithinASecondWithEverythingSaved) {
  if (!TINTWISE_HAS_CONTENT) GTEST_SKIP() << "this build does not make the data folder";
  for (int signal : {SIGTERM, SIGINT}) {
    SCOPED_TRACE(signal);
    app_test::TempDir user;
    app_test::Child game({"--headless", "--data-dir", user.path().string(), "--script", "-"});
    // On the real clock, as a player's game runs; the script then waits for more input.
    game.send("until TutorialCanvas/NextStepButton interactable 30\ndump -\n");
    const auto before = nlohmann::json::parse(game.read_line(), nullptr, false);
    ASSERT_TRUE(before.is_object()) << game.err();
    const auto sent = std::chrono::steady_clock::now();
    ::kill(game.pid(), signal);
    EXPECT_EQ(game.wait(10000), 0) << game.err();
    EXPECT_LT(std::chrono::steady_clock::now() - sent, app_test::slowed(1000));
    EXPECT_EQ(StoreAfterARestart(user), before["store"]);
  }
}

}  // namespace
