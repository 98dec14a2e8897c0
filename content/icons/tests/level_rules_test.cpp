// The rules a level must keep to be playable, and the decoys the level maker picks.
#include <gtest/gtest.h>

#include <algorithm>
#include <functional>
#include <set>

#include "level_rules.h"
#include "palette.h"

namespace tintwise::content {
namespace {

// Checks the rules for single levels, for their decoys and for the story as a whole, along with
// the functions that choose candidates and set the difficulty. The rule checkers return a list of
// messages, empty when all is well, so most tests feed them tables of small cases that break one
// rule each and look for part of the one message. The generator tests close the loop by running
// ChooseCandidates and passing its output to those same checkers. Palette distances underlie the
// decoy cases, and the last test pins the ones they rely on.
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
    // Exactly one message proves that a broken rule does not set off others. ASSERT is needed
    // because problems[0] is read next.
    ASSERT_EQ(problems.size(), 1u) << c.what;
    EXPECT_NE(problems[0].find(c.expected), std::string::npos) << c.what << ": " << problems[0];
    // Searching backward from position 0 can match only at the start, so this tests that the
    // message begins with the frame name, as in "apple: ".
    EXPECT_EQ(problems[0].rfind(c.level.frame + ": ", 0), 0u) << c.what;
  }
}

TEST(LevelProblems, APlayableLevelHasNone) {
  EXPECT_TRUE(LevelProblems({"red_apple", {5, 6, 7}, {2, 5, 6, 7, 9, 30}}).empty());
  // Six result colors and ten candidates are the largest counts accepted; the cases above show
  // seven and eleven refused.
  EXPECT_TRUE(LevelProblems({"six", {1, 2, 3, 4, 5, 6}, {1, 2, 3, 4, 5, 6, 7, 8, 9, 10}}).empty());
}

TEST(LevelProblems, AWinMustShowAgainstTheCard) {
  // White is the picture's own fill: a white-only icon looks the same solved and unsolved.
  EXPECT_FALSE(ShowsOnCard(2));
  EXPECT_TRUE(ShowsOnCard(11));  // light grey, 16 from the card's lavender
  // White is close to the card as well, so it would not stand out there either.
  EXPECT_LT(LabDistance(IndexColor(2), CARD_BACKGROUND), 20);
  std::vector<std::string> problems = LevelProblems({"sake", {2}, {2, 30}});
  ASSERT_EQ(problems.size(), 1u);
  EXPECT_NE(problems[0].find("shows against the card"), std::string::npos) << problems[0];
  // One result color that shows is enough, so white may stay beside the grey.
  EXPECT_TRUE(LevelProblems({"rice", {2, 11}, {2, 11, 30}}).empty()) << "the grey shows";
}

struct DecoyCase {
  const char* what;
  LevelRecord level;
  DecoyRule rule;
  // Result colors the emoji shows in that very ink. Only beside one of these can a near shade be
  // told apart.
  std::vector<int> exact;
  const char* expected;  // part of the one message; empty: no problem
};

TEST(DecoyProblems, EachRuleRefusesWhatItMust) {
  using enum DecoyRule;
  // Distances decide the cases: under 25 is near, and under 12 is too close even where one near
  // shade is allowed. Dark red, 13.6 from red, is therefore refused by FarOnly but accepted once
  // by OneNearShade. For toast, ink 27 is near both results, and ink 26 is not shown exactly,
  // which is enough to refuse it.
  const DecoyCase cases[] = {
      {"far decoys only", {"apple", {5}, {5, 3, 30}}, FarOnly, {5}, ""},
      {"dark red beside red", {"apple", {5}, {5, 6, 30}}, FarOnly, {5}, "a near shade where"},
      {"orange just inside 25 of red",
       {"apple", {5}, {5, 15, 30}},
       FarOnly,
       {5},
       "15 (orange) is 24.5"},
      {"skin tones side by side", {"face", {25}, {25, 26}}, FarOnly, {25}, "a near shade"},
      {"a knowable near shade late", {"apple", {5}, {5, 6, 30}}, OneNearShade, {5}, ""},
      {"red not shown plainly", {"apple", {5}, {5, 6, 30}}, OneNearShade, {}, "cannot be known"},
      {"near two results, one not plain",
       {"toast", {20, 26}, {20, 26, 27, 30}},
       OneNearShade,
       {20},
       "cannot be known"},
      {"two near shades",
       {"ping_pong", {5, 20}, {5, 6, 20, 27, 30}},
       OneNearShade,
       {5, 20},
       "2 near shades"},
      {"the twin of a result", {"bear", {21}, {21, 29, 30}}, OneNearShade, {21}, "nearer than 12"},
  };
  for (const auto& c : cases) {
    std::vector<std::string> problems = DecoyProblems(c.level, c.rule, c.exact);
    if (!*c.expected) {
      // The text after << is evaluated only on failure, when the list has an entry, so front() is
      // never called on an empty list.
      EXPECT_TRUE(problems.empty()) << c.what << ": " << problems.front();
      continue;
    }
    ASSERT_EQ(problems.size(), 1u) << c.what;
    EXPECT_NE(problems[0].find(c.expected), std::string::npos) << c.what << ": " << problems[0];
    EXPECT_EQ(problems[0].rfind(c.level.frame + ": ", 0), 0u) << c.what;
  }
  // Positions count from 0, so the last gentle icon is at GENTLE_STORY_ICONS - 1 and the first
  // that may carry a near shade is at the constant itself.
  EXPECT_EQ(StoryDecoyRule(GENTLE_STORY_ICONS - 1), DecoyRule::FarOnly);
  EXPECT_EQ(StoryDecoyRule(GENTLE_STORY_ICONS), DecoyRule::OneNearShade);
}

