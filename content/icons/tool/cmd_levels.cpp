// `levels`: the five level files and the practice icon, from the curated lists and the colors
// the icon step found in each drawing.
#include <nlohmann/json.hpp>

#include <algorithm>
#include <stdexcept>

#include "codec.h"
#include "commands.h"
#include "level_rules.h"
#include "lists.h"
#include "palette.h"

namespace tintwise::content {
namespace {

using Json = nlohmann::ordered_json;

// Palette indices read from one icon's <frame>.json. The order of colors is kept, because that
// list becomes the level's result colors as it stands.
struct IconFacts {
  std::vector<int> colors;
  std::vector<int> shown;  // inks the emoji shows, merged or not: never decoys
  std::vector<int> exact;  // result colors shown in that very ink: a near shade may stand by
};

// Both parse and at() throw, so a malformed file or a missing key stops the command instead of
// passing on as an empty list.
IconFacts ReadFacts(const std::string& iconsDir, const ListEntry& entry) {
  std::vector<uint8_t> text = ReadFile(iconsDir + "/" + entry.frame + ".json");
  auto json = nlohmann::json::parse(text.begin(), text.end());
  return {json.at("colors").get<std::vector<int>>(), json.at("shown_inks").get<std::vector<int>>(),
          json.at("exact_colors").get<std::vector<int>>()};
}

// Without listed decoys the candidates come from ChooseCandidates, seeded by the frame name, so an
// icon's seed does not change when its entry moves in the list. Listed decoys are taken as they
// are: difficulty and rule play no part here, and the rule is applied only when the caller passes
// the record to Require.
LevelRecord MakeRecord(const ListEntry& entry, const IconFacts& facts, Difficulty difficulty,
                       DecoyRule rule) {
  const std::vector<int>& results = facts.colors;
  LevelRecord level{entry.frame, results, {}};
  if (entry.decoys.empty()) {
    level.availableColors = ChooseCandidates(results, difficulty, FrameSeed(entry.frame),
                                             facts.shown, rule, facts.exact);
    return level;
  }
  for (int d : entry.decoys) {
    if (std::find(results.begin(), results.end(), d) != results.end())
      throw std::runtime_error(entry.Where() + ": decoy " + std::to_string(d) +
                               " is one of the icon's own colors");
    // The search uses the decoy's canonical index, while the message names the number as the list
    // has it.
    if (std::find(facts.shown.begin(), facts.shown.end(), CanonicalIndex(d)) != facts.shown.end())
      throw std::runtime_error(entry.Where() + ": decoy " + std::to_string(d) +
                               " is an ink the emoji shows");
  }
  level.availableColors = results;
  level.availableColors.insert(level.availableColors.end(), entry.decoys.begin(),
                               entry.decoys.end());
  // Sorting mixes decoys and results, so position does not give the answer away: results 12, 3
  // with decoys 7, 20 become 3, 7, 12, 20. The order of resultColors is untouched.
  std::sort(level.availableColors.begin(), level.availableColors.end());
  return level;
}

// Gathers the findings of both checks before throwing, so one run reports everything wrong with
// the entry. The exception leaves the caller before its WriteJson, so that output file is not
// written from a partly checked list.
void Require(const LevelRecord& level, const ListEntry& entry, DecoyRule rule,
             const std::vector<int>& exact) {
  std::vector<std::string> problems = LevelProblems(level);
  for (auto& p : DecoyProblems(level, rule, exact)) problems.push_back(p);
  if (problems.empty()) return;
  std::string message = entry.Where() + " (" + entry.code + "):";
  for (auto& p : problems) message += "\n  " + p;
  throw std::runtime_error(message);
}

Json ToJson(const LevelRecord& level) {
  return Json{{"Frame", level.frame},
              {"ResultColors", level.resultColors},
              {"AvailableColors", level.availableColors}};
}

void WriteJson(const std::string& path, const Json& json) {
  std::string text = json.dump(2) + "\n";
  WriteFile(path, text.data(), text.size());
}

// The story in groups of ten, one group per player level; challenges in one array.
std::vector<LevelRecord> WriteLevelFile(const Args& args, const LevelFileSpec& spec) {
  std::vector<ListEntry> entries = ReadList(Arg(args, "lists") + "/" + spec.list);
  std::vector<LevelRecord> records;
  Json file = Json::object();
  for (size_t i = 0; i < entries.size(); ++i) {
    IconFacts facts = ReadFacts(Arg(args, "icons"), entries[i]);
    int count = int(facts.colors.size());
    // Story difficulty depends on the entry's position and the list's length as well as its color
    // count, so inserting or moving an entry can change the levels of others. A challenge depends
    // on its color count alone.
    Difficulty difficulty = spec.story ? StoryDifficulty(int(i), int(entries.size()), count)
                                       : ChallengeDifficulty(count);
    DecoyRule rule = spec.story ? StoryDecoyRule(int(i)) : DecoyRule::FarOnly;
    LevelRecord level = MakeRecord(entries[i], facts, difficulty, rule);
    Require(level, entries[i], rule, facts.exact);
    // Integer division makes the groups: entries 0 to 9 give player_level_01, entry 10 gives
    // player_level_02, and entry 95 gives player_level_10, which needs no padding.
    std::string number = std::to_string(i / 10 + 1);
    std::string group = "player_level_" + std::string(number.size() < 2 ? "0" : "") + number;
    // A challenge key is the list's file name up to its first dot; with no dot, find returns npos
    // and substr keeps the whole name.
    std::string key =
        spec.story ? group : std::string(spec.list).substr(0, std::string(spec.list).find('.'));
    // The first push_back turns the new null member into an array, and ordered_json keeps groups
    // in the order they first appear.
    file[key].push_back(ToJson(level));
    records.push_back(level);
  }
  WriteJson(Arg(args, "out") + "/" + spec.levelFile, file);
  return records;
}

// The tutorial's practice icon: a one-color icon, its right color and the "Wrong" candidates.
void WritePracticeIcon(const Args& args) {
  std::vector<ListEntry> entries = ReadList(Arg(args, "lists") + "/" + PRACTICE_LIST);
  if (entries.size() != 1)
    throw std::runtime_error(std::string(PRACTICE_LIST) + ": must hold exactly one icon");
  const ListEntry& entry = entries.front();
  IconFacts facts = ReadFacts(Arg(args, "icons"), entry);
  const std::vector<int>& results = facts.colors;
  // RightColor below holds a single index, so an icon with several colors cannot serve here.
  if (results.size() != 1)
    throw std::runtime_error(entry.Where() +
                             ": the practice icon needs exactly one color, it has " +
                             std::to_string(results.size()));
  LevelRecord level = MakeRecord(entry, facts, Difficulty{4, 0.0}, DecoyRule::FarOnly);
  Require(level, entry, DecoyRule::FarOnly, facts.exact);
  Json json = ToJson(level);
  json["RightColor"] = results.front();
  Json wrong = Json::array();
  // Drops the right color and keeps the order of the rest: available 4, 9, 15 with right color 9
  // leaves 4, 15.
  for (int c : level.availableColors)
    if (c != results.front()) wrong.push_back(c);
  json["WrongColors"] = wrong;
  WriteJson(Arg(args, "out") + "/" + PRACTICE_FILE, json);
}

}  // namespace

// --lists <dir> --icons <dir of <frame>.json> --out <data folder> [--ramp <file>: the story's
// ramp as the Markdown table of the content README]
int LevelsCommand(const Args& args) {
  for (auto& spec : LevelFiles()) {
    std::vector<LevelRecord> records = WriteLevelFile(args, spec);
    // The ramp is built from the records just written, so the table and the story file cannot
    // disagree.
    if (auto it = args.find("ramp"); spec.story && it != args.end()) {
      std::string table = RampTable(records);
      WriteFile(it->second, table.data(), table.size());
    }
  }
  WritePracticeIcon(args);
  return 0;
}

}  // namespace tintwise::content
