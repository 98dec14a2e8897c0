// The main menu of the "MainMenu" scene: it opens when the scene manager announces the scene (or
// hands over to the tutorial on a first start) and leads to the game, the shop, the challenges
// menu, the more-games panel and the settings. Its behaviour is split by subject:
//   MainMenu.cpp            creation, first frame, opening, play, shop, the keys
//   MainMenuSettings.cpp    settings, disclaimer, the progress reset, the tutorial replay, sound
//   MenuChallenges          the challenges panel, its videos and the extra-life video: a part
//                           with its own state (the video awaited), reached through the menu's
//                           operations of the same names
//   MainMenuMoreGames.cpp   the more-games panel fed by the cross-promotion catalogue
//
// The menu is in one State: ready, busy (an action waits for its 0.3-second button tween, one at
// a time, AfterTween) or leaving (a scene switch has started: every action is refused until the
// scene is gone, or the switch fails and gives the menu back). A rewarded video grants its
// reward only when this menu started it, once.
#pragma once

#include <array>
#include <functional>
#include <optional>
#include <string>
#include <vector>

#include "engine/core/event.h"
#include "engine/core/object.h"
#include "game/configs/SceneLoadingConfig.h"
#include "game/core/AdsManager.h"
#include "game/core/AnalyticsTypes.h"
#include "game/core/GameType.h"
#include "game/frame/Color.h"
#include "game/screens/MenuChallenges.h"

namespace engine::ui {
class Button;
class Image;
class ScrollView;
class Text;
}  // namespace engine::ui

class ToggleButton;

namespace Tintwise::Core {
class GameManager;
class LevelsDataManager;
class PlayerSaveManager;
class AnalyticsEventsManager;
}  // namespace Tintwise::Core
namespace Tintwise::Utils {
class ScenesTransitionsManager;
}

class LivesCounter;
class Toast;

namespace Tintwise::Monos {

class MainMenu : public engine::Component {
 public:
  static constexpr const char* kLogPrefix = "Tintwise [Menu]: ";

  using Challenge = MenuChallenges::Challenge;
  using VideoReward = MenuChallenges::VideoReward;

  // ---- Scene data --------------------------------------------------------------------------
  engine::Object* menuObject = nullptr;  // the menu's own panel, hidden until Init()
  engine::Object* settingsCanvas = nullptr;
  engine::Object* confirmPopUp = nullptr;
  engine::Object* challengesCanvas = nullptr;  // found at creation: the last canvas below the menu
  engine::ui::Button* playButton = nullptr;
  engine::ui::Button* shopButton = nullptr;
  engine::ui::Button* challengesButton = nullptr;
  engine::Object* disclaimerCanvas = nullptr;
  engine::Object* tutorialCanvas = nullptr;  // carries the Tutorial
  Utils::Color playColor = Utils::Color::White();

  // More-games panel.
  engine::Object* trMoregamesPanel = nullptr;
  engine::Object* trMoreGamesContent = nullptr;
  // One promotion entry: its object, the game's picture and name, and the button to its page.
  struct CrossPromotionEntry {
    engine::Object* object = nullptr;
    engine::ui::Image* picture = nullptr;
    engine::ui::Text* name = nullptr;
    engine::ui::Button* open = nullptr;
  };
  // Builds one promotion entry under the given parent.
  std::function<CrossPromotionEntry(engine::Object& parent)> crossPromotionButtonPrefab;
  std::optional<std::vector<engine::Object*>> crossPromotionButtons;
  engine::Object* moreGamesEmptyText = nullptr;  // shown while the panel has no button
  // Scrolls trMoreGamesContent's buttons inside the panel (wheel, drag, and the keys it is handed).
  engine::ui::ScrollView* moreGamesScroll = nullptr;

  // Challenges menu, in the order Christmas, motor, USA sports, candies.
  Challenge challenge = Challenge::CHRISTMAS;
  VideoReward reward = VideoReward::VR_XMAS;
  engine::ui::Text* txt_christmasChallenge = nullptr;
  engine::ui::Text* txt_MotorChallenge = nullptr;
  engine::ui::Text* txt_USAmasChallenge = nullptr;
  engine::ui::Text* txt_CandiesChallenge = nullptr;
  engine::ui::Image* img_lockChristmasChallenge = nullptr;
  engine::ui::Image* img_lockMotorChallenge = nullptr;
  engine::ui::Image* img_lockUSAChallenge = nullptr;
  engine::ui::Image* img_lockCandiesChallenge = nullptr;
  engine::ui::Button* xmasButton = nullptr;
  engine::ui::Button* motorButton = nullptr;
  engine::ui::Button* usaSportButton = nullptr;
  engine::ui::Button* candiesButton = nullptr;

