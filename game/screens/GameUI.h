// The game screen: one icon at a time, from its black-and-white picture to the win screen.
//
// The "Game" scene's builder fills the public fields (widgets, tuning values) and binds the
// controls to the public operations; the screen opens when the scene manager announces "Game"
// (ActivateUI), asks GameManager for the current icon and lays it out (StartGame). The screen
// keeps the widgets, the phase and the way out; its behaviour is in three parts, which the
// controls reach through the screen's operations:
//   GamePalette        the palette, presses, the flight into the case, slot keys, power-ups
//   GameLives          hearts, the life check, a lost challenge, out of story lives, the videos
//                      that lead to the wheel, and the spin wheel
//   GameWin            completion, the win sequence, Next, the player level, a finished list
//   GameUI.cpp         creation, frame, destruction, the phase, icon layout and counters
//   GameUINavigation.cpp  back, shop (the one scene switch), help, keys, the waves
//
// The screen is in one Phase at a time, which says what holds play; one rule, CanAct(), says
// whether the player may act: only while playing, with lives and no overlay up. Nothing is
// pressed while a color flies, while a wrong press's life check or the win sequence runs, while
// the player is out of lives or at the wheel, or once the screen has started to leave.
// Work that can outlive the screen (ad notices, scene switches, fades) never reaches it: the
// routines are hosted by the screen, and anything handed to a manager checks the screen's
// lifetime first.
#pragma once

#include <functional>
#include <map>
#include <memory>
#include <string>
#include <vector>

#include "engine/core/event.h"
#include "engine/core/object.h"
#include "engine/fx/material.h"
#include "engine/media/texture.h"
#include "game/configs/SceneLoadingConfig.h"
#include "game/core/AdsManager.h"
#include "game/core/AnalyticsEventsManager.h"
#include "game/core/AnalyticsTypes.h"
#include "game/core/GameType.h"
#include "game/core/Sounds.h"
#include "game/screens/GameLives.h"
#include "game/screens/GamePalette.h"
#include "game/screens/GameWin.h"

namespace engine::ui {
class Button;
class Image;
class Text;
class Slider;
class HorizontalLayout;
}  // namespace engine::ui
namespace engine::fx {
class ParticleEffect;
}

namespace Tintwise::Core {
class GameManager;
class LevelsDataManager;
class PlayerSaveManager;
class AnalyticsEventsManager;
struct LevelDataInfo;
}  // namespace Tintwise::Core
namespace Tintwise::Utils {
class ScenesTransitionsManager;
}

class RateUs;
class Toast;

namespace Tintwise::Monos {

class GameUI : public engine::Component {
 public:
  static constexpr const char* kLogPrefix = "Tintwise [Game]: ";

  // ---- Widgets of the play area (scene data) ---------------------------------------------------
  engine::ui::Text* lvlNumberText = nullptr;
  engine::ui::Text* iconNumberText = nullptr;
  engine::ui::Text* hammersAmountText = nullptr;
  engine::ui::Text* paintBrushesAmountText = nullptr;
  engine::ui::Text* lifesHeartsAmountText = nullptr;
  std::vector<engine::ui::Image*> lifeHearts;       // each with an animator that has "Break"
  std::vector<engine::ui::Image*> availableColors;  // the palette slots, each with a Button
  std::vector<engine::ui::Text*> slotKeyLabels;     // per slot: its key, shown on hover
  engine::ui::Image* iconGuessed = nullptr;
  std::vector<engine::ui::Image*> iconLayers;  // each with an animator whose "Reveal" wipes it in
  std::vector<engine::ui::Image*> guessedColorCases;  // child 0 of each shows the placed color
  engine::ui::Slider* lvlSlider = nullptr;
  engine::ui::Image* playerLvlProgressImg = nullptr;
  std::vector<engine::SpriteRef> playerLevelBGs;
  engine::ui::HorizontalLayout* firstRowOfAvaibleColors = nullptr;
  engine::ui::HorizontalLayout* secondRowOfAvaibleColors = nullptr;

  // ---- The hammer's strike, drawn over the palette; hidden between strikes -------------------
  engine::Object* hammerStrike = nullptr;
  engine::ui::Image* hammerStrikeTool = nullptr;  // swings down onto the swatch, pivot at its grip
  engine::ui::Image* hammerStrikeSwatch = nullptr;         // the struck swatch: squashed, then gone
  engine::fx::ParticleEffect* hammerStrikePoof = nullptr;  // a puff of the swatch's own color

