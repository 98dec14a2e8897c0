// The game being played: the story or one of the four challenges.
#pragma once

#include <array>
#include <string_view>

namespace Tintwise::Core {

enum class GameType : int { DEFAULT = 0, XMAS = 1, MOTOR = 2, USA_SPORTS = 3, CANDIES = 4 };

// DEFAULT is left out, so a loop over this list skips the story. A new challenge needs an entry
// here and a higher count.
inline constexpr std::array<GameType, 4> kChallenges = {GameType::XMAS, GameType::MOTOR,
                                                        GameType::USA_SPORTS, GameType::CANDIES};

// Without a default label, compilers can warn about an enumerator not handled; a number outside
// the enum falls through to "UNKNOWN".
inline constexpr std::string_view GameTypeName(GameType type) {
  switch (type) {
    case GameType::DEFAULT:
      return "DEFAULT";
    case GameType::XMAS:
      return "XMAS";
    case GameType::MOTOR:
      return "MOTOR";
    case GameType::USA_SPORTS:
      return "USA_SPORTS";
    case GameType::CANDIES:
      return "CANDIES";
  }
  return "UNKNOWN";
}

}  // namespace Tintwise::Core
