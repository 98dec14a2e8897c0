// The settings panel: the sound and color-blind switches, the disclaimer, the reset of all
// progress behind its confirmation, and the tutorial replay.
#include "engine/core/log.h"
#include "engine/core/world.h"
#include "engine/io/prefs_store.h"
#include "game/configs/SceneNames.h"
#include "game/core/GameManager.h"
#include "game/core/LevelsDataManager.h"
#include "game/core/PlayerSaveManager.h"
#include "game/core/SoundManager.h"
#include "game/core/StoreKeys.h"
#include "game/frame/ScenesTransitionsManager.h"
#include "game/frame/ShortTween.h"
#include "game/screens/MainMenu.h"
#include "game/screens/Tutorial.h"
#include "game/text/Texts.h"
#include "game/widgets/LivesCounter.h"
#include "game/widgets/Toast.h"
#include "game/widgets/ToggleButton.h"

namespace Tintwise::Monos {

using Core::AnalyticsScreenNames;

// ---- Opening and closing -----------------------------------------------------------------

void MainMenu::Settings() {
  if (Refused()) return;
  AfterTween([this] {
    Show(settingsCanvas, true);
    ShowStoredSwitches();
  });
  SetScreenName(AnalyticsScreenNames::SETTINGS);
}

// The switches show what is stored: sound off when "SoundEnabled" holds 0 (otherwise as they
// are, on after start-up); the color-blind symbols on only when stored as 1.
void MainMenu::ShowStoredSwitches() {
  if (!playerManager) return;
  engine::PrefsStore& store = playerManager->Store();
  if (soundButton && store.has_key(Core::Keys::SoundEnabled) &&
      store.get_int(Core::Keys::SoundEnabled) == 0)
    soundButton->SetPressed();
  if (colorBlindButton && store.get_int(Core::Keys::ColorBlindAssist) != 1)
    colorBlindButton->SetPressed();
}

void MainMenu::BackFromSettings() {
  if (Refused()) return;
  AfterTween([this] { Show(settingsCanvas, false); });
  SetScreenName(AnalyticsScreenNames::MAIN_MENU);
}

// ---- Disclaimer ----------------------------------------------------------------------------

void MainMenu::Disclaimer() {
  if (Leaving() || Shown(confirmPopUp)) return;
  Show(disclaimerCanvas, true);
  SetScreenName(AnalyticsScreenNames::DISCLAIMER);
}

void MainMenu::CloseDisclaimer() {
  Show(disclaimerCanvas, false);
  SetScreenName(AnalyticsScreenNames::SETTINGS);
}

// ---- Reset of all progress -----------------------------------------------------------------

void MainMenu::ShowConfirmPopUp() {
  if (!Leaving()) Show(confirmPopUp, true);
}

void MainMenu::CancelPopUp() {
  Show(confirmPopUp, false);
}

void MainMenu::OkPopUp() {
  if (Leaving()) return;
  Show(confirmPopUp, false);
  ResetGame();
}

void MainMenu::ResetGame() {
  if (Leaving() || Shown(confirmPopUp) || !playerManager || !levelsDataManager) return;
  playerManager->ResetGameData();
  if (resetDoneToast) resetDoneToast->Show(Tr("settings.reset_done"));
  if (lifesCounter) lifesCounter->Refresh(playerManager->PlayerData().DefaultGameLifes);
  challenges.RefreshUnlockedChallengesFromLevel();
  // A load still under way reads the same files (the progress plays no part in them): it is left
  // to finish rather than started again.
  const auto progress = levelsDataManager->LoadingProgress();
  if (progress.done < progress.total) return;
  levelsDataManager->LevelsLoaded = false;
  levelsDataManager->ResetLevelsData();
  SetPlayButtonsOn(LevelsReady());  // after the catalogue was emptied: the entries read it
}

// ---- Tutorial replay -------------------------------------------------------------------------

void MainMenu::Tutorial() {
  if (Refused()) return;
  AfterTween([this] {
    if (Shown(confirmPopUp) || !playerManager || !sceneTransitionsManager) return;
    Show(settingsCanvas, false);
    playerManager->ResetTutorial();
    auto* tutorial = tutorialCanvas ? tutorialCanvas->get_component<Monos::Tutorial>() : nullptr;
    if (tutorial) tutorial->Reset();
    auto record = sceneTransitionsManager->nameScenesDict.find(Configs::SceneNames::kMainMenu);
    if (record == sceneTransitionsManager->nameScenesDict.end()) return;
    Show(menuObject, false);  // the tutorial opens the menu again when it ends
    ActivateUI(*record->second);
  });
}

// ---- Switches --------------------------------------------------------------------------------

void MainMenu::CheckSound() {
  if (!soundButton || !playerManager) return;
  const bool on = soundButton->isOn();
  if (on)
    Unmute();
  else
    Mute();
  playerManager->SetSoundEnabled(on);
}

void MainMenu::Mute() {
  if (auto* sound = Core::SoundManager::Instance()) sound->Mute();
}

void MainMenu::Unmute() {
  if (auto* sound = Core::SoundManager::Instance()) sound->Unmute();
}

void MainMenu::SwitchSound() {
  auto* sound = Core::SoundManager::Instance();
  if (sound && sound->Muted())
    Unmute();
  else
    Mute();
}

void MainMenu::CheckColorBlindAssist() {
  if (!colorBlindButton || !playerManager) return;
  playerManager->SetColorBlindAssist(colorBlindButton->isOn());
}

void MainMenu::NextLanguage() {
  const auto* strings = world().service<engine::text::Strings>();
  if (Leaving() || Shown(confirmPopUp) || !strings || strings->languages().empty()) return;
  const auto& languages = strings->languages();
  size_t next = 0;
  for (size_t i = 0; i < languages.size(); ++i)
    if (languages[i].code == strings->language()) next = (i + 1) % languages.size();
  // Every label says its phrase again in the new language at its next draw.
  Texts::ChooseLanguage(world(), languages[next].code);
}

}  // namespace Tintwise::Monos
