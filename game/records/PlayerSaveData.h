// The player's progress as one record. PlayerSaveManager rebuilds it from the store and writes
// it back; readers fetch it through PlayerSaveManager::PlayerData() every time.
#pragma once

#include <string>

namespace Tintwise::Pocos {

struct PlayerSaveData {
  int Level = 0;
  int IconNumber = 0;
  int DefaultGameLifes = 0;
  int EraserAmount = 0;
  int PaintbrushAmount = 0;
  int XmasIconNumber = 0;
  int MotorIconNumber = 0;
  int USASportsIconNumber = 0;
  int CandiesIconNumber = 0;
  int XmasLifesNumber = 0;
  int MotorLifesNumber = 0;
  int USASportsLifesNumber = 0;
  int CandiesLifesNumber = 0;
  bool XmasChallengeIsActivated = false;
  bool MotorChallengeIsActivated = false;
  bool UsaSportsChallengeIsActivated = false;
  bool CandiesChallengeIsActivated = false;
  int XmasVideosViewed = 0;
  int MotorVideosViewed = 0;
  int UsaSportsVideosViewed = 0;
  int CandiesVideosViewed = 0;
  std::string XmasSortedIcons;
  std::string MotorSortedIcons;
  std::string USASportsSortedIcons;
  std::string CandiesSortedIcons;
  bool WaitingRoulette = false;
  int RouletteWaitingTime = 0;
};

}  // namespace Tintwise::Pocos
