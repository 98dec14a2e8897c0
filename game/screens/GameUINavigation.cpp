// Leaving the game screen (back to the menu, on to the shop), the help overlay, the keyboard,
// and the two waves drifting behind everything.
#include <cmath>
#include <string_view>
#include <utility>

#include "engine/core/log.h"
#include "engine/core/world.h"
#include "engine/fx/animator.h"
#include "engine/ui/image.h"
#include "engine/ui/input.h"
#include "engine/ui/text.h"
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
  if (routineISActive || leaving || rouletteSpinning) return;
  routineISActive = true;
  start_routine(BackToMainRoutine());
}

// After the button's 0.3 seconds the screen leaves, unless a video is playing. (A flight or
// the win sequence does not hold it: progress already made is kept.)
engine::Routine GameUI::BackToMainRoutine() {
  co_await engine::wait_seconds(0.3);
  routineISActive = false;
  if (leaving || rouletteSpinning || (adsManager && adsManager->adIsPlaying())) co_return;
  Show(loseChallengePanel, false);
  const bool challenge = gameManager->ItIsChallenge();
  if (challenge) {
    playerSaveManager->UpdatePlayerData();
    gameManager->SetItIsChallenge(false);
    gameManager->SetCurrentGameType(Core::GameType::DEFAULT);
  }
  Leave("MainMenu");
  if (!challenge || !leaving) co_return;  // no switch started: no loader will come
  // The screen is emptied once the loader hides it: until then the player sees it whole.
  co_await engine::wait_until([this] { return LoaderCoversScreen(); });
  ResetGameUIInfo();
}

bool GameUI::LoaderCoversScreen() const {
  const auto* loader =
      sceneTransitionsManager ? sceneTransitionsManager->loaderScreenAnimator : nullptr;
  return !loader || (loader->is_playing("MoveToCenter") && loader->state_finished());
}

void GameUI::Shop() {
  if (!inputAllowed || leaving || rouletteSpinning) return;
  Leave("Shop");
  if (leaving) DisableUI();
}

// Starts the one switch this screen makes: load `target` beside it, then unload "Game". The
// scene manager hosts both steps; they capture no part of the screen.
void GameUI::Leave(const char* target) {
  if (!sceneTransitionsManager) return;
  auto& scenes = sceneTransitionsManager->nameScenesDict;
  auto from = scenes.find("Game"), to = scenes.find(target);
  if (from == scenes.end() || to == scenes.end()) {
    engine::log::error(std::string(kLogPrefix) + "no scene record for Game or " + target);
    return;
  }
  leaving = true;
  inputAllowed = false;
  RemoveAdListeners();
  const Configs::SceneLoadingConfig* game = from->second;
  const Configs::SceneLoadingConfig* next = to->second;
  // Back takes the game scene's load mode, the shop its own.
  const engine::LoadMode mode = std::string(target) == "Shop" ? next->loadMode : game->loadMode;
  Utils::ScenesTransitionsManager* manager = sceneTransitionsManager;
  manager->start_routine(manager->LoadScene(
      next, mode,
      [manager, game, next](engine::AsyncOperation&) {
        manager->start_routine(manager->UnloadScene(game, next));
      },
      /*showLoaderObj=*/false, /*autoClear=*/true));
}

void GameUI::Help() {
  if (!ActionsAllowed() || OverlayShown()) return;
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
    // A typist means every key: one typed while a color flies waits for the flight to land.
    if (moveColorToCase)
      queuedSlotKey = slot;
    else
      PressSlotKey(slot);
  } else if (key == "H") {
    UseHammer();
  } else if (key == "P") {
    UsePaintbrush();
  }
}

void GameUI::PressSlotKey(int slot) {
  const auto index = static_cast<size_t>(slot);
  if (index < availableColors.size() && availableColors[index] &&
      availableColors[index]->object().active_in_hierarchy())
    PressColor(availableColors[index]);
}

// Input is back after a flight: the latest slot key typed during it is pressed now. When the
// flight completed the icon (or anything else holds input) the key is dropped.
void GameUI::PressQueuedSlotKey() {
  const int slot = std::exchange(queuedSlotKey, -1);
  if (slot >= 0 && ActionsAllowed()) PressSlotKey(slot);
}

// The slot under the pointer shows the key that presses it.
void GameUI::ShowHoveredKey() {
  const auto* input = world().service<engine::ui::Input>();
  for (size_t i = 0; i < slotKeyLabels.size() && i < availableColors.size(); ++i) {
    engine::ui::Image* slot = availableColors[i];
    bool hovered = false;
    if (input && slot && slot->object().active_in_hierarchy() && slot->color.a > 0)
      if (auto* rect = slot->get_component<engine::ui::RectTransform>())
        hovered = rect->contains(input->pointer_position());
    Show(slotKeyLabels[i], hovered);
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
