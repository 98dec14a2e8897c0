// The rules a level must keep to be playable, and the decoys the level maker picks.
#include <gtest/gtest.h>

#include <algorithm>
#include <set>

#include "level_rules.h"
#include "palette.h"

namespace tintwise::content {
namespace {

struct BrokenLevel {
  const char* what;
  LevelRecord level;
  const char* expected;  // part of the one message
};

TEST(LevelProblems, EachBrokenRuleIsReportedNamingTheFrame) {
  const BrokenLevel cases[] = {
      {"index above the palette", {"apple", {5}, {5, 36, 2}}, "36, outside 1..35"},
      {"index zero", {"apple", {5}, {0, 5}}, "0, outside 1..35"},
      {"duplicate result color", {"apple", {5, 5}, {5, 2}}, "has 5 twice"},
      {"duplicate candidate", {"apple", {5}, {5, 2, 2}}, "has 2 twice"},
      {"result not offered", {"apple", {5, 7}, {5, 2}}, "result color 7 is not among"},
      {"too many candidates", {"apple", {1}, {1, 2, 3, 4, 5, 6, 7, 8, 9, 10, 11}}, "11 candidates"},
      {"too many result colors",
       {"apple", {1, 2, 3, 4, 5, 6, 7}, {1, 2, 3, 4, 5, 6, 7}},
       "7 result colors"},
      {"no result colors", {"apple", {}, {2, 3}}, "no result colors"},
      {"bad frame name", {"Red Apple", {5}, {5, 2}}, "frame name"},
  };
  for (const auto& c : cases) {
    std::vector<std::string> problems = LevelProblems(c.level);
    ASSERT_EQ(problems.size(), 1u) << c.what;
    EXPECT_NE(problems[0].find(c.expected), std::string::npos) << c.what << ": " << problems[0];
    EXPECT_EQ(problems[0].rfind(c.level.frame + ": ", 0), 0u) << c.what;
  }
}

TEST(LevelProblems, APlayableLevelHasNone) {
  EXPECT_TRUE(LevelProblems({"red_apple", {5, 6, 7}, {2, 5, 6, 7, 9, 30}}).empty());
  EXPECT_TRUE(LevelProblems({"six", {1, 2, 3, 4, 5, 6}, {1, 2, 3, 4, 5, 6, 7, 8, 9, 10}}).empty());
}

TEST(ChooseCandidates, KeepsTheResultsAndFillsToTheAskedCountWithDistinctInks) {
  const std::vector<std::vector<int>> results = {{5}, {5, 6, 7}, {1, 2, 3, 4, 5, 6}, {20, 21}};
  for (auto& r : results) {
    for (int count : {int(r.size()) + 1, 7, 10}) {
      for (double near : {0.0, 0.5, 1.0}) {
        std::vector<int> c = ChooseCandidates(r, {count, near}, 42);
        EXPECT_EQ(int(c.size()), std::max(count, int(r.size())));
        EXPECT_TRUE(LevelProblems({"x", r, c}).empty());
        std::set<int> inks;
        for (int i : c) inks.insert(CanonicalIndex(i));
        EXPECT_EQ(inks.size(), c.size()) << "two candidates of the same ink";
      }
    }
  }
}

TEST(ChooseCandidates, NearDecoysAreTheClosestInks) {
  // Red's nearest ink is dark red, light blue's is blue: with only near decoys both appear.
  EXPECT_EQ(ChooseCandidates({5}, {2, 1.0}, 7), (std::vector<int>{5, 6}));
  EXPECT_EQ(ChooseCandidates({3}, {2, 1.0}, 7), (std::vector<int>{3, 4}));
  EXPECT_EQ(ChooseCandidates({5, 3}, {4, 1.0}, 7), (std::vector<int>{3, 4, 5, 6}));
}

TEST(ChooseCandidates, NeverOffersAnInkTheEmojiShows) {
  // Red's nearest inks, dark red and light orange, show in the emoji (merged into red): a player
  // who picks them is right, so the near decoys are the next ones.
  for (double near : {0.0, 1.0}) {
    std::vector<int> c = ChooseCandidates({5}, {10, near}, 7, {6, 14, 1});
    EXPECT_EQ(c.size(), 10u);
    for (int shown : {6, 14, 1}) EXPECT_EQ(std::count(c.begin(), c.end(), shown), 0) << shown;
  }
}

TEST(ChooseCandidates, IsDeterministicPerSeed) {
  EXPECT_EQ(ChooseCandidates({5}, {8, 0.0}, 1), ChooseCandidates({5}, {8, 0.0}, 1));
  EXPECT_NE(ChooseCandidates({5}, {8, 0.0}, FrameSeed("apple")),
            ChooseCandidates({5}, {8, 0.0}, FrameSeed("pear")));
}

TEST(StoryDifficulty, GrowsFromOneDecoyToAFullPalette) {
  EXPECT_EQ(StoryDifficulty(0, 500, 1).candidates, 2);
  EXPECT_EQ(StoryDifficulty(0, 500, 1).nearShare, 0.0);
  EXPECT_EQ(StoryDifficulty(499, 500, 6).candidates, 10);
  EXPECT_GT(StoryDifficulty(499, 500, 6).nearShare, 0.5);
  for (int p = 1; p < 500; ++p)
    EXPECT_GE(StoryDifficulty(p, 500, 3).candidates, StoryDifficulty(p - 1, 500, 3).candidates);
}

TEST(Palette, HasThirtyFiveIndicesAndDecoysFarFromEveryOtherInk) {
  ASSERT_EQ(Palette().size(), 35u);
  for (int decoy = 30; decoy <= 35; ++decoy)
    for (int other = 1; other <= 35; ++other)
      if (other != decoy) {
        EXPECT_GT(LabDistance(IndexColor(decoy), IndexColor(other)), 30)
            << decoy << " vs " << other;
      }
  EXPECT_EQ(NearestIndex({0xa5, 0x79, 0x39}),
            20);  // the skin tone twin resolves to the palette brown
  EXPECT_EQ(NearestIndex({0xeb, 0x5b, 0x46}), 5);  // an off-palette red
}

}  // namespace
}  // namespace tintwise::content
