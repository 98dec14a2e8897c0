/*
 * Checks levels, the story's ramp and file counts against the game's rules, and picks the decoys
 * that fill a level's palette. The decoy rules rest on NearestResult, the CIELAB distance from an
 * ink to the closest result color. StoryDifficulty or ChallengeDifficulty says how many candidates
 * to offer, and ChooseCandidates draws them, repeatably for the same seed and inputs. The
 * functions ending in Problems return messages instead of throwing, so one call can report several
 * faults. LevelProblems reports indices out of range, which DecoyProblems and NearShades then pass
 * over among the candidates.
 */
#include "level_rules.h"

#include <algorithm>
#include <cmath>
#include <cstdio>
#include <set>
#include <tuple>

#include "lists.h"
#include "palette.h"

namespace tintwise::content {
namespace {

// One step of SplitMix64. It moves `state` on, so each call gives the next number of the sequence,
// and a call added or removed anywhere shifts all later draws. Plain 64-bit arithmetic gives the
// same numbers on every platform.
uint64_t SplitMix(uint64_t& state) {
  uint64_t z = (state += 0x9e3779b97f4a7c15ull);
  z = (z ^ (z >> 30)) * 0xbf58476d1ce4e5b9ull;
  z = (z ^ (z >> 27)) * 0x94d049bb133111ebull;
  return z ^ (z >> 31);
}

std::string Join(const std::vector<int>& v) {
  std::string s;
  for (int x : v) {
    if (!s.empty()) s += ",";
    s += std::to_string(x);
  }
  return "[" + s + "]";
}

// Needs an index of at least 1 and within the palette: indices count from 1, the palette's entries
// from 0.
std::string InkName(int index) {
  return std::to_string(index) + " (" + Palette()[size_t(index - 1)].name + ")";
}

std::string Distance(double d) {
  char text[16];
  std::snprintf(text, sizeof text, "%.1f", d);
  return text;
}

bool Contains(const std::vector<int>& v, int x) {
  return std::find(v.begin(), v.end(), x) != v.end();
}

// The result color nearest to `ink`, and how near.
std::pair<int, double> NearestResult(int ink, const std::vector<int>& results) {
  // With no results this start value comes back: index 0, which is no ink, at a distance larger
  // than any limit here. On a tie the earlier result stays, as only a smaller distance replaces
  // it.
  std::pair<int, double> best{0, 1e9};
  for (int r : results)
    if (double d = LabDistance(IndexColor(ink), IndexColor(r)); d < best.second) best = {r, d};
  return best;
}

// A near shade may only stand beside result colors the player can know exactly.
bool NearShadeAllowed(int ink, const std::vector<int>& results,
                      const std::vector<int>& exactColors) {
  // The nearest result sets the range: from NEAR_SHADE up to, but not including, FAR_DECOY. The
  // loop then asks exactness of every result within FAR_DECOY, not just the nearest. With results
  // at 14 and 20 both must be exact; with 14 and 30 only the first.
  double d = NearestResult(ink, results).second;
  if (d < NEAR_SHADE || d >= FAR_DECOY) return false;
  for (int r : results)
    if (LabDistance(IndexColor(ink), IndexColor(r)) < FAR_DECOY && !Contains(exactColors, r))
      return false;
  return true;
}

}  // namespace

std::vector<std::string> LevelProblems(const LevelRecord& level) {
  std::vector<std::string> problems;
  auto say = [&](const std::string& what) { problems.push_back(level.frame + ": " + what); };
  if (!IsValidFrame(level.frame))
    say("the frame name is not lowercase words of a-z, 0-9 joined by '_'");
  if (level.resultColors.empty()) say("no result colors");
  if (int(level.resultColors.size()) > std::min(COLOR_CASES, ICON_LAYERS))
    say(std::to_string(level.resultColors.size()) + " result colors; the screen has " +
        std::to_string(COLOR_CASES) + " cases and " + std::to_string(ICON_LAYERS) + " layers");
  if (int(level.availableColors.size()) > PALETTE_SLOTS)
    say(std::to_string(level.availableColors.size()) + " candidates; the palette has " +
        std::to_string(PALETTE_SLOTS) + " slots");
  for (auto* list : {&level.resultColors, &level.availableColors}) {
    const char* name = list == &level.resultColors ? "ResultColors" : "AvailableColors";
    std::set<int> seen;
    for (int c : *list) {
      if (c < 1 || c > PALETTE_SIZE)
        say(std::string(name) + " " + Join(*list) + " has " + std::to_string(c) +
            ", outside 1..35");
      // insert reports false for a value already in the set, so the second and each later copy
      // gives a message.
      if (!seen.insert(c).second)
        say(std::string(name) + " " + Join(*list) + " has " + std::to_string(c) + " twice");
    }
  }
  for (int c : level.resultColors)
    if (std::find(level.availableColors.begin(), level.availableColors.end(), c) ==
        level.availableColors.end())
      say("result color " + std::to_string(c) + " is not among the candidates " +
          Join(level.availableColors));
  // ShowsOnCard looks its color up by index, so the card check below runs only when all result
  // colors are in range; the loop above has reported the others.
  bool inRange = std::all_of(level.resultColors.begin(), level.resultColors.end(),
                             [](int c) { return c >= 1 && c <= PALETTE_SIZE; });
  // One visible result color is enough. The test for an empty list is needed because none_of is
  // true for it, which would add a second message to "no result colors".
  if (!level.resultColors.empty() && inRange &&
      std::none_of(level.resultColors.begin(), level.resultColors.end(), ShowsOnCard))
    say("no result color of " + Join(level.resultColors) +
        " shows against the card: solving it changes nothing on screen");
  return problems;
}

// White is the picture's own fill: a white layer changes nothing wherever it lies.
bool ShowsOnCard(int index) {
  // White is ruled out by value, whatever its distance from the card. A color at exactly
  // CARD_DISTANCE counts as not showing.
  const Rgb ink = IndexColor(index);
  return ink != Rgb{255, 255, 255} && LabDistance(ink, CARD_BACKGROUND) > CARD_DISTANCE;
}

// Positions count from 0, so 0 to 149 take far decoys only and 150 is the first that may have a
// near shade.
DecoyRule StoryDecoyRule(int position) {
  return position < GENTLE_STORY_ICONS ? DecoyRule::FarOnly : DecoyRule::OneNearShade;
}

std::vector<std::string> DecoyProblems(const LevelRecord& level, DecoyRule rule,
                                       const std::vector<int>& exactColors) {
  std::vector<std::string> problems;
  auto say = [&](const std::string& what) { problems.push_back(level.frame + ": " + what); };
  // Without result colors there is nothing to measure a decoy against; LevelProblems reports that
  // case.
  if (level.resultColors.empty()) return problems;
  int near = 0;
  for (int c : level.availableColors) {
    if (c < 1 || c > PALETTE_SIZE || Contains(level.resultColors, c)) continue;
    auto [result, d] = NearestResult(c, level.resultColors);
    if (d >= FAR_DECOY) continue;
    std::string shade =
        "decoy " + InkName(c) + " is " + Distance(d) + " from result color " + InkName(result);
    // The tests run from strictest to mildest, so a decoy gets one message at most. Nearer than
    // NEAR_SHADE is wrong under both rules, which is why it comes before the rule is looked at.
    if (d < NEAR_SHADE)
      say(shade + ", nearer than " + Distance(NEAR_SHADE) + ": no drawing tells them apart");
    else if (rule == DecoyRule::FarOnly)
      say(shade + ": a near shade where every decoy must be " + Distance(FAR_DECOY) + " away");
    else if (!NearShadeAllowed(c, level.resultColors, exactColors))
      say(shade + ", whose ink the emoji does not show plainly: a near shade cannot be known");
    // Counts a near shade even when it was just reported for an inexact result. Those below
    // NEAR_SHADE stay out, as they already have a message of their own.
    if (d >= NEAR_SHADE) ++near;
  }
  if (rule == DecoyRule::OneNearShade && near > MAX_NEAR_SHADES)
    say(std::to_string(near) + " near shades among the decoys " + Join(level.availableColors) +
        "; at most " + std::to_string(MAX_NEAR_SHADES));
  return problems;
}

// Candidates wanted at a story position (from 0), before the icon's own colors are counted: two,
// then three over the first ten icons, 5.5 at icon 40, then steadily to the full palette.
double StoryCandidates(int position, int count) {
  // Both are positions from 0, so RAMP_END is icon 40. The line between them runs from 3.0 at
  // position 10 to 5.5 at position 39.
  constexpr int GENTLE = 10, RAMP_END = 39;
  if (position < GENTLE) return position < GENTLE / 2 ? 2.0 : 3.0;
  // A story of 40 icons or fewer stays on this line, which also keeps the divisor below from being
  // zero.
  if (position <= RAMP_END || count - 1 <= RAMP_END)
    return 3.0 + 2.5 * double(position - GENTLE) / double(RAMP_END - GENTLE);
  // `t` runs from 0 at icon 40 to 1 at the last icon. The power below 1 makes the rise steeper at
  // first: of 500 icons, position 269 has t = 0.5 and wants 5.5 + 0.574 * 4.5, about 8.1.
  double t = double(position - RAMP_END) / double(count - 1 - RAMP_END);
  return 5.5 + std::pow(t, 0.8) * (PALETTE_SLOTS - 5.5);
}

// The wanted count gives way to the icon's own colors: at least one decoy is kept, so position 0
// wants two candidates but an icon with two result colors gets three.
Difficulty StoryDifficulty(int position, int count, int resultCount) {
  int fewest = resultCount + 1;
  int candidates = int(std::lround(StoryCandidates(position, count)));
  double nearShare = 0;
  if (StoryDecoyRule(position) == DecoyRule::OneNearShade) {
    // The chance climbs from 0.25 at position 150 to 0.75 at the last icon. A story too short for
    // that slope uses 1.0, which avoids a division by zero.
    double t = count - 1 > GENTLE_STORY_ICONS
                   ? double(position - GENTLE_STORY_ICONS) / double(count - 1 - GENTLE_STORY_ICONS)
                   : 1.0;
    nearShare = 0.25 + 0.5 * std::clamp(t, 0.0, 1.0);
  }
  // std::clamp needs its low bound not above its high one. Ten result colors would make `fewest`
  // 11, hence the max with PALETTE_SLOTS.
  return {std::clamp(candidates, fewest, std::max(fewest, PALETTE_SLOTS)), nearShare};
}

// Four decoys where the slots allow: two result colors give 6 candidates, six give 10. The zero
// share keeps ChooseCandidates from drawing for a near shade.
Difficulty ChallengeDifficulty(int resultCount) {
  return {std::clamp(resultCount + 4, resultCount + 1, std::max(resultCount + 1, PALETTE_SLOTS)),
          0.0};
}

std::vector<int> ChooseCandidates(const std::vector<int>& results, Difficulty difficulty,
                                  uint64_t seed, const std::vector<int>& shown, DecoyRule rule,
                                  const std::vector<int>& exactColors) {
  std::vector<int> far, near;
  for (int i = 1; i <= PALETTE_SIZE; ++i) {
    // Indices that share an ink are offered only under their canonical one, so a decoy cannot look
    // the same as another.
    if (CanonicalIndex(i) != i || Contains(results, i) || Contains(shown, i)) continue;
    // An ink too close to a result, or near one that is not exact, goes into neither pool and
    // cannot be drawn.
    if (results.empty() || NearestResult(i, results).second >= FAR_DECOY)
      far.push_back(i);
    else if (rule == DecoyRule::OneNearShade && NearShadeAllowed(i, results, exactColors))
      near.push_back(i);
  }
  uint64_t state = seed;
  auto draw = [&](std::vector<int>& from) {
    // The pool must not be empty, or the remainder divides by zero; both uses below check first.
    // Erasing the pick prevents a repeat and keeps the rest in order, so later picks stay
    // repeatable.
    size_t pick = size_t(SplitMix(state) % from.size());
    int ink = from[pick];
    from.erase(from.begin() + long(pick));
    return ink;
  };
  int decoys = std::max(0, difficulty.candidates - int(results.size()));
  std::vector<int> chosen = results;
  // Where a near shade may come, its draw is made whether or not the near pool has one, so the
  // far decoys do not change with it; elsewhere no draw, so the gentle icons (and the practice
  // icon) keep the decoys they have always had.
  bool offerNear =
      difficulty.nearShare > 0 && double(SplitMix(state) % 1000) < difficulty.nearShare * 1000.0;
  // With a single decoy to place, no near shade is taken: a far one fills that place. A near shade
  // counts as one of the decoys, not as an extra.
  if (decoys > 1 && offerNear && !near.empty()) {
    chosen.push_back(draw(near));
    --decoys;
  }
  for (; decoys > 0 && !far.empty(); --decoys) chosen.push_back(draw(far));
  // Up to here the result colors stand first and the decoys after them; sorting by index removes
  // that telltale order.
  std::sort(chosen.begin(), chosen.end());
  return chosen;
}

// The seed comes from the name alone, so an icon keeps it when it moves in the story, while a new
// name leads to other draws.
uint64_t FrameSeed(const std::string& frame) {
  uint64_t h = 0xcbf29ce484222325ull;  // FNV-1a
  for (unsigned char c : frame) h = (h ^ c) * 0x100000001b3ull;
  return h;
}

// A story may grow beyond its saved count but not shrink below it; a challenge must match its
// count exactly. With 500 saved, 501 story icons pass; with 35 saved, 36 challenge icons are
// reported. A challenge far too short can get two messages.
std::vector<std::string> CountProblems(const LevelFileSpec& spec, int count) {
  std::vector<std::string> out;
  const std::string file = std::string(spec.levelFile) + ": " + std::to_string(count) + " icons";
  if (spec.story && count < spec.savedIcons)
    out.push_back(file + ", fewer than the " + std::to_string(spec.savedIcons) +
                  " a saved icon number may point at");
  if (!spec.story && count != spec.savedIcons)
    out.push_back(file + "; saved play orders cover " + std::to_string(spec.savedIcons) +
                  " and would all be drawn anew");
  if (!spec.story && count < CHALLENGE_MINIMUM)
    out.push_back(file + ", fewer than " + std::to_string(CHALLENGE_MINIMUM));
  return out;
}

// Takes unchecked levels: indices out of range and levels without results count as nothing. Unlike
// the count in DecoyProblems, it includes decoys nearer than NEAR_SHADE.
int NearShades(const LevelRecord& level) {
  int near = 0;
  for (int c : level.availableColors)
    if (c >= 1 && c <= PALETTE_SIZE && !Contains(level.resultColors, c) &&
        !level.resultColors.empty() && NearestResult(c, level.resultColors).second < FAR_DECOY)
      ++near;
  return near;
}

namespace {

struct RampGroup {
  int first = 0, last = 0;  // icon numbers, from 1
  // Sums while Ramp reads the group, means once it is done.
  double candidates = 0, colors = 0;
  int fewest = 0, most = 0, nearIcons = 0;
};

// Cuts the story into groups in play order; the last may be shorter, so 60 icons give 1 to 25, 26
// to 50 and 51 to 60. Each mean is divided by the group's real size, which is at least one.
std::vector<RampGroup> Ramp(const std::vector<LevelRecord>& story) {
  std::vector<RampGroup> groups;
  for (size_t start = 0; start < story.size(); start += RAMP_GROUP) {
    RampGroup g;
    g.first = int(start) + 1;
    g.last = int(std::min(story.size(), start + RAMP_GROUP));
    // One above the slot limit, so the first icon that keeps to the limit lowers it.
    g.fewest = PALETTE_SLOTS + 1;
    for (int i = g.first - 1; i < g.last; ++i) {
      int n = int(story[size_t(i)].availableColors.size());
      g.candidates += n;
      g.colors += double(story[size_t(i)].resultColors.size());
      g.fewest = std::min(g.fewest, n);
      g.most = std::max(g.most, n);
      // Adds one per icon that has a near shade, however many it has.
      g.nearIcons += NearShades(story[size_t(i)]) > 0;
    }
    g.candidates /= g.last - g.first + 1;
    g.colors /= g.last - g.first + 1;
    groups.push_back(g);
  }
  return groups;
}

// Takes a copy because it sorts. An even count gives the mean of the middle two, so results can
// end in .5.
double Median(std::vector<int> v) {
  if (v.empty()) return 0;
  std::sort(v.begin(), v.end());
  size_t m = v.size() / 2;
  return v.size() % 2 ? v[m] : (v[m - 1] + v[m]) / 2.0;
}

}  // namespace

std::string RampTable(const std::vector<LevelRecord>& story) {
  std::string text =
      "| icons | candidates (mean) | colors (mean) | candidates (fewest–most) | icons with a near "
      "shade |\n|---|---|---|---|---|\n";
  for (const RampGroup& g : Ramp(story)) {
    char line[160];
    // The README's table is compared with this text, so a change of wording or rounding here calls
    // for a new table there.
    std::snprintf(line, sizeof line, "| %d–%d | %.1f | %.1f | %d–%d | %d |\n", g.first, g.last,
                  g.candidates, g.colors, g.fewest, g.most, g.nearIcons);
    text += line;
  }
  return text;
}

std::vector<std::string> RampProblems(const std::vector<LevelRecord>& story) {
  constexpr int GENTLE = 10, TYPICAL_FROM = 36, TYPICAL_TO = 45;
  constexpr double GROUP_DIP = 0.3;  // a group may sit this far below the one before it
  std::vector<std::string> problems;
  for (int i = 0; i < GENTLE && i < int(story.size()); ++i) {
    size_t n = story[size_t(i)].availableColors.size();
    if (n < 2 || n > 3)
      problems.push_back(story[size_t(i)].frame + ": icon " + std::to_string(i + 1) + " has " +
                         std::to_string(n) + " candidates; the first ten have two or three");
  }
  // A shorter story does not reach icon 45, so its typical counts are not judged.
  if (int(story.size()) >= TYPICAL_TO) {
    std::vector<int> candidates, colors;
    for (int i = TYPICAL_FROM - 1; i < TYPICAL_TO; ++i) {
      candidates.push_back(int(story[size_t(i)].availableColors.size()));
      colors.push_back(int(story[size_t(i)].resultColors.size()));
    }
    std::string where = "icons " + std::to_string(TYPICAL_FROM) + " to " +
                        std::to_string(TYPICAL_TO) + " have typically ";
    // The median lets a few unusual icons pass. Both ends are allowed, so 5, 5.5 and 6 are fine.
    if (double m = Median(candidates); m < 5 || m > 6)
      problems.push_back(where + Distance(m) + " candidates, not five or six");
    // An exact comparison works here: medians of whole numbers are multiples of 0.5, which a
    // double holds exactly.
    if (double m = Median(colors); m != 2)
      problems.push_back(where + Distance(m) + " colors, not two");
  }
  std::vector<RampGroup> groups = Ramp(story);
  // Each group is held against the one just before it: after a mean of 6.0, 5.8 passes and 5.6 is
  // reported.
  for (size_t g = 1; g < groups.size(); ++g)
    for (auto [what, now, before] :
         {std::tuple{"candidates", groups[g].candidates, groups[g - 1].candidates},
          std::tuple{"colors", groups[g].colors, groups[g - 1].colors}})
      if (now < before - GROUP_DIP)
        problems.push_back("icons " + std::to_string(groups[g].first) + " to " +
                           std::to_string(groups[g].last) + " average " + Distance(now) + " " +
                           what + ", down from " + Distance(before) + " before them");
  return problems;
}

}  // namespace tintwise::content
