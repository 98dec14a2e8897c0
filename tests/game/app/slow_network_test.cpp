// A collector that never answers, as a dead network or a hostile server leaves it: the game loads
// and plays as if it were not there, quits within a second, and what it could not post stays in
// the outbox for the next run, which posts it first.
#include <gtest/gtest.h>

#include <chrono>
#include <filesystem>
#include <set>
#include <string>

#include <nlohmann/json.hpp>

#include "engine/io/file_read.h"
#include "support/loopback_http_server.h"
#include "support/process.h"
#include "support/scoped_env.h"

namespace {

using testing_support::LoopbackHttpServer;
using testing_support::ScopedEnv;

size_t Unsent(const nlohmann::json& dump) {
  return dump["sections"]["analyticsOutbox"]["unsent"].get<size_t>();
}

// Runs the game to the tutorial's first step, dumps, then quits: how long the quit took.
std::chrono::milliseconds PlayAndQuit(const app_test::TempDir& user, nlohmann::json& dump) {
  app_test::Child game({"--headless", "--fixed-step", "0.0166667", "--seed", "2", "--data-dir",
                        user.path().string(), "--script", "-"});
  game.send("until TutorialCanvas/NextStepButton interactable 10\ndump -\n");
  dump = nlohmann::json::parse(game.read_line(), nullptr, false);
  if (!dump.is_object()) {  // the script failed and the game has ended
    ADD_FAILURE() << "no dump: " << game.err().substr(0, 2000);
    return std::chrono::milliseconds(-1);
  }
  const auto asked = std::chrono::steady_clock::now();
  game.send("quit\n");
  game.close_input();
  EXPECT_EQ(game.wait(20000), 0) << game.err();
  return std::chrono::duration_cast<std::chrono::milliseconds>(std::chrono::steady_clock::now() -
                                                               asked);
}

TEST(SlowNetwork, ACollectorThatNeverAnswersDelaysNothingAndItsRecordsWaitForTheNextRun) {
  if (!TINTWISE_HAS_CONTENT) GTEST_SKIP() << "this build does not make the data folder";
  app_test::TempDir user;
  ScopedEnv batch("TINTWISE_ANALYTICS_BATCH", "1");  // every record is posted at once
  size_t first_run_unsent = 0;
  {
    LoopbackHttpServer silent;
    silent.route("/collect", LoopbackHttpServer::Response::hanging());
    ScopedEnv collector("TINTWISE_ANALYTICS_COLLECTOR", silent.url("/collect").c_str());
    nlohmann::json dump;
    const auto quit = PlayAndQuit(user, dump);
    ASSERT_TRUE(dump.is_object());
    // The level files were read while the post hung (they once queued behind it).
    EXPECT_GE(dump["sections"]["game"]["levelsLoaded"]["story"].get<int>(), 500);
    EXPECT_LT(quit, app_test::slowed(1000)) << "quitting waited on the network";
    EXPECT_GE(quit.count(), 0);
    EXPECT_FALSE(silent.requested().empty()) << "a post was under way";
    first_run_unsent = Unsent(dump);
    EXPECT_GT(first_run_unsent, 0u) << "nothing reached the collector";
  }
  LoopbackHttpServer working;
  working.route("/collect", {200, ""});
  ScopedEnv collector("TINTWISE_ANALYTICS_COLLECTOR", working.url("/collect").c_str());
  nlohmann::json dump;
  PlayAndQuit(user, dump);
  // The first run's rows went first, one a batch, before this run's.
  const auto received = working.received();
  ASSERT_GE(received.size(), first_run_unsent);
  std::set<std::string> sessions;
  for (size_t i = 0; i < first_run_unsent; ++i)
    sessions.insert(nlohmann::json::parse(received[i].body)["session_id"].get<std::string>());
  EXPECT_EQ(sessions.size(), 1u) << "all of one earlier run";
  EXPECT_LT(Unsent(dump), first_run_unsent);
}

}  // namespace
