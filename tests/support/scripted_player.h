// The game binary played through its script driver on standard input, for end-to-end tests:
// headless, 20 fixed steps a second (enough for every flight and tween), a small window.
#pragma once

#include <gtest/gtest.h>

#include <nlohmann/json.hpp>
#include <string>
#include <vector>

#include "support/process.h"

namespace app_test {

class ScriptedPlayer {
 public:
  ScriptedPlayer(const TempDir& user, int seed) : child_(Args(user, seed)) {}

  // The state dump; an empty object (and a failure) when none came.
  nlohmann::json Dump() {
    child_.send("dump -\n");
    nlohmann::json state = nlohmann::json::parse(child_.read_line(), nullptr, false);
    EXPECT_FALSE(state.is_discarded())
        << child_.err().substr(child_.err().size() > 3000 ? child_.err().size() - 3000 : 0);
    return state.is_discarded() ? nlohmann::json::object() : state;
  }
  nlohmann::json Game() { return Dump()["sections"]["game"]; }
  void Do(const std::string& commands) { child_.send(commands); }
  void Quit() {
    child_.send("quit\n");
    child_.close_input();
    EXPECT_EQ(child_.wait(), 0) << child_.err();
  }

 private:
  static std::vector<std::string> Args(const TempDir& user, int seed) {
    return {"--headless", "--fixed-step", "0.05", "--seed",     std::to_string(seed), "--window",
            "270x480",    "--script",     "-",    "--data-dir", user.path().string()};
  }
  Child child_;
};

}  // namespace app_test
