// Every key of the preferences store, and which record field each challenge keeps under it.
// These spellings are the saved format: never rename one.
#pragma once

#include <array>

#include "game/core/GameType.h"
#include "game/records/PlayerSaveData.h"

namespace Tintwise::Core::Keys {

inline constexpr const char* Level = "Level";
inline constexpr const char* IconNumber = "IconNumber";
inline constexpr const char* Lifes = "Lifes";
inline constexpr const char* Hammers = "Hammers";
inline constexpr const char* PaintBrushes = "PaintBrushes";
inline constexpr const char* WaitingRoulette = "WaitingRoulette";
inline constexpr const char* RouletteWaitingTime = "RouletteWaitingTime";
inline constexpr const char* TutorialDone = "TutorialDone";
inline constexpr const char* LastTimeOpened = "lastTimeOpened";  // local time of day
// The same moment as a UTC date and time (ISO 8601); preferred when present. Both are written,
// so a store stays readable by a build that knows only the time of day.
inline constexpr const char* LastTimeOpenedUtc = "lastTimeOpenedUtc";
inline constexpr const char* SoundEnabled = "SoundEnabled";
// 1: every palette swatch and case carries its color's symbol, for players who cannot tell some
// colors apart. Off (absent or 0) by default; the settings panel switches it.
inline constexpr const char* ColorBlindAssist = "ColorBlindAssist";
// Older builds also kept "RateUsAnswered" (the rate-us prompt answered). Nothing reads it any
// more: the prompt is offered again whatever was answered, and a store holding it loads as any.

// One row per challenge: its keys and the record fields behind them.
struct ChallengeKeys {
  GameType type;
  const char* iconNumber;
  const char* lifes;
  const char* activated;
  const char* videosViewed;
  const char* sortedIcons;
  int Pocos::PlayerSaveData::*iconNumberField;
  int Pocos::PlayerSaveData::*lifesField;
  bool Pocos::PlayerSaveData::*activatedField;
  int Pocos::PlayerSaveData::*videosField;
  std::string Pocos::PlayerSaveData::*sortedField;
};

using P = Pocos::PlayerSaveData;
inline const std::array<ChallengeKeys, 4> kChallengeKeys = {{
    {GameType::XMAS, "XmasIconNumber", "XmasLifesNumber", "XmasActivated", "XmasVideosViewed",
     "XmasSortedIcons", &P::XmasIconNumber, &P::XmasLifesNumber, &P::XmasChallengeIsActivated,
     &P::XmasVideosViewed, &P::XmasSortedIcons},
    {GameType::MOTOR, "MotorIconNumber", "MotorLifesNumber", "MotorActivated", "MotorVideosViewed",
     "MotorSortedIcons", &P::MotorIconNumber, &P::MotorLifesNumber, &P::MotorChallengeIsActivated,
     &P::MotorVideosViewed, &P::MotorSortedIcons},
    {GameType::USA_SPORTS, "USASportsIconNumber", "USASportsLifesNumber", "UsaSportActivated",
     "UsaSportVideosViewed", "USASportsSortedIcons", &P::USASportsIconNumber,
     &P::USASportsLifesNumber, &P::UsaSportsChallengeIsActivated, &P::UsaSportsVideosViewed,
     &P::USASportsSortedIcons},
    {GameType::CANDIES, "CandiesIconNumber", "CandiesLifesNumber", "CandiesActivated",
     "CandiesVideosViewed", "CandiesSortedIcons", &P::CandiesIconNumber, &P::CandiesLifesNumber,
     &P::CandiesChallengeIsActivated, &P::CandiesVideosViewed, &P::CandiesSortedIcons},
}};

// The row of a challenge, or null for the story and unknown types.
inline const ChallengeKeys* ForChallenge(GameType type) {
  for (const auto& row : kChallengeKeys)
    if (row.type == type) return &row;
  return nullptr;
}

}  // namespace Tintwise::Core::Keys