  // ---- Overlays ----------------------------------------------------------------------------
  engine::Object* winScreenCanvas = nullptr;
  engine::Object* helpScreenCanvas = nullptr;
  engine::Object* rouletteCanvas = nullptr;  // the spin wheel; none until it is built
  engine::Object* noLifesCanvas = nullptr;
  engine::Object* congratsCanvas = nullptr;
  engine::Object* nothingPlayableCanvas = nullptr;  // no icon from the saved one on can be shown
  engine::Object* loseChallengePanel = nullptr;
  engine::Object* chanceRouletteButton = nullptr;  // the offer; a Button among its children
  engine::ui::Button* videoBonusButton = nullptr;  // on the no-lives overlay, when it has one
  engine::ui::Text* waitingTimeText = nullptr;     // the wait left, mm:ss
  RateUs* rateUs = nullptr;                        // the prompt offered on icon 13

  // ---- Spin wheel (on rouletteCanvas, whose animator has "ShowReward") ------------------------
  engine::ui::Image* rouletteImg = nullptr;  // turns about the screen axis
  engine::ui::Image* topTriangle = nullptr;  // the pointer above it
  engine::ui::Image* bonusLifesImg = nullptr;
  engine::ui::Text* bonusLifesText = nullptr;  // "+4 LIVES!" under it, when the scene has one
  Toast* lifesGainedToast = nullptr;           // says the lives won again once the wheel has gone
  std::vector<engine::SpriteRef> rouletteBonusSprites;  // element k: base amount k + 1 won

  // ---- Win screen ----------------------------------------------------------------------------
  engine::ui::Image* iconGuessedWin = nullptr;
  std::vector<engine::ui::Image*> iconLayersWin;
  engine::ui::Text* iconWinNameText = nullptr;
  engine::ui::Text* iconWinNumberText = nullptr;
  engine::Object* winNextButton = nullptr;
  engine::ui::Text* greatJobText = nullptr;
  engine::Object* confettiParticles = nullptr;  // children carry particle effects
  engine::Object* startsParticles = nullptr;

  // ---- Background waves ----------------------------------------------------------------------
  engine::Object* waveOneTransform = nullptr;
  engine::Object* waveTwoTransform = nullptr;
  std::shared_ptr<engine::fx::Material> waveOne, waveTwo;
  float waveOnePeriod = 8, waveTwoPeriod = 12;
  float y_offset_waveOne = 30, y_offset_waveTwo = 20;
  float waveOneUpAndDownSpeed = 12, waveTwoUpAndDownSpeed = 8;
  float waveOneRightAndLeftSpeed = 1, waveTwoRightAndLeftSpeed = -1;

  // ---- Tuning --------------------------------------------------------------------------------
  float movingToCaseSpeedMod = 1.0f;

  // ---- Operations bound to the controls ----------------------------------------------------
  void PressColor(engine::ui::Image* slot);
  void UseHammer();
  void UsePaintbrush();
  void NextIcon();
  void BackToMain();
  void Shop();
  void Help();
  void CloseHelp();
  void PressChanceRouletteButton();
  void CallVideoForRouletteBonus();
  void SpinRouletteAndGetBonus();
  void SpinRouletteV2();
  void UpdateLifes();
  void AddLifesToPlayer(int lifes);

  // Keeps the connection of a control bound by the scene data for as long as the screen lives.
  void Keep(engine::Connection connection) { bindings.push_back(std::move(connection)); }

  // ---- Called by the managers' events ------------------------------------------------------
  void ActivateUI(const Configs::SceneLoadingConfig& sceneConfig);
  void GameFinished(Core::GameType gameType);
  // The digit keys (the row's and the keypad's) press the palette slots in reading order ("1"
  // the first, "0" the tenth); one typed while a color flies is kept (the latest only) and
  // pressed when the flight lands. H uses the hammer, P the paintbrush.
  void OnKey(const std::string& key);
  // Escape: closes what the player may close (help, the rate prompt's Not now, its
  // confirmation), is refused while a spin or the gift waits, and is Back otherwise.
  void OnBack();

  // What holds play. LEAVING outlasts the others: what would have come next is kept for a switch
  // that fails, which gives the screen back in that phase.
  enum class Phase {
    PLAYING,     // the palette and the power-ups take presses
    FLYING,      // a placed color flies into its case
    LIFE_CHECK,  // a wrong press is being counted (also before the first icon is laid out)
    NO_LIVES,    // out of lives: the no-lives overlay or a challenge's lose panel
    WHEEL,       // the spin wheel, from its opening until play comes back behind the fade
    WINNING,     // from the icon's completion until the next one is laid out
    LEAVING,     // a scene switch has started: everything is refused
  };

