// What makes a level playable on the game screen, and how the level maker picks decoys. Shared by
// the level maker (which refuses to write a broken level) and the content check.
#pragma once

#include <cstdint>
#include <string>
#include <vector>

namespace tintwise::content {

constexpr int PALETTE_SLOTS = 10;  // two rows of five
constexpr int COLOR_CASES = 6;     // guessed-color cases under the picture
constexpr int ICON_LAYERS = 6;     // color layers the screen can stack

struct LevelRecord {
  std::string frame;
  std::vector<int> resultColors;
  std::vector<int> availableColors;
};

// Every broken rule as one message, empty when the level is playable.
std::vector<std::string> LevelProblems(const LevelRecord& level);

struct Difficulty {
  int candidates;    // result colors + decoys, at most PALETTE_SLOTS
  double nearShare;  // share of the decoys that are the inks nearest to the result colors
};

// Story position 0..count-1 from easy to hard: one decoy and no near ones at first, a full
// palette whose decoys are mostly near inks at the end.
Difficulty StoryDifficulty(int position, int count, int resultCount);
Difficulty ChallengeDifficulty(int resultCount);

// Result colors plus decoys (sorted). Deterministic for a given seed; never two candidates of the
// same ink (the twin skin tones 28 and 29 are never offered), and never an ink of `shown`: the
// inks the emoji visibly has, merged into others or not, which a player would rightly pick.
std::vector<int> ChooseCandidates(const std::vector<int>& results, Difficulty difficulty,
                                  uint64_t seed, const std::vector<int>& shown = {});
uint64_t FrameSeed(const std::string& frame);

}  // namespace tintwise::content
