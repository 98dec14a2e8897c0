// Leaving the game screen (back to the menu, on to the shop) through the one scene switch, the
// help overlay, the keys, and the two waves drifting behind everything.
#include <cmath>
#include <string_view>
#include <utility>

#include "engine/core/log.h"
#include "engine/core/world.h"
#include "engine/fx/animator.h"
#include "engine/ui/image.h"
#include "engine/ui/input.h"
#include "engine/ui/text.h"
#include "game/configs/SceneNames.h"
#include "game/core/AnalyticsEventsManager.h"
#include "game/core/GameManager.h"
#include "game/core/PlayerSaveManager.h"
#include "game/frame/ScenesTransitionsManager.h"
#include "game/screens/GameUI.h"
#include "game/screens/RateUs.h"

namespace Tintwise::Monos {

using Core::AnalyticsScreenNames;

// A spin under way was paid for (a wait or a video): leaving is refused until its lives are in.
void GameUI::BackToMain() {
  if (routineISActive || Leaving() || lives.RouletteSpinning()) return;
  routineISActive = true;
  start_routine(BackToMainRoutine());
}

// After the button's 0.3 seconds the screen leaves, unless a video is playing. (A flight or
// the win sequence does not hold it: progress already made is kept.)
engine::Routine GameUI::BackToMainRoutine() {
  co_await engine::wait_seconds(0.3);
  routineISActive = false;
  if (Leaving() || lives.RouletteSpinning() || (adsManager && adsManager->adIsPlaying())) co_return;
  Show(loseChallengePanel, false);
  const bool challenge = gameManager->ItIsChallenge();
  if (challenge) {
    gameManager->SetItIsChallenge(false);
    gameManager->SetCurrentGameType(Core::GameType::DEFAULT);
  }
  Leave(Configs::SceneNames::kMainMenu);
  if (!challenge || !Leaving()) co_return;  // no switch started: no loader will come
  // The screen is emptied once the loader hides it: until then the player sees it whole.
  co_await engine::wait_until([this] { return LoaderCoversScreen() || !Leaving(); });
  if (!Leaving()) co_return;  // the switch failed meanwhile: the screen is the player's again
  cutWhileLeaving = true;
  ResetGameUIInfo();
}

bool GameUI::LoaderCoversScreen() const {
  const auto* loader =
      sceneTransitionsManager ? sceneTransitionsManager->loaderScreenAnimator : nullptr;
  return !loader || (loader->is_playing("MoveToCenter") && loader->state_finished());
}

void GameUI::Shop() {
  if (!CanOpenShop()) return;
  Leave(Configs::SceneNames::kShop);
  if (Leaving()) DisableUI();
}

// Starts the one switch this screen makes: load `target` beside it, then unload "Game". The
// scene manager hosts both steps; they capture no part of the screen. A switch that fails
// gives the screen back (SwitchFailed).
void GameUI::Leave(const char* target) {
  if (!sceneTransitionsManager || Leaving()) return;
  resumePhase = phase;
  phase = Phase::LEAVING;
  RemoveAdListeners();
  Utils::ScenesTransitionsManager::SceneSwitch request;
  request.from = Configs::SceneNames::kGame;
  request.to = target;
  // Back takes the game scene's load mode, the shop its own.
  request.withSourceLoadMode = std::string_view(target) != Configs::SceneNames::kShop;
  request.showLoaderObj = false;
  request.autoClear = true;
  request.owner = this;
  request.onFailed = [this] { SwitchFailed(); };
  if (!sceneTransitionsManager->SwitchScene(std::move(request))) SwitchFailed();
}

// The target never came: the screen is the player's again, as it was when the switch started.
// What the switch had cut short (the screen emptied under the loader, a win sequence that
// stopped for it) is laid out anew, as when the screen opens.
void GameUI::SwitchFailed() {
  if (!Leaving()) return;
  phase = resumePhase;
  object().set_active(true);
  if (gameManager && (gameManager->CurrentGameType() != playedGameType)) {
    gameManager->SetCurrentGameType(playedGameType);
    gameManager->SetItIsChallenge(!InStory());
  }
  RegisterAdListeners();
  lives.SetVideoButtonsReady(adsManager && adsManager->VideoRewardIsLoaded());
  if (std::exchange(cutWhileLeaving, false) && gameManager) {
    palette.Stop();
    phase = Phase::LIFE_CHECK;  // nothing to play until the icon is laid out again
    OpenCurrentIcon();
  }
}

void GameUI::Help() {
  if (!CanAct()) return;
  Show(helpScreenCanvas, true);
  SetScreenName(AnalyticsScreenNames::HELP);
}

void GameUI::CloseHelp() {
  Show(helpScreenCanvas, false);
  SetScreenName(playedGameType != Core::GameType::DEFAULT ? AnalyticsScreenNames::CHALLENGE_GAME
                                                          : AnalyticsScreenNames::STORY_GAME);
}

// ---- Keys ------------------------------------------------------------------------------------

void GameUI::OnBack() {
  if (helpScreenCanvas && helpScreenCanvas->active_self()) {
    CloseHelp();
  } else if (rateUs && rateUs->Shown()) {
    rateUs->Dismiss();
  } else {
    BackToMain();
  }
}

namespace {

// The palette slot a key presses, in reading order ("1" the first, "0" the tenth), from the
// digit row or the keypad; -1 for any other key.
int SlotOfKey(const std::string& key) {
  static constexpr std::string_view kKeypad = "Keypad ";
  std::string_view digit = key;
  if (digit.starts_with(kKeypad)) digit.remove_prefix(kKeypad.size());
  if (digit.size() != 1 || digit[0] < '0' || digit[0] > '9') return -1;
  return digit[0] == '0' ? 9 : digit[0] - '1';
}

}  // namespace

void GameUI::OnKey(const std::string& key) {
  if (const int slot = SlotOfKey(key); slot >= 0) {
    palette.OnSlotKey(slot);
  } else if (key == "H") {
    UseHammer();
  } else if (key == "P") {
    UsePaintbrush();
  }
}

// ---- Waves -----------------------------------------------------------------------------------

void GameUI::UpdateWaves() {
  UpdateWave(waveOneTransform, waveOne.get(), waveOneOriginalPosition, y_offset_waveOne,
             waveOneUpAndDownSpeed, waveOneRightAndLeftSpeed, waveOnePeriod, counterWaveOne);
  UpdateWave(waveTwoTransform, waveTwo.get(), waveTwoOriginalPosition, y_offset_waveTwo,
             waveTwoUpAndDownSpeed, waveTwoRightAndLeftSpeed, waveTwoPeriod, counterWaveTwo);
}

// Bobs between its rest height and y / 2 below it (canvas y grows downward) and scrolls its
// texture by r over each period P, on the ambient clock: a screen at rest is drawn only at its
// steps.
void GameUI::UpdateWave(engine::Object* wave, engine::fx::Material* material, engine::Vec2 rest,
                        float y, float u, float r, float P, float& c) {
  if (!wave) return;
  c += static_cast<float>(world().time().ambient_delta_time());
  if (y > 0)
    if (auto* rect = wave->get_component<engine::ui::RectTransform>()) {
      const float q = std::fmod(static_cast<float>(world().time().ambient_time()) * u, y);
      const float b = y / 2 - std::abs(q - y / 2);
      rect->set_world_position({rest.x, rest.y + (y / 2 - b)});
    }
  if (material && P > 0) material->set_main_texture_offset({r * c / P, 0});
  if (c > P) c = 0;
}

}  // namespace Tintwise::Monos
