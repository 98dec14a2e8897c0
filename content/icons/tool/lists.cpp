/*
 * Reads the hand-written icon lists and says which list belongs to which level file. ReadList
 * turns one list into entries in file order and throws at the first bad line, naming the place.
 * AllIcons runs it over the lists of LevelFiles and the practice list, and joins them into one
 * entry per frame name.
 */
#include "lists.h"

#include <filesystem>
#include <fstream>
#include <map>
#include <sstream>
#include <stdexcept>

namespace tintwise::content {
namespace {

// Empty text gives an empty list, so "decoys=" is accepted. The numbers are not checked against
// the palette's range here.
std::vector<int> ParseIndices(const std::string& text, const std::string& where) {
  std::vector<int> out;
  std::stringstream in(text);
  std::string item;
  while (std::getline(in, item, ',')) {
    size_t used = 0;
    int value = 0;
    try {
      value = std::stoi(item, &used);
    } catch (const std::exception&) {
      used = 0;
    }
    // `used` is how many characters stoi took: "12x" gives 2 of 3 and is refused. The empty item
    // needs its own test, since 0 equals its size.
    if (used != item.size() || item.empty())
      throw std::runtime_error(where + ": '" + item + "' is not a color index");
    out.push_back(value);
  }
  return out;
}

// Only capital hex letters pass, so AllIcons can compare codes as plain text.
bool IsHexcode(const std::string& code) {
  if (code.empty()) return false;
  for (char c : code)
    if (!((c >= '0' && c <= '9') || (c >= 'A' && c <= 'F') || c == '-')) return false;
  return true;
}

}  // namespace

// Built at the first call and kept, so the reference stays valid. AllIcons reads the lists in this
// order.
const std::vector<LevelFileSpec>& LevelFiles() {
  static const std::vector<LevelFileSpec> files = {
      {"story.txt", "game_data_pretty.json", true, 500},
      {"xmas.txt", "game_data_pretty_xmas.json", false, 35},
      {"motor.txt", "game_data_motor.json", false, 35},
      {"usasports.txt", "game_data_usasports1.json", false, 31},
      {"candy.txt", "game_data_candy.json", false, 26},
  };
  return files;
}

bool IsValidFrame(const std::string& frame) {
  // The empty test must come first, as front and back need a character. Refusing a final '_' also
  // keeps frame[i + 1] below inside the name.
  if (frame.empty() || frame.front() == '_' || frame.back() == '_') return false;
  for (size_t i = 0; i < frame.size(); ++i) {
    char c = frame[i];
    bool ok = (c >= 'a' && c <= 'z') || (c >= '0' && c <= '9') || c == '_';
    if (!ok || (c == '_' && frame[i + 1] == '_')) return false;
  }
  return true;
}

std::vector<ListEntry> ReadList(const std::string& path) {
  std::ifstream in(path);
  if (!in) throw std::runtime_error(path + ": cannot be read");
  std::string name = std::filesystem::path(path).filename().string();
  std::vector<ListEntry> entries;
  std::map<std::string, int> seen;
  std::string text;
  // The step is in the loop header, so skipped lines count too and messages give the real line
  // number.
  for (int number = 1; std::getline(in, text); ++number) {
    // A '#' starts a comment anywhere in a line; a line left without words is skipped below.
    if (auto hash = text.find('#'); hash != std::string::npos) text.erase(hash);
    std::stringstream words(text);
    ListEntry entry{name, number, "", "", {}};
    if (!(words >> entry.frame)) continue;
    std::string where = entry.Where();
    if (!IsValidFrame(entry.frame))
      throw std::runtime_error(
          where + ": a frame name is lowercase words of a-z and 0-9 joined by single '_'");
    if (!(words >> entry.code) || !IsHexcode(entry.code))
      throw std::runtime_error(where + ": the second word must be the OpenMoji code, e.g. 1F34E");
    for (std::string option; words >> option;) {
      if (option.rfind("decoys=", 0) == 0)
        entry.decoys = ParseIndices(option.substr(7), where);
      else
        throw std::runtime_error(where + ": unknown option '" + option + "' (only decoys=a,b,...)");
    }
    // try_emplace leaves the first line number in place, which the message then quotes.
    if (auto [it, fresh] = seen.try_emplace(entry.frame, number); !fresh)
      throw std::runtime_error(where + ": listed twice in " + name + " (first on line " +
                               std::to_string(it->second) + ")");
    entries.push_back(entry);
  }
  return entries;
}

std::vector<ListEntry> AllIcons(const std::string& listsDir) {
  std::vector<std::string> names;
  for (auto& spec : LevelFiles()) names.push_back(spec.list);
  // Read last, so an icon also used in a level file keeps that file's entry.
  names.push_back(PRACTICE_LIST);
  std::map<std::string, ListEntry> byFrame;
  std::vector<ListEntry> out;
  for (auto& name : names) {
    for (auto& entry : ReadList(listsDir + "/" + name)) {
      // A frame may stand in several lists if its code is the same. The first entry wins, along
      // with its decoys.
      auto [it, fresh] = byFrame.try_emplace(entry.frame, entry);
      if (fresh)
        out.push_back(entry);
      else if (it->second.code != entry.code)
        throw std::runtime_error(entry.Where() + ": is " + entry.code + " here but " +
                                 it->second.code + " at " + it->second.Where());
    }
  }
  return out;
}

}  // namespace tintwise::content
