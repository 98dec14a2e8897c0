// The game's sound effects. The names double as the clip file names of the data folder
// (Resources/Sounds/<NAME>.wav), so the table below is the one list of them.
#pragma once

#include <array>
#include <cstdint>
#include <string_view>

namespace Tintwise::Core {

enum class Sounds : int32_t {
  ALERT = 0,
  COIN = 1,
  COLOR_FAIL = 2,
  COLOR_FAIL2 = 3,
  COLOR_MOVE = 4,
  COLOR_RIGHT = 5,
  COLOR_WOOSH = 6,
  TINTWISE = 7,
  LEVEL_UP = 8,
  HAMMER = 9,
  NEW_LIFE = 10,
  SPIN = 11,
  SHOP = 12,
  TIME_OUT = 13,
  YEAH = 14,
};

inline constexpr std::array<std::string_view, 15> kSoundNames = {
    "ALERT",       "COIN",        "COLOR_FAIL", "COLOR_FAIL2", "COLOR_MOVE",
    "COLOR_RIGHT", "COLOR_WOOSH", "TINTWISE",   "LEVEL_UP",    "HAMMER",
    "NEW_LIFE",    "SPIN",        "SHOP",       "TIME_OUT",    "YEAH"};

inline constexpr std::string_view SoundName(Sounds sound) {
  auto i = static_cast<size_t>(sound);
  return i < kSoundNames.size() ? kSoundNames[i] : std::string_view("UNKNOWN");
}

}  // namespace Tintwise::Core
