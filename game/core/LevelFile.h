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
  // Far above any real catalogue; a file beyond them is not a level file but a load on the game.
  static constexpr size_t kMaxFileBytes = 32 * 1024 * 1024;
  static constexpr size_t kMaxRecords = 20000;
  static constexpr size_t kMaxFrameBytes = 256;  // an icon's name, which names its sprites

  // Cleans and parses `text`. A file that does not parse gives no records and an error line
  // naming `fileName`; a record that lacks a field, has no result color, holds a color outside
  // 1..35, repeats a result color or has a result color it does not offer is skipped with an
  // error line naming the file and the record's position. Larger files and records beyond the cap
  // are refused. Safe on any thread.
  static std::vector<Pocos::LevelData> Parse(std::string_view text, const std::string& fileName);
};

}  // namespace Tintwise::Core