  // Settings switches: sound, and the color-blind symbols (stored, drawn by the game screen).
  ToggleButton* soundButton = nullptr;
  ToggleButton* colorBlindButton = nullptr;

  // Confirmations: the story lives, which pop on the extra-life video's gain, and the message
  // that a progress reset was done.
  LivesCounter* lifesCounter = nullptr;
  Toast* resetDoneToast = nullptr;

  // Keeps the connection of a control bound by the scene data for as long as the menu lives.
  void Keep(engine::Connection connection) { bindings.push_back(std::move(connection)); }

  // ---- Operations bound to the controls ------------------------------------------------------
  void Play();
  void Shop();
  void Settings();
  void BackFromSettings();
  void Disclaimer();
  void CloseDisclaimer();
  void ShowConfirmPopUp();
  void OkPopUp();
  void CancelPopUp();
  void ResetGame();
  void Tutorial();
  void CheckSound();
  void SwitchSound();
  void Mute();
  void Unmute();
  void CheckColorBlindAssist();
  // The settings' language row: the next language on offer, shown at once and kept.
  void NextLanguage();
  void PlayVideoToGainExtraLife();
  void ShowMoregames();
  void CloseMoreGames();
  // Up, Down, PageUp, PageDown, Home and End scroll the more-games panel while it is shown.
  void ScrollMoreGames(const std::string& key);

  void Challenges();
  void BackFromChallenges();
  void PlayVideoToUnlockChristmasChallenge();
  void PlayVideoToUnlockMotorChallenge();
  void PlayVideoToUnlockUSASportsChallenge();
  void PlayVideoToUnlockCandiesChallenge();
  void PlayChristmasChallenge();
  void PlayMotorChallenge();
  void PlayUSAChallenge();
  void PlayCandiesChallenge();
  // The level-based way: `control` is the pressed control, which names the challenge.
  void PlayChallenge(const engine::Object* control);
  void CheckUnlockedChallenges();
  void UpdateAllChallenges();
  void UpdateChristmasChallenge();
  void UpdateMotorChallenge();
  void UpdateUsaSportsChallenge();
  void UpdateCandiesChallenge();

  // ---- Called by the managers' events --------------------------------------------------------
  void ActivateUI(const Configs::SceneLoadingConfig& sceneConfig);
  void EnableButtons();
  void Init();
  void LoadCrossPromotionButtons();

  enum class State { READY, BUSY, LEAVING };

  // ---- State, for the state dump and tests -------------------------------------------------
  State CurrentState() const { return state; }
  // The state's name as the dump shows it ("READY", ...).
  static const char* StateName(State state);
  bool Busy() const { return state == State::BUSY; }
  bool Leaving() const { return state == State::LEAVING; }
  std::optional<VideoReward> PendingReward() const { return challenges.PendingReward(); }

 protected:
  void awake() override;
  void start() override;
  void on_destroy() override;

 private:
  friend class MenuChallenges;

  // MainMenu.cpp
  void FindChallengesCanvas();
  void DisableUI();
  void SetPlayButtonsOn(bool on);
  bool LevelsReady() const;
  bool ChallengesReady() const;
  bool Refused() const { return state != State::READY; }
  // Busy until the button's tween ends, then `action`, once (unless the menu went meanwhile).
  void AfterTween(std::function<void()> action);
  void PlayGame();
  void SwitchTo(const char* target, bool autoClear);
  void SwitchFailed();
  void OnBack();
  void SetScreenName(const char* name);
  void RegisterAdListeners();
  void RemoveAdListeners();
  static void Show(engine::Object* object, bool on);
  template <class W>
  static void Show(W* widget, bool on) {
    if (widget) Show(&widget->object(), on);
  }
  static bool Shown(const engine::Object* object);
  // Pre-order, hidden objects included.
  static void Walk(engine::Object& from, const std::function<void(engine::Object&)>& visit);

  // MainMenuSettings.cpp
  void ShowStoredSwitches();

  Utils::ScenesTransitionsManager* sceneTransitionsManager = nullptr;
  Core::PlayerSaveManager* playerManager = nullptr;
  Core::LevelsDataManager* levelsDataManager = nullptr;
  Core::GameManager* gameManager = nullptr;
  Core::AnalyticsEventsManager* analyticsManager = nullptr;
  Core::AdsManager* adsManager = nullptr;

  State state = State::READY;
  MenuChallenges challenges{*this};

  std::vector<engine::Connection> bindings;
  std::vector<engine::Connection> promotionClicks;  // the promotion buttons' presses
  engine::Connection sceneLoaded, levelsLoaded, challengesLoaded, backPressed, crossPromotion;
  engine::Connection moreGamesKeys;
  Core::VideoListeners videoListeners;
};

}  // namespace Tintwise::Monos