TEST(ChooseCandidates, KeepsTheResultsAndEveryDecoyRule) {
  const std::vector<std::vector<int>> results = {
      {5}, {5, 6, 7}, {1, 2, 3, 4, 5, 6}, {20, 21}, {25, 13}};
  for (auto& r : results) {
    // The smallest count leaves room for a single decoy. For six results it equals the 7 that
    // follows.
    for (int count : {int(r.size()) + 1, 7, 10}) {
      for (auto rule : {DecoyRule::FarOnly, DecoyRule::OneNearShade}) {
        for (double near : {0.0, 1.0}) {
          // Passing r as the last argument too declares all results exactly shown, so OneNearShade
          // is free to use a near shade beside them.
          std::vector<int> c = ChooseCandidates(r, {count, near}, 42, {}, rule, r);
          EXPECT_LE(int(c.size()), std::max(count, int(r.size())));
          EXPECT_GT(c.size(), r.size()) << "at least one decoy";
          // The full count is demanded only for one or two results. Each further result rules out
          // the inks near it, so longer lists may come back shorter than asked.
          if (r.size() <= 2) {
            EXPECT_EQ(int(c.size()), count) << "enough far inks";
          }
          LevelRecord level{"x", r, c};
          EXPECT_TRUE(LevelProblems(level).empty());
          EXPECT_TRUE(DecoyProblems(level, rule, r).empty()) << DecoyProblems(level, rule, r)[0];
          // Different indices can stand for the same ink. Mapping each to its canonical index
          // makes such twins collapse in the set, so its size drops below the number of
          // candidates.
          std::set<int> inks;
          for (int i : c) inks.insert(CanonicalIndex(i));
          EXPECT_EQ(inks.size(), c.size()) << "two candidates of the same ink";
        }
      }
    }
  }
}

TEST(ChooseCandidates, OffersOneNearShadeOnlyBesideAPlainColor) {
  // Red's near shades are dark red (13.6) and orange (24.5).
  auto nearShades = [](const std::vector<int>& c) {
    // Counts both near shades together, so offering dark red and orange at once would give 2 and
    // fail.
    return std::count(c.begin(), c.end(), 6) + std::count(c.begin(), c.end(), 15);
  };
  // Twenty seeds keep a lucky draw from hiding a broken rule. Of the four calls only the first
  // meets all conditions: a rule that allows a near shade, a share of 1.0 and red shown exactly.
  // Each other call takes away one of them.
  for (uint64_t seed = 1; seed <= 20; ++seed) {
    EXPECT_EQ(nearShades(ChooseCandidates({5}, {6, 1.0}, seed, {}, DecoyRule::OneNearShade, {5})),
              1);
    EXPECT_EQ(nearShades(ChooseCandidates({5}, {6, 1.0}, seed, {}, DecoyRule::OneNearShade, {})),
              0);
    EXPECT_EQ(nearShades(ChooseCandidates({5}, {6, 1.0}, seed, {}, DecoyRule::FarOnly, {5})), 0);
    EXPECT_EQ(nearShades(ChooseCandidates({5}, {6, 0.0}, seed, {}, DecoyRule::OneNearShade, {5})),
              0);
  }
}

