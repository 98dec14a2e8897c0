// The main menu's life (creation, first frame, destruction), its opening, and the two scene
// switches it makes: to the game and to the shop.
#include "game/screens/MainMenu.h"

#include "engine/app/app.h"
#include "engine/core/log.h"
#include "engine/core/world.h"
#include "engine/ui/canvas.h"
#include "engine/ui/selectable.h"
#include "game/configs/SceneNames.h"
#include "game/core/AnalyticsEventsManager.h"
#include "game/core/GameManager.h"
#include "game/core/LevelsDataManager.h"
#include "game/core/PlayerSaveManager.h"
#include "game/core/RemoteConfigManager.h"
#include "game/core/SoundManager.h"
#include "game/frame/ScenesTransitionsManager.h"
#include "game/frame/ShortTween.h"
#include "game/widgets/LivesCounter.h"

namespace Tintwise::Monos {

using Core::AnalyticsScreenNames;

// ---- Life ------------------------------------------------------------------------------------

void MainMenu::awake() {
  sceneTransitionsManager = Utils::ScenesTransitionsManager::Instance();
  playerManager = Core::PlayerSaveManager::Instance();
  levelsDataManager = Core::LevelsDataManager::Instance();
  gameManager = Core::GameManager::Instance();
  analyticsManager = Core::AnalyticsEventsManager::Instance();
  adsManager = Core::AdsManager::Instance();
  FindChallengesCanvas();
  DisableUI();
  if (sceneTransitionsManager)
    sceneLoaded = sceneTransitionsManager->OnSceneLoaded.connect(this, &MainMenu::ActivateUI);
  // Subscribed for the menu's whole life: a progress reset reloads the catalogue.
  if (levelsDataManager) {
    levelsLoaded = levelsDataManager->OnLevelsLoaded.connect(this, &MainMenu::EnableButtons);
    challengesLoaded =
        levelsDataManager->OnChallengesLoaded.connect(this, &MainMenu::UpdateAllChallenges);
  }
  SetPlayButtonsOn(LevelsReady());
  if (auto* app = world().service<engine::App>()) {
    backPressed = app->back_pressed().connect(this, &MainMenu::OnBack);
    moreGamesKeys = app->key_pressed().connect(this, &MainMenu::ScrollMoreGames);
  }
}

void MainMenu::start() {
  RegisterAdListeners();
  UpdateAllChallenges();
  if (auto* remote = Core::RemoteConfigManager::Instance()) {
    crossPromotion = remote->myAction.connect(this, &MainMenu::LoadCrossPromotionButtons);
    if (remote->crossPromotionLoaded) LoadCrossPromotionButtons();
  }
}

void MainMenu::on_destroy() {
  // The connections go with their members; the ad service is not an engine event.
  RemoveAdListeners();
}

// Every canvas below the menu, hidden ones included, in hierarchy order: the last one found is
// the challenges menu's.
void MainMenu::FindChallengesCanvas() {
  engine::Object* last = nullptr;
  Walk(object(), [&](engine::Object& o) {
    if (o.get_component<engine::ui::Canvas>()) {
      engine::log::info(std::string(kLogPrefix) + o.name());
      last = &o;
    }
  });
  if (last) challengesCanvas = last;
  Show(challengesCanvas, false);
}

void MainMenu::DisableUI() {
  for (engine::Object* o : {settingsCanvas, disclaimerCanvas, tutorialCanvas, challengesCanvas,
                            trMoregamesPanel, menuObject})
    Show(o, false);
}

void MainMenu::RegisterAdListeners() {
  videoListeners.Register(
      adsManager, *this, [this](const engine::services::Reward&) { challenges.OnVideoFinished(); },
      [this] { challenges.OnAdLoad(); }, [this] { challenges.OnAdClose(); });
}

void MainMenu::RemoveAdListeners() {
  videoListeners.Remove();
}

// ---- Opening ---------------------------------------------------------------------------------

// The catalogue's own state, not only the flag: the story may have loaded before this menu.
bool MainMenu::LevelsReady() const {
  return levelsDataManager && levelsDataManager->StoryLoaded();
}

// A challenge entry plays (or unlocks) a challenge, whose list is read after the story's.
bool MainMenu::ChallengesReady() const {
  return LevelsReady() && levelsDataManager->ChallengesLoaded();
}

// Play, shop and the challenge entries ask for the catalogue: they stay off while it loads.
void MainMenu::SetPlayButtonsOn(bool on) {
  for (engine::ui::Button* button : {playButton, shopButton})
    if (button) button->set_interactable(on);
  UpdateAllChallenges();
}

void MainMenu::EnableButtons() {
  if (!playButton || !levelsDataManager) return;
  levelsDataManager->LevelsLoaded = true;
  SetPlayButtonsOn(true);
}

void MainMenu::ActivateUI(const Configs::SceneLoadingConfig& sceneConfig) {
  if (sceneConfig.sceneName != Configs::SceneNames::kMainMenu || !playerManager || Leaving())
    return;
  if (playerManager->IntroTutorialDone() != 0) {
    Show(tutorialCanvas, false);
    Init();
  } else {
    Show(tutorialCanvas, true);
    SetScreenName(AnalyticsScreenNames::TUTORIAL);
  }
}

void MainMenu::Init() {
  Show(menuObject, true);
  if (lifesCounter && playerManager)
    lifesCounter->Refresh(playerManager->PlayerData().DefaultGameLifes);
  SetPlayButtonsOn(LevelsReady());
  if (!Shown(settingsCanvas)) {
    if (auto* sound = Core::SoundManager::Instance()) sound->PlaySound(Core::Sounds::TINTWISE);
    SetScreenName(AnalyticsScreenNames::MAIN_MENU);
  } else {
    SetScreenName(AnalyticsScreenNames::SETTINGS);
  }
  if (gameManager) gameManager->SetCurrentGameType(Core::GameType::DEFAULT);
}

// ---- Play and shop -------------------------------------------------------------------------

// The play button plays the story, whatever was played last.
void MainMenu::Play() {
  if (Refused() || !LevelsReady()) return;
  if (gameManager) {
    gameManager->SetCurrentGameType(Core::GameType::DEFAULT);
    gameManager->SetItIsChallenge(false);
  }
  PlayGame();
}

// The current game (the story, or the challenge just set) after the button's tween.
void MainMenu::PlayGame() {
  RemoveAdListeners();
  AfterTween([this] { SwitchTo(Configs::SceneNames::kGame, /*autoClear=*/false); });
}

void MainMenu::Shop() {
  if (Refused() || !LevelsReady()) return;
  RemoveAdListeners();
  AfterTween([this] { SwitchTo(Configs::SceneNames::kShop, /*autoClear=*/true); });
}

const char* MainMenu::StateName(State state) {
  switch (state) {
    case State::READY:
      return "READY";
    case State::BUSY:
      return "BUSY";
    case State::LEAVING:
      return "LEAVING";
  }
  return "?";
}

void MainMenu::AfterTween(std::function<void()> action) {
  state = State::BUSY;
  // Named: the callback owns `action` (see engine::kSafeRoutineCallable).
  std::function<void(float)> atTheEnd = [this, action = std::move(action)](float value) {
    if (value < 1 || state != State::BUSY) return;  // acts once, at the end
    state = State::READY;
    action();
  };
  start_routine(Utils::ShortTween::Play(0.3, atTheEnd));
}

// Loads `target` with its own load mode, then unloads "MainMenu". The scene manager hosts both
// steps; they capture no part of the menu. A switch that fails gives the menu back.
void MainMenu::SwitchTo(const char* target, bool autoClear) {
  if (!sceneTransitionsManager) return;
  state = State::LEAVING;
  challenges.ForgetPendingReward();
  Utils::ScenesTransitionsManager::SceneSwitch request;
  request.from = Configs::SceneNames::kMainMenu;
  request.to = target;
  request.showLoaderObj = true;
  request.autoClear = autoClear;
  request.owner = this;
  request.onFailed = [this] { SwitchFailed(); };
  if (!sceneTransitionsManager->SwitchScene(std::move(request))) SwitchFailed();
}

// The target never came: the menu is the player's again, its buttons as the catalogue allows.
void MainMenu::SwitchFailed() {
  if (!Leaving()) return;
  state = State::READY;
  RegisterAdListeners();
  UpdateAllChallenges();  // the entries as the catalogue and the ads allow
}

// ---- Keys ------------------------------------------------------------------------------------

// Escape closes the panel on top; on the bare main menu (and in the tutorial) it does nothing.
void MainMenu::OnBack() {
  if (Leaving()) return;
  if (Shown(confirmPopUp)) {
    CancelPopUp();
  } else if (Shown(disclaimerCanvas)) {
    CloseDisclaimer();
  } else if (Shown(trMoregamesPanel)) {
    CloseMoreGames();
  } else if (Shown(settingsCanvas)) {
    BackFromSettings();
  } else if (Shown(challengesCanvas)) {
    BackFromChallenges();
  }
}

// ---- Helpers ---------------------------------------------------------------------------------

void MainMenu::SetScreenName(const char* name) {
  if (analyticsManager) analyticsManager->SetCurrentScreenName(name);
}

void MainMenu::Show(engine::Object* object, bool on) {
  if (object) object->set_active(on);
}

void MainMenu::Walk(engine::Object& from, const std::function<void(engine::Object&)>& visit) {
  visit(from);
  for (size_t i = 0; i < from.child_count(); ++i) Walk(from.child(i), visit);
}

bool MainMenu::Shown(const engine::Object* object) {
  return object && object->active_self();
}

}  // namespace Tintwise::Monos
