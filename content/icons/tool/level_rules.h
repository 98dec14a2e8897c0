// What makes a level playable on the game screen, and how the level maker picks decoys. Shared by
// the level maker (which refuses to write a broken level) and the content check.
#pragma once

#include <cstdint>
#include <string>
#include <vector>

#include "lists.h"
#include "palette.h"

namespace tintwise::content {

constexpr int PALETTE_SLOTS = 10;  // two rows of five
constexpr int COLOR_CASES = 6;     // guessed-color cases under the picture
constexpr int ICON_LAYERS = 6;     // color layers the screen can stack

struct LevelRecord {
  std::string frame;
  std::vector<int> resultColors;
  std::vector<int> availableColors;
};

// The card behind the icon (the art's guessed-color case, lavender): a result color this close to
// it, or white, changes nothing a player can see when pressed.
inline constexpr Rgb CARD_BACKGROUND{0xee, 0xe8, 0xff};
constexpr double CARD_DISTANCE = 10.0;  // CIELAB (CIE76)
bool ShowsOnCard(int index);

// Every broken rule as one message, empty when the level is playable: the screen's limits, and
// at least one result color that shows against the card.
std::vector<std::string> LevelProblems(const LevelRecord& level);

// Decoys against the drawing alone: a decoy this far (CIELAB, CIE76) from every result color is
// a fair choice; a nearer one is a near shade, allowed late in the story only, one per icon, never
// nearer than NEAR_SHADE, and only beside a result color the emoji shows in that very ink.
constexpr double FAR_DECOY = 25.0;
constexpr double NEAR_SHADE = 12.0;
constexpr int GENTLE_STORY_ICONS = 150;  // story icons with far decoys only
constexpr int MAX_NEAR_SHADES = 1;

enum class DecoyRule { FarOnly, OneNearShade };
DecoyRule StoryDecoyRule(int position);  // challenges: always FarOnly

// The decoys of `level` against `rule`. `exactColors`: the result colors whose emoji ink is that
// very shade everywhere the color lies, the only ones a near shade may stand beside.
std::vector<std::string> DecoyProblems(const LevelRecord& level, DecoyRule rule,
                                       const std::vector<int>& exactColors);

struct Difficulty {
  int candidates;    // result colors + decoys, at most PALETTE_SLOTS
  double nearShare;  // chance that the icon offers one near shade (OneNearShade only)
};

// Story position 0..count-1 from easy to hard: two or three candidates for the first ten icons,
// five to six by icon 40, then steadily to the full palette; near shades after the gentle part.
Difficulty StoryDifficulty(int position, int count, int resultCount);
Difficulty ChallengeDifficulty(int resultCount);

// Result colors plus decoys (sorted), keeping to `rule`. Deterministic for a given seed; never
// two candidates of the same ink (the twin skin tones 28 and 29 are never offered), and never an
// ink of `shown`: the inks the emoji visibly has, merged into others or not, which a player would
// rightly pick. Fewer candidates than asked when not enough inks are far enough.
std::vector<int> ChooseCandidates(const std::vector<int>& results, Difficulty difficulty,
                                  uint64_t seed, const std::vector<int>& shown = {},
                                  DecoyRule rule = DecoyRule::FarOnly,
                                  const std::vector<int>& exactColors = {});
uint64_t FrameSeed(const std::string& frame);

// The story's ramp, in groups of RAMP_GROUP icons: a Markdown table (for the content README,
// which the content check compares with it), and the ramp's rules: the first ten icons gentle,
// icons 36 to 45 typically five or six candidates and two colors, the group means never falling.
constexpr int RAMP_GROUP = 25;
std::string RampTable(const std::vector<LevelRecord>& story);
std::vector<std::string> RampProblems(const std::vector<LevelRecord>& story);
// A level file's count against the saved progress that counts on it (LevelFileSpec::savedIcons),
// and the challenges' least count.
constexpr int CHALLENGE_MINIMUM = 25;
std::vector<std::string> CountProblems(const LevelFileSpec& spec, int count);

// Decoys within FAR_DECOY of a result color.
int NearShades(const LevelRecord& level);

}  // namespace tintwise::content
