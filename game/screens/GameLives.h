// The game screen's lives and spin wheel: the hearts, the life check after every layout and
// wrong press, a challenge lost when its lives run out, the story running out of lives (the wait
// on the no-lives overlay, then the wheel), the rewarded videos that shorten the way to the
// wheel, and the wheel itself: one spin per opening, eased in and out, then the lives. A part of
// GameUI, which holds its widgets (scene data) and hosts its routines.
//
// The story's wait belongs to the story: the countdown runs on PlayerSaveManager whatever is
// being played, but only story play starts it, shows it, opens the wheel when it ends, or has a
// video clear it. A challenge's wheel grants that challenge's lives and leaves the wait alone.
// One wait, or one video, gives one spin: the wheel does not open again while it is shown or
// while a spin's lives are not yet granted, and Back is refused meanwhile.
#pragma once

#include <functional>

#include "engine/core/routine.h"
#include "engine/media/texture.h"

namespace Tintwise::Monos {

class GameUI;

class GameLives {
 public:
  explicit GameLives(GameUI& screen) : ui(screen) {}

  // Once the scene data stands: the hearts' own picture, restored after a break.
  void Awake();
  // A new icon is laid out: a chance offer after five icons without a fail, and a life check.
  void NewIcon();
  // A wrong press costs a life (the heart just lost breaks) and starts a life check.
  void WrongPress();
  // One life check at a time: a new one replaces the one under way.
  void StartLifeCheck();
  void UpdateLifes();
  void AddLifesToPlayer(int lifes);
  // Each frame: the spin and the wait shown on the no-lives overlay.
  void Update();

  void CallVideoForRouletteBonus();
  void PressChanceRouletteButton();
  void SpinRouletteAndGetBonus();
  void SpinRouletteV2();
  // Both video buttons follow whether a video is ready, in look and in use.
  void SetVideoButtonsReady(bool ready);
  void OnCountDownFinish();
  // The advertising notices' work, on the main thread.
  void OnAdRewardWork();

  int NumberOfIconsWithoutFails() const { return numberOfIconsWithoutFails; }
  bool RouletteSpinning() const { return rouletteSpinning; }
  bool RouletteOneShot() const { return isRouletteOneShot; }
  int IndexRouletteReward() const { return indexRouletteReward; }
  float TimeToSpin() const { return timeToSpin; }

 private:
  void RefreshLifeHearts();
  engine::Routine CheckPlayerLife();
  void BookChallengeLoss();
  engine::Routine LoseChallenge();
  engine::Routine RunOutOfStoryLives();
  void ShowChanceRouletteButton();
  void ShowWaitingTime();
  void ShowRoulette();
  void UpdateRoulette();
  void RouletteReward();
  engine::Routine PauseAfterRouletteReward();
  void PlayRouletteState(const char* state);  // "Idle", "Spinning", "ShowReward"
  void SetWheelRotation(float degrees);
  float WheelRotation() const;
  // Fades to black, then runs `covered` (unless the screen is gone) and fades back to clear.
  void FadeThrough(float toBlack, std::function<void()> covered);

  GameUI& ui;
  engine::SpriteRef lifeHeartDefaultSprite;
  engine::RoutineHandle lifeCheck;
  int numberOfIconsWithoutFails = 0;
  bool challengeLost = false;  // booked at the press; the life check shows it

  int indexRouletteReward = 0;
  int lifesGainedOnRoulette = 0;
  bool isRouletteOneShot = true;  // one spin per opening of the wheel
  bool rouletteSpinning = false;  // from the spin press until its lives are granted
  bool spinRoulette = false;      // the spin animation runs
  float timeToSpin = 0, timeToSpinCounter = 0;
  float previousRouletteAngle = 0, nextRouletteAngle = 0;
};

}  // namespace Tintwise::Monos
