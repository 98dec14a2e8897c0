// The curated icon lists of content/lists/: one icon per line, "frame code [decoys=a,b]".
// Parse errors name the file, the line and the entry, because they stop the build.
#pragma once

#include <string>
#include <vector>

namespace tintwise::content {

struct ListEntry {
  std::string file;
  int line = 0;
  std::string frame;
  std::string code;         // OpenMoji hexcode, e.g. "1F34E"
  std::vector<int> decoys;  // curator's decoys; empty: chosen by the level maker
  std::string Where() const { return file + ":" + std::to_string(line) + ": " + frame; }
};

// The game's level files, each made from one list.
struct LevelFileSpec {
  const char* list;       // file in content/lists/
  const char* levelFile;  // file at the top of the data folder
  bool story;
  // Icons the players' saved progress counts on. A saved story icon number is a position in the
  // story, so it may only grow; a saved challenge order lists positions 1..n of its file and is
  // thrown away when n changes, so a challenge keeps exactly this many (a dropped icon's place
  // goes to its replacement).
  int savedIcons;
};
const std::vector<LevelFileSpec>& LevelFiles();
constexpr const char* PRACTICE_LIST = "practice.txt";
constexpr const char* PRACTICE_FILE = "Resources/practice_icon.json";

std::vector<ListEntry> ReadList(const std::string& path);
bool IsValidFrame(const std::string& frame);
// Every entry of every list (practice included), each frame once; throws when one frame names
// two different drawings.
std::vector<ListEntry> AllIcons(const std::string& listsDir);

}  // namespace tintwise::content