  // ---- State, for the state dump and tests ---------------------------------------------------
  Phase CurrentPhase() const { return phase; }
  // The phase's name as the dump shows it ("PLAYING", ...).
  static const char* PhaseName(Phase phase);
  bool InputAllowed() const { return CanAct(); }
  int LayerCounter() const { return palette.LayerCounter(); }
  bool MovingColor() const { return palette.Flying(); }
  bool Leaving() const { return phase == Phase::LEAVING; }
  bool WinSequenceRunning() const { return win.Running(); }
  int NumberOfIconsWithoutFails() const { return lives.NumberOfIconsWithoutFails(); }
  bool RouletteSpinning() const { return lives.RouletteSpinning(); }
  bool RouletteOneShot() const { return lives.RouletteOneShot(); }
  int IndexRouletteReward() const { return lives.IndexRouletteReward(); }
  float TimeToSpin() const { return lives.TimeToSpin(); }

  // Base lives per wheel segment; a spin grants twice the amount.
  const std::map<int, int> rouletteBonusLifes = {{0, 2}, {1, 3}, {2, 2}, {3, 1}, {4, 4},  {5, 3},
                                                 {6, 2}, {7, 1}, {8, 1}, {9, 3}, {10, 2}, {11, 1}};
  static constexpr float rouletteSpeed = 480;  // degrees per second, to size a spin

 protected:
  void awake() override;
  void start() override;
  void update() override;
  void on_destroy() override;

 private:
  friend class GamePalette;
  friend class GameLives;
  friend class GameWin;

  // GameUI.cpp: opening and layout
  void OpenCurrentIcon();
  void StartGame();
  void NextIconProcess();
  void ResetGameUIInfo();
  void HideLayers(const std::vector<engine::ui::Image*>& layers);
  void RefreshPowersInfo();
  void DisableUI();
  std::string UnplayableReason(const Core::LevelDataInfo& icon) const;
  bool PlayableOrSkipped(const Core::LevelDataInfo& icon);
  engine::Routine SkipIcon(std::string reason);
  void ShowNothingPlayable();
  // The saved icon number, plus the records skipped on this visit.
  int ShownIconNumber() const;
  void RegisterAdListeners();
  void RemoveAdListeners();

  // GameUINavigation.cpp
  engine::Routine BackToMainRoutine();
  bool LoaderCoversScreen() const;
  void Leave(const char* target);
  void SwitchFailed();
  void UpdateWaves();
  void UpdateWave(engine::Object* wave, engine::fx::Material* material, engine::Vec2 rest, float y,
                  float u, float r, float P, float& c);

  // The phase (GameUI.cpp).
  // The one rule for every action of the player on the palette (presses, keys, power-ups, help).
  bool CanAct() const;
  // The shop button: while playing, and on the no-lives overlay.
  bool CanOpenShop() const;
  // Enters `next`; while leaving it becomes the phase a failed switch comes back to.
  void SetPhase(Phase next);
  // Play comes back when `ended` is what held it (a flight landed, a life check found lives,
  // the wheel closed); anything else holding play stays.
  void EndPhase(Phase ended);
  // What holds play, or would once a switch under way fails.
  Phase Holding() const;

  // Shared helpers (GameUI.cpp)
  bool HasLives() const;
  bool OverlayShown() const;
  bool InStory() const { return playedGameType == Core::GameType::DEFAULT; }
  static void Show(engine::Object* object, bool on);
  template <class W>
  static void Show(W* widget, bool on) {
    if (widget) Show(&widget->object(), on);
  }
  void PlaySound(Core::Sounds sound) const;
  // Raises `event` with the mission (the shown icon number, as level and as the highest
  // completed, and the game) and the resource balances filled in.
  void RiseGameplayEvent(Core::AnalyticsEventsManager::CustomEvent event);
  void SetScreenName(const char* name);
  std::shared_ptr<Core::LevelDataInfo> Icon() const;

  // Managers, looked up at creation.
  Utils::ScenesTransitionsManager* sceneTransitionsManager = nullptr;
  Core::GameManager* gameManager = nullptr;
  Core::LevelsDataManager* levelsDataManager = nullptr;
  Core::PlayerSaveManager* playerSaveManager = nullptr;
  Core::AdsManager* adsManager = nullptr;
  Core::AnalyticsEventsManager* analyticsManager = nullptr;

  GamePalette palette{*this};
  GameLives lives{*this};
  GameWin win{*this};

  Phase phase = Phase::LIFE_CHECK;
  Phase resumePhase = Phase::LIFE_CHECK;  // while leaving: the phase a failed switch restores
  Core::GameType playedGameType = Core::GameType::DEFAULT;
  bool routineISActive = false;  // a return to the main menu is waiting for its tween
  bool cutWhileLeaving = false;  // work stopped for the switch: a failed one lays out anew

  std::vector<engine::Connection> bindings;
  engine::Connection sceneLoaded, gameFinished, countDownFinish, backPressed, keyPressed;
  Core::VideoListeners videoListeners;

  // Waves.
  engine::Vec2 waveOneOriginalPosition{}, waveTwoOriginalPosition{};
  float counterWaveOne = 0, counterWaveTwo = 0;
};

}  // namespace Tintwise::Monos