TEST(ChooseCandidates, NeverOffersAnInkTheEmojiShows) {
  // Blue and light orange show in the emoji (merged into red): a player who picks them is right.
  for (double near : {0.0, 1.0}) {
    // The fourth argument lists the inks the emoji shows. Ten candidates must still be found
    // without them, so leaving inks out may not shorten the list here.
    std::vector<int> c =
        ChooseCandidates({5}, {10, near}, 7, {4, 14, 1, 6}, DecoyRule::OneNearShade, {5});
    EXPECT_EQ(c.size(), 10u);
    for (int shown : {4, 14, 1, 6}) EXPECT_EQ(std::count(c.begin(), c.end(), shown), 0) << shown;
  }
}

TEST(ChooseCandidates, IsDeterministicPerSeed) {
  // Vectors compare element by element, so the order of the candidates must repeat as well.
  EXPECT_EQ(ChooseCandidates({5}, {8, 0.0}, 1), ChooseCandidates({5}, {8, 0.0}, 1));
  EXPECT_NE(ChooseCandidates({5}, {8, 0.0}, FrameSeed("apple")),
            ChooseCandidates({5}, {8, 0.0}, FrameSeed("pear")));
}

TEST(StoryDifficulty, StartsGentleClimbsFastThenEvenlyToAFullPalette) {
  for (int p = 0; p < 10; ++p) {
    EXPECT_GE(StoryDifficulty(p, 500, 1).candidates, 2) << p;
    EXPECT_LE(StoryDifficulty(p, 500, 1).candidates, 3) << p;
  }
  // Position 39 is icon 40, where the ramp check below also expects five or six candidates.
  EXPECT_GE(StoryDifficulty(39, 500, 2).candidates, 5);
  EXPECT_LE(StoryDifficulty(39, 500, 2).candidates, 6);
  EXPECT_EQ(StoryDifficulty(499, 500, 6).candidates, 10);
  EXPECT_EQ(StoryDifficulty(GENTLE_STORY_ICONS - 1, 500, 3).nearShare, 0.0);
  EXPECT_GT(StoryDifficulty(499, 500, 6).nearShare, 0.5);
  // The third argument is held at 3, so only the position varies. Equal neighbors are fine; a step
  // down is not.
  for (int p = 1; p < 500; ++p)
    EXPECT_GE(StoryDifficulty(p, 500, 3).candidates, StoryDifficulty(p - 1, 500, 3).candidates);
}

// A story of `count` icons with `colors` result colors and `candidates` candidates each, all of
// inks far apart.
std::vector<LevelRecord> FlatStory(int count, int colors, int candidates) {
  // Ten inks set the limit: candidates may not exceed 10, and colors may not exceed candidates.
  const int inks[] = {1, 2, 30, 31, 32, 33, 34, 35, 5, 9};
  std::vector<LevelRecord> story;
  for (int i = 0; i < count; ++i) {
    LevelRecord level{"icon" + std::to_string(i), {}, {}};
    for (int c = 0; c < candidates; ++c) {
      // Result colors are the first candidates, so each result is always offered.
      if (c < colors) level.resultColors.push_back(inks[c]);
      level.availableColors.push_back(inks[c]);
    }
    story.push_back(level);
  }
  return story;
}

TEST(RampProblems, EachRuleRefusesWhatItMust) {
  // A fair ramp: gentle start, two colors and five candidates from icon 11 on.
  std::vector<LevelRecord> good = FlatStory(10, 1, 2);
  // With the ten gentle icons this makes 100. The first group of 25 averages (10 * 2 + 15 * 5) /
  // 25 = 3.8 candidates and the later groups 5.0, so no group falls back.
  for (auto& level : FlatStory(90, 2, 5)) good.push_back(level);
  EXPECT_TRUE(RampProblems(good).empty()) << RampProblems(good)[0];

  struct Case {
    const char* what;
    std::function<void(std::vector<LevelRecord>&)> change;
    const char* expected;
  };
  const Case cases[] = {
      {"a crowded first icon", [](auto& s) { s[0] = FlatStory(1, 1, 4)[0]; }, "icon 1 has 4"},
      {"one color around icon 40",
       [](auto& s) {
         // Positions 35 to 44 are icons 36 to 45. They keep five candidates, so only the mean
         // number of colors is wrong.
         for (int i = 35; i < 45; ++i) s[size_t(i)] = FlatStory(1, 1, 5)[0];
       },
       "1.0 colors, not two"},
      {"a slow start",
       [](auto& s) {
         // The groups then average 2.6, 3.0, 5.0 and 5.0 candidates. They still never fall, so the
         // slow start is the only message.
         for (int i = 10; i < 50; ++i) s[size_t(i)] = FlatStory(1, 2, 3)[0];
       },
       "3.0 candidates, not five or six"},
      {"a group falling back",
       [](auto& s) {
         // Changes exactly the last group of 25, leaving the icons around 40 as they were.
         for (int i = 75; i < 100; ++i) s[size_t(i)] = FlatStory(1, 2, 4)[0];
       },
       "icons 76 to 100 average 4.0 candidates, down from 5.0"},
  };
  for (const auto& c : cases) {
    // Each case changes its own copy, so one broken rule does not carry over to the next case.
    std::vector<LevelRecord> story = good;
    c.change(story);
    std::vector<std::string> problems = RampProblems(story);
    ASSERT_EQ(problems.size(), 1u) << c.what;
    EXPECT_NE(problems[0].find(c.expected), std::string::npos) << c.what << ": " << problems[0];
  }
}

