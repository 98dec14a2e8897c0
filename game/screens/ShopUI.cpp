/*
 * Shows the player's progress and trades one rewarded video for one life, driven by scene, Back
 * and advertising notices. The panel stays hidden until the scene manager announces the shop's
 * scene, which also refreshes the numbers. Two flags steer the rest: one says that a video started
 * here still awaits its reward, the other that the shop is being left, which blocks presses and
 * rewards. Leaving drops the ad listeners before the switch is requested, and a failed switch
 * restores them together with the button.
 */
#include "game/screens/ShopUI.h"

#include <cmath>

#include "engine/app/app.h"
#include "engine/core/log.h"
#include "engine/core/world.h"
#include "engine/ui/selectable.h"
#include "engine/ui/text.h"
#include "game/configs/SceneNames.h"
#include "game/core/AnalyticsEventsManager.h"
#include "game/core/PlayerSaveManager.h"
#include "game/frame/ScenesTransitionsManager.h"
#include "game/frame/ShortTween.h"
#include "game/text/Texts.h"
#include "game/widgets/LivesCounter.h"

namespace Tintwise::Monos {

namespace {
void Log(const std::string& line) {
  engine::log::info(ShopUI::kLogPrefix + line);
}
}  // namespace

void ShopUI::awake() {
  sceneTransitionsManager = Utils::ScenesTransitionsManager::Instance();
  analyticsManager = Core::AnalyticsEventsManager::Instance();
  adsManager = Core::AdsManager::Instance();
  if (shopObject) shopObject->set_active(false);
  if (sceneTransitionsManager)
    sceneLoaded = sceneTransitionsManager->OnSceneLoaded.connect(this, &ShopUI::ActivateUI);
  playerManager = Core::PlayerSaveManager::Instance();
  // A video may have finished loading before the listeners exist, so the button starts from the
  // current state instead of waiting for a notice.
  SetVideoButton(adsManager && adsManager->VideoRewardIsLoaded());
  if (adsManager) {
    RegisterAdListeners();
    Log("eventos suscritos en Awake");
  }
  if (auto* app = world().service<engine::App>())
    backPressed = app->back_pressed().connect(this, &ShopUI::BackRoutine);
}

void ShopUI::on_destroy() {
  RemoveAdListeners();
  Log("eventos desuscritos en OnDestroy");
}

void ShopUI::RegisterAdListeners() {
  // The reward's own content is ignored: the shop decides what a video is worth.
  videoListeners.Register(
      adsManager, *this, [this](const engine::services::Reward&) { OnAdRewarded(); },
      [this] { OnAdLoaded(); }, [this] { OnAdClose(); });
}

void ShopUI::RemoveAdListeners() {
  videoListeners.Remove();
}

void ShopUI::ActivateUI(const Configs::SceneLoadingConfig& sceneConfig) {
  // The announcement covers other scenes too, and one that comes while the shop is being left must
  // not open it again.
  if (sceneConfig.sceneName != Configs::SceneNames::kShop || leaving) return;
  if (shopObject) shopObject->set_active(true);
  RefreshLevelsData();
  if (analyticsManager) analyticsManager->SetCurrentScreenName("shop");
}

// The icon number of the game being played; the slider is the way through its current ten.
void ShopUI::RefreshLevelsData() {
  if (!playerManager) return;
  const int n = playerManager->GetIconNumber();
  if (iconNumberText) iconNumberText->set_phrase(Tr("shop.icon", {n}));
  if (lvlSlider) {
    // Icon 37 gives 36 / 10 = 3.6, and dropping the whole part sets the slider to 0.6; icon 31
    // gives 3.0 and an empty slider.
    const float progress = static_cast<float>(n - 1) / 10.0f;
    lvlSlider->set_value_without_notify(n % 10 == 0 ? 0 : progress - std::floor(progress));
  }
  if (lvlNumberText)
    lvlNumberText->set_phrase(Tr("shop.level", {playerManager->PlayerData().Level + 1}));
  if (lifesCounter) lifesCounter->Refresh(playerManager->PlayerData().DefaultGameLifes);
}

void ShopUI::update() {
  if (!gradientMat) return;
  const double t = world().time().time() * gradientSpeed;
  // Only the fraction is kept, so the offset stays below 1 and loses no precision as the clock
  // grows. At the default speed one full width takes 20 seconds; after 30 seconds the offset is
  // about 0.5.
  gradientMat->set_main_texture_offset({static_cast<float>(t - std::floor(t)), 0});
}

// ---- Back ------------------------------------------------------------------------------------

void ShopUI::BackRoutine() {
  if (routineIsActive || leaving) return;
  // Held for the tween, this refuses a second Back and also a video press.
  routineIsActive = true;
  start_routine(Utils::ShortTween::Play(0.3, [this](float value) {
    if (value < 1) return;
    routineIsActive = false;
    Back();
  }));
}

// To where the shop was opened from. A switch that fails gives the shop back.
void ShopUI::Back() {
  if (leaving || !sceneTransitionsManager) return;
  RemoveAdListeners();
  Log("eventos desuscritos en Back");
  leaving = true;
  // Gives up any reward still awaited; a failed switch does not bring it back.
  videoStarted = false;
  SetVideoButton(false);
  const auto* previous = sceneTransitionsManager->PreviousScene();
  Utils::ScenesTransitionsManager::SceneSwitch request;
  request.from = Configs::SceneNames::kShop;
  // With no previous scene known, Back leads to the game.
  request.to = previous && previous->sceneName == Configs::SceneNames::kMainMenu
                   ? Configs::SceneNames::kMainMenu
                   : Configs::SceneNames::kGame;
  request.showLoaderObj = true;
  request.autoClear = true;
  request.owner = this;
  request.onFailed = [this] { SwitchFailed(); };
  // A failure can arrive as a false result or through onFailed; both end in SwitchFailed, where
  // the test of leaving makes a second report harmless.
  if (!sceneTransitionsManager->SwitchScene(std::move(request))) SwitchFailed();
}

void ShopUI::SwitchFailed() {
  if (!leaving) return;
  // Must be cleared before the button is set, since SetVideoButton keeps it disabled while leaving
  // holds.
  leaving = false;
  RegisterAdListeners();
  SetVideoButton(adsManager && adsManager->VideoRewardIsLoaded());
}

// ---- The video offer -----------------------------------------------------------------------

void ShopUI::ShowVideo() {
  if (leaving || routineIsActive || videoStarted) return;
  if (!adsManager || !adsManager->ShowRewardedVideo()) {
    Log("Error playing video");
    return;
  }
  // Set only once the ads manager has accepted the show, so a refused one leaves no reward
  // awaited.
  videoStarted = true;
}

void ShopUI::SetVideoButton(bool on) {
  if (oneVideoOneLifeButton) oneVideoOneLifeButton->set_interactable(on && !leaving);
}

void ShopUI::OnAdLoaded() {
  SetVideoButton(true);
  Log("Video cargado");
}

void ShopUI::OnAdClose() {
  // Closing ends the wait: a reward counts only if its notice comes before this one. The button
  // then stays off until another video is loaded.
  videoStarted = false;
  SetVideoButton(false);
  Log("Video cerrado");
}

void ShopUI::OnAdRewarded() {
  SetVideoButton(false);
  if (!videoStarted || leaving || !playerManager) return;
  // Cleared before the grant, so a repeated notice for the same video adds nothing.
  videoStarted = false;
  // The result is used as the total after the gain: with 4 returned, the counter gets 4 and the
  // event reports 4 now and 3 before.
  const int lives = playerManager->GrantLives(Core::GameType::DEFAULT, 1);
  if (lifesCounter) lifesCounter->Gain(lives, Tr("lives.gained", {1}));
  Log("Video recompensa");
  if (analyticsManager)
    analyticsManager->RiseCustomEvent({.type = Core::AnalyticsEventTypes::EARN_VIRTUAL_CURRENCY,
                                       .name = Core::AnalyticsEventsNames::EARN,
                                       .currencyType = "hearts",
                                       .currencyValue = lives,
                                       .previousCurrencyValue = lives - 1});
}

}  // namespace Tintwise::Monos
