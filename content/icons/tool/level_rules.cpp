/*
 * Judges whether a level fits the game screen and picks the decoy colors that set how hard it is.
 * A difficulty comes first, from a story position or the challenge rule; it then tells the chooser
 * how many candidates to offer and what share of the decoys must be look-alikes. The other decoys
 * are drawn from a generator seeded by the caller, with no global state, so equal inputs give
 * equal candidates.
 */
#include "level_rules.h"

#include <algorithm>
#include <cmath>
#include <set>

#include "lists.h"
#include "palette.h"

namespace tintwise::content {
namespace {

// Advances the caller's state, so successive calls walk one sequence. Changing a constant here
// changes which decoys a given seed draws.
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

// Non-result inks ordered by how easily they pass for one of the results: each result's nearest
// ink in turn, then each result's second nearest, and so on.
std::vector<int> NearInks(const std::vector<int>& results, const std::vector<int>& pool) {
  std::vector<std::vector<int>> perResult;
  for (int r : results) {
    std::vector<int> sorted = pool;
    // The stable sort keeps equally distant inks in pool order, so ties do not make the result
    // vary.
    std::stable_sort(sorted.begin(), sorted.end(), [&](int a, int b) {
      return LabDistance(IndexColor(r), IndexColor(a)) < LabDistance(IndexColor(r), IndexColor(b));
    });
    perResult.push_back(sorted);
  }
  std::vector<int> order;
  // Every inner list is the whole pool reordered, so with at least one result the order ends up
  // holding each pool ink exactly once.
  for (size_t rank = 0; rank < pool.size(); ++rank)
    for (auto& sorted : perResult)
      if (std::find(order.begin(), order.end(), sorted[rank]) == order.end())
        order.push_back(sorted[rank]);
  return order;
}

}  // namespace

// Checking goes on after a failure, so one call reports everything; a color can be named both as
// out of range and as repeated.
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
      if (!seen.insert(c).second)
        say(std::string(name) + " " + Join(*list) + " has " + std::to_string(c) + " twice");
    }
  }
  for (int c : level.resultColors)
    if (std::find(level.availableColors.begin(), level.availableColors.end(), c) ==
        level.availableColors.end())
      say("result color " + std::to_string(c) + " is not among the candidates " +
          Join(level.availableColors));
  return problems;
}

Difficulty StoryDifficulty(int position, int count, int resultCount) {
  // A lone level counts as the hardest. With 3 results, t = 0 gives 4 candidates and no near
  // decoys, t = 0.5 gives 7 and a share of 0.4375, and t = 1 gives 10 and 0.75.
  double t = count > 1 ? double(position) / double(count - 1) : 1.0;
  int fewest = resultCount + 1;
  int candidates = int(std::lround(fewest + std::pow(t, 0.8) * (PALETTE_SLOTS - fewest)));
  // The near share stays 0 up to t = 0.15 and reaches its full 0.75 at t = 0.75.
  double nearShare = std::clamp((t - 0.15) / 0.6, 0.0, 1.0) * 0.75;
  return {std::clamp(candidates, fewest, std::max(fewest, PALETTE_SLOTS)), nearShare};
}

// Four decoys, cut to fit the palette: 3 results give 7 candidates, 7 results give 10.
Difficulty ChallengeDifficulty(int resultCount) {
  return {std::clamp(resultCount + 4, resultCount + 1, std::max(resultCount + 1, PALETTE_SLOTS)),
          0.5};
}

std::vector<int> ChooseCandidates(const std::vector<int>& results, Difficulty difficulty,
                                  uint64_t seed, const std::vector<int>& shown) {
  std::vector<int> pool;
  for (int i = 1; i <= PALETTE_SIZE; ++i)
    if (CanonicalIndex(i) == i && std::find(results.begin(), results.end(), i) == results.end() &&
        std::find(shown.begin(), shown.end(), i) == shown.end())
      pool.push_back(i);
  // A small pool can leave fewer decoys than the difficulty asks for.
  int decoys = std::max(0, std::min(difficulty.candidates - int(results.size()), int(pool.size())));
  // Halves round up here: 5 decoys at a share of 0.5 make 3 near ones.
  int near = int(std::lround(difficulty.nearShare * decoys));
  std::vector<int> chosen = results;
  std::vector<int> nearInks = NearInks(results, pool);
  chosen.insert(chosen.end(), nearInks.begin(), nearInks.begin() + near);
  std::vector<int> rest;
  for (int i : pool)
    if (std::find(chosen.begin(), chosen.end(), i) == chosen.end()) rest.push_back(i);
  uint64_t state = seed;
  // The rest is the pool without the near inks, and decoys never exceeds the pool size, so the
  // modulo has a nonzero divisor on each turn. Erasing the pick keeps it from being drawn twice.
  for (int k = near; k < decoys; ++k) {
    size_t pick = size_t(SplitMix(state) % rest.size());
    chosen.push_back(rest[pick]);
    rest.erase(rest.begin() + long(pick));
  }
  // Unsorted, the results would stand first and give themselves away.
  std::sort(chosen.begin(), chosen.end());
  return chosen;
}

uint64_t FrameSeed(const std::string& frame) {
  uint64_t h = 0xcbf29ce484222325ull;  // FNV-1a
  // Bytes are taken as unsigned, so the seed does not depend on whether char is signed.
  for (unsigned char c : frame) h = (h ^ c) * 0x100000001b3ull;
  return h;
}

}  // namespace tintwise::content