TEST(CountProblems, SavedProgressKeepsItsPlace) {
  // The flag separates the two specs: with true the list may grow past its count, with false it
  // must match it exactly, as 510 and 27 show.
  const LevelFileSpec story{"story.txt", "story.json", true, 500};
  const LevelFileSpec candy{"candy.txt", "candy.json", false, 26};
  EXPECT_TRUE(CountProblems(story, 500).empty());
  EXPECT_TRUE(CountProblems(story, 510).empty()) << "a longer story keeps every icon number";
  EXPECT_TRUE(CountProblems(candy, 26).empty());
  const std::pair<int, const char*> shorter{499, "fewer than the 500 a saved icon number"};
  ASSERT_EQ(CountProblems(story, shorter.first).size(), 1u);
  EXPECT_NE(CountProblems(story, shorter.first)[0].find(shorter.second), std::string::npos);
  for (int n : {25, 27}) {
    ASSERT_EQ(CountProblems(candy, n).size(), 1u) << n;
    EXPECT_NE(CountProblems(candy, n)[0].find("saved play orders cover 26"), std::string::npos);
  }
  // The count matches its own spec, so only the minimum of 25 can be the reason.
  EXPECT_EQ(CountProblems({"tiny.txt", "tiny.json", false, 20}, 20).size(), 1u) << "under 25";
}

TEST(RampTable, OneRowPerTwentyFiveIcons) {
  // Thirty icons leave a second group of five, which tests that means are divided by the group's
  // real size.
  std::vector<LevelRecord> story = FlatStory(25, 1, 2);
  for (auto& level : FlatStory(5, 3, 6)) story.push_back(level);
  // At 26 this ink is just outside the near limit of 25, so the first row must count no near
  // shade. Its third candidate raises the mean to 51 / 25 = 2.04, printed as 2.0.
  story[3].availableColors = {1, 3, 30};  // 3: light blue, 26 from black; 30: far
  // Replaces icon 27, so the second row averages (4 * 6 + 3) / 5 = 5.4 candidates and (4 * 3 + 1)
  // / 5 = 2.6 colors.
  story[26] = {"red", {5}, {5, 6, 30}};   // one near shade
  EXPECT_EQ(RampTable(story),
            "| icons | candidates (mean) | colors (mean) | candidates (fewest–most) | icons with "
            "a near shade |\n|---|---|---|---|---|\n"
            "| 1–25 | 2.0 | 1.0 | 2–3 | 0 |\n"
            "| 26–30 | 5.4 | 2.6 | 3–6 | 1 |\n");
}

TEST(Palette, HasThirtyFiveIndicesAndDecoysFarFromEveryOtherInk) {
  ASSERT_EQ(Palette().size(), 35u);
  for (int decoy = 30; decoy <= 35; ++decoy)
    for (int other = 1; other <= 35; ++other)
      if (other != decoy) {
        // More than 30 is beyond the near limit of 25, so inks 30 to 35 can serve as decoys beside
        // any result color, and beside each other.
        EXPECT_GT(LabDistance(IndexColor(decoy), IndexColor(other)), 30)
            << decoy << " vs " << other;
      }
  EXPECT_EQ(NearestIndex({0xa5, 0x79, 0x39}),
            20);  // the skin tone twin resolves to the palette brown
  // Each channel is one step away from red's #ea5a47, so an exact lookup would miss it.
  EXPECT_EQ(NearestIndex({0xeb, 0x5b, 0x46}), 5);  // an off-palette red
}

}  // namespace
}  // namespace tintwise::content
