// The game's analytics vocabulary: event types, mission and power-up types (each with its name
// table; the text sent for a value is its name), event names, screen names and user properties.
// Every list is written once; names are looked up from the tables, never from a switch.
#pragma once

#include <array>
#include <cstdint>
#include <string_view>
#include <utility>

namespace Tintwise::Core {

// The numbers are written out, so moving a line changes no value. A new type also needs its own
// row in kAnalyticsEventTypeNames and a higher row count there; without the row its name comes
// back empty.
enum class AnalyticsEventTypes : int32_t {
  NONE = 0,
  CHALLENGE_START = 1,
  CHALLENGE_LEVEL_START = 2,
  CHALLENGE_END = 3,
  LEVEL_START = 4,
  LEVEL_END = 5,
  LOSE_LIVE = 6,
  USE_POWER_UP = 7,
  SPIN_WHEEL = 8,
  FTUE_LANDMARK = 9,
  RATEUS_PRESSED_RATE = 10,
  RATEUS_PRESSED_NO_RATE = 11,
  EARN_VIRTUAL_CURRENCY = 12,
  SPENT_VIRTUAL_CURRENCY = 13,
};

// These numbers do not line up with GameType: XMAS is 1 there, but 1 here is STORY and
// CHALLENGE_CHRISTMAS is 2. Going from one to the other takes a mapping, since a plain cast would
// give the wrong mission.
enum class AnalyticsMissionType : int32_t {
  NONE = 0,
  STORY = 1,
  CHALLENGE_CHRISTMAS = 2,
  CHALLENGE_MOTOR = 3,
  CHALLENGE_USASPORTS = 4,
  CHALLENGE_CANDIES = 5,
};

enum class AnalyticsPowerUpType : int32_t { NONE = 0, HAMMER = 1, BRUSH = 2 };

// The row count is part of the type. Too many rows fail to compile, but too few do not: the array
// fills up with zero-valued pairs, which read as NONE with an empty name. Raise the count and add
// the row together.
template <class E, size_t N>
using NameTable = std::array<std::pair<E, std::string_view>, N>;

inline constexpr NameTable<AnalyticsEventTypes, 14> kAnalyticsEventTypeNames = {{
    {AnalyticsEventTypes::NONE, "NONE"},
    {AnalyticsEventTypes::CHALLENGE_START, "CHALLENGE_START"},
    {AnalyticsEventTypes::CHALLENGE_LEVEL_START, "CHALLENGE_LEVEL_START"},
    {AnalyticsEventTypes::CHALLENGE_END, "CHALLENGE_END"},
    {AnalyticsEventTypes::LEVEL_START, "LEVEL_START"},
    {AnalyticsEventTypes::LEVEL_END, "LEVEL_END"},
    {AnalyticsEventTypes::LOSE_LIVE, "LOSE_LIVE"},
    {AnalyticsEventTypes::USE_POWER_UP, "USE_POWER_UP"},
    {AnalyticsEventTypes::SPIN_WHEEL, "SPIN_WHEEL"},
    {AnalyticsEventTypes::FTUE_LANDMARK, "FTUE_LANDMARK"},
    {AnalyticsEventTypes::RATEUS_PRESSED_RATE, "RATEUS_PRESSED_RATE"},
    {AnalyticsEventTypes::RATEUS_PRESSED_NO_RATE, "RATEUS_PRESSED_NO_RATE"},
    {AnalyticsEventTypes::EARN_VIRTUAL_CURRENCY, "EARN_VIRTUAL_CURRENCY"},
    {AnalyticsEventTypes::SPENT_VIRTUAL_CURRENCY, "SPENT_VIRTUAL_CURRENCY"},
}};

inline constexpr NameTable<AnalyticsMissionType, 6> kAnalyticsMissionTypeNames = {{
    {AnalyticsMissionType::NONE, "NONE"},
    {AnalyticsMissionType::STORY, "STORY"},
    {AnalyticsMissionType::CHALLENGE_CHRISTMAS, "CHALLENGE_CHRISTMAS"},
    {AnalyticsMissionType::CHALLENGE_MOTOR, "CHALLENGE_MOTOR"},
    {AnalyticsMissionType::CHALLENGE_USASPORTS, "CHALLENGE_USASPORTS"},
    {AnalyticsMissionType::CHALLENGE_CANDIES, "CHALLENGE_CANDIES"},
}};

inline constexpr NameTable<AnalyticsPowerUpType, 3> kAnalyticsPowerUpTypeNames = {{
    {AnalyticsPowerUpType::NONE, "NONE"},
    {AnalyticsPowerUpType::HAMMER, "HAMMER"},
    {AnalyticsPowerUpType::BRUSH, "BRUSH"},
}};

// The name of a value; "" for a value outside its table.
template <class E, size_t N>
constexpr std::string_view NameOf(const NameTable<E, N>& table, E value) {
  // A linear scan in which the first match wins, so a filler NONE row at the end cannot hide the
  // real one at the front. The views point at string literals and stay valid for the whole run.
  for (const auto& [v, name] : table)
    if (v == value) return name;
  // Reached by a number cast to the enum that has no row, such as 14 for an event type.
  return "";
}

// The argument's enum type picks the overload and so the table, which keeps equal numbers apart: 1
// is CHALLENGE_START as an event, STORY as a mission and HAMMER as a power-up.
inline constexpr std::string_view EnumName(AnalyticsEventTypes v) {
  return NameOf(kAnalyticsEventTypeNames, v);
}
inline constexpr std::string_view EnumName(AnalyticsMissionType v) {
  return NameOf(kAnalyticsMissionTypeNames, v);
}
inline constexpr std::string_view EnumName(AnalyticsPowerUpType v) {
  return NameOf(kAnalyticsPowerUpTypeNames, v);
}

// These texts are separate from EnumName's and follow no single pattern: LEVEL_START is
// "levelStart" here, while EARN and SPENT use underscores. RATE_US is one name, although the enum
// has two rate-us types.
struct AnalyticsEventsNames {
  static constexpr const char* CHALLENGE_START = "challengeStart";
  static constexpr const char* CHALLENGE_LEVEL_START = "challengeLevelStart";
  static constexpr const char* CHALLENGE_END = "challengeEnd";
  static constexpr const char* LEVEL_START = "levelStart";
  static constexpr const char* LEVEL_END = "levelEnd";
  static constexpr const char* LOSE_LIVE = "loseLive";
  static constexpr const char* USE_POWER_UP = "usePowerUp";
  static constexpr const char* SPIN_WHEEL = "spinWheel";
  static constexpr const char* FTUE_LANDMARK = "ftueLandMark";
  static constexpr const char* RATE_US = "rateUs";
  static constexpr const char* EARN = "earn_virtual_currency";
  static constexpr const char* SPENT = "spent_virtual_currency";
};

struct AnalyticsScreenNames {
  static constexpr const char* MAIN_MENU = "mainMenu";
  static constexpr const char* STORY_GAME = "storyGame";
  static constexpr const char* CHALLENGE_GAME = "challengeGame";
  static constexpr const char* SPIN_WHEEL = "spinWheel";
  static constexpr const char* SHOP = "shop";
  static constexpr const char* SETTINGS = "settings";
  static constexpr const char* TUTORIAL = "tutorial";
  static constexpr const char* HELP = "help";
  static constexpr const char* CHALLENGES_MENU = "challengesMenu";
  static constexpr const char* DISCLAIMER = "disclaimer";
};

// The texts do not follow the constants: LIFES_RESOURCES is "hearts" and PAINTBRUSH_RESOURCES is
// "brushes".
struct AnalyticsUserProperties {
  static constexpr const char* LIFES_RESOURCES = "hearts";
  static constexpr const char* ERASER_RESOURCES = "eraser";
  static constexpr const char* PAINTBRUSH_RESOURCES = "brushes";
};

}  // namespace Tintwise::Core
