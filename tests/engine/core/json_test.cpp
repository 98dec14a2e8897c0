// The reader every outside document goes through: order and repeated names as written, the depth
// cap, short reasons that quote nothing of the text, and the events a reader can watch.
#include <gtest/gtest.h>

#include <string>
#include <vector>

#include "engine/core/json.h"

namespace {

using engine::JsonDocument;

std::string Nested(int depth) {
  return std::string(depth, '[') + std::string(depth, ']');
}

TEST(ParseJson, KeepsTheOrderAndARepeatedNameKeepsItsLastValueInItsFirstPlace) {
  auto doc =
      engine::parse_json(R"({"b": 1, "a": [true, null, {"x": "y"}], "b": 3, "c": 2.5})", nullptr);
  ASSERT_TRUE(doc);
  std::vector<std::string> keys;
  for (auto& [key, value] : doc->items()) keys.push_back(key);
  EXPECT_EQ(keys, (std::vector<std::string>{"b", "a", "c"}));
  EXPECT_EQ((*doc)["b"], 3);
  EXPECT_EQ((*doc)["a"][2]["x"], "y");
  EXPECT_EQ((*doc)["c"], 2.5);
}

TEST(ParseJson, RefusesWithAShortReason) {
  struct Case {
    std::string text, reason;
  } cases[] = {
      {"", "is not valid JSON (at byte"},
      {"{\"secret\": ", "is not valid JSON (at byte"},
      {"[1, 2,]", "is not valid JSON (at byte 7)"},
      {"[1e400]", "a number is out of range"},
      {Nested(engine::kMaxJsonDepth + 1), "nests deeper than 64 levels"},
      {"{\"x\": " + Nested(100000) + "}", "nests deeper than 64 levels"},
  };
  for (const Case& c : cases) {
    SCOPED_TRACE(c.text.substr(0, 40));
    std::string why;
    EXPECT_FALSE(engine::parse_json(c.text, &why));
    EXPECT_NE(why.find(c.reason), std::string::npos) << why;
    EXPECT_EQ(why.find("secret"), std::string::npos);
  }
  EXPECT_TRUE(engine::parse_json(Nested(engine::kMaxJsonDepth), nullptr));
}

// What a reader of repeated top-level names relies on: each member's key, then the member,
// complete and in its place, at depth 1.
TEST(ParseJson, AReaderSeesEachMemberCompleteAndMayTakeIt) {
  std::vector<std::string> seen;
  std::vector<JsonDocument> taken;
  auto watch = [&](int depth, JsonDocument::parse_event_t event, JsonDocument& parsed) {
    using E = JsonDocument::parse_event_t;
    if (depth != 1) return;
    if (event == E::key) seen.push_back(parsed.get<std::string>());
    if (event == E::value || event == E::array_end || event == E::object_end)
      taken.push_back(std::move(parsed));
  };
  auto doc = engine::parse_json(R"({"l": [1, [2]], "n": 5, "l": [{"z": 0}]})", nullptr, watch);
  ASSERT_TRUE(doc);
  EXPECT_EQ(seen, (std::vector<std::string>{"l", "n", "l"}));
  ASSERT_EQ(taken.size(), 3u);
  EXPECT_EQ(taken[0], JsonDocument::parse("[1, [2]]"));
  EXPECT_EQ(taken[1], 5);
  EXPECT_EQ(taken[2], JsonDocument::parse(R"([{"z": 0}])"));
}

}  // namespace
