// The game screen's win sequence: completion, the player level, the win screen with the icon in
// full color, Next, and the congratulations when a list is finished. A part of GameUI, which
// holds its widgets (scene data) and hosts its routines.
#pragma once

#include "engine/core/routine.h"
#include "game/core/GameType.h"

namespace engine {
class Object;
}

namespace Tintwise::Monos {

class GameUI;

class GameWin {
 public:
  explicit GameWin(GameUI& screen) : ui(screen) {}

  // How a tenth story icon raises the level: not at all (the screen opening on it), saved with
  // the advanced icon number by the win screen (play), or saved at once (the icon test mode).
  enum class LevelRise { NONE, WITH_WIN_SCREEN, AT_ONCE };

  // A new icon is laid out: it can be won, once, and Next acts once for it.
  void Reset();
  // After every placed color (and when the screen opens on a full icon): completion starts the
  // win sequence, once per icon.
  void CheckForWonGame();
  void RefreshPlayerLevelInfo(LevelRise rise);
  void ShowPlayerLevel(int level);
  void NextIcon();
  void GameFinished(Core::GameType gameType);

  // From completion until the next icon is laid out (also while the screen leaves).
  bool Running() const { return winSequenceRunning; }

 private:
  void PlayParticles(engine::Object* group);
  engine::Routine ShowWinScreen();
  void ShowCompletedIcon(int iconNumber);
  engine::Routine NextIconRoutine();
  void LaunchLevelStartEvent();

  GameUI& ui;
  bool iconCompleted = false;       // the win was taken: completion is tested once
  bool winSequenceRunning = false;  // from completion until the next icon is laid out
  bool nextRequested = false;       // Next acts once per icon
  bool pendingLevelUp = false;      // saved with the advanced icon number, in one write
  bool listFinished = false;        // the win's retrieval found the list done: nothing starts
};

}  // namespace Tintwise::Monos
