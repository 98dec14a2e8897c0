// Reading a level file: a JSON object whose members are arrays of level records
// {"Frame": "...", "ResultColors": [...], "AvailableColors": [...]}. The records of all arrays
// are taken in document order; member names are free (and may repeat), record field names match
// in any case.
#pragma once

#include <string>
#include <string_view>
#include <vector>

#include "game/records/LevelData.h"

namespace Tintwise::Core {

struct LevelFile {
  static constexpr int kMinColor = 1;
  static constexpr int kMaxColor = 35;

  // Cleans and parses `text`. A file that does not parse gives no records and an error line
  // naming `fileName`; a record that lacks a field, holds a color outside 1..35 or repeats a
  // result color is skipped with an error line naming the file and the record's position.
  static std::vector<Pocos::LevelData> Parse(std::string_view text, const std::string& fileName);
};

}  // namespace Tintwise::Core
