// The game screen's life (creation, frame, destruction), its phase, the layout of one icon,
// and the thin entries the controls call, each handed to the part it belongs to.
#include "game/screens/GameUI.h"

#include <algorithm>
#include <set>

#include "engine/app/app.h"
#include "engine/core/log.h"
#include "engine/core/world.h"
#include "engine/fx/animator.h"
#include "engine/ui/horizontal_layout.h"
#include "engine/ui/image.h"
#include "engine/ui/selectable.h"
#include "engine/ui/text.h"
#include "game/configs/SceneNames.h"
#include "game/core/AnalyticsEventsManager.h"
#include "game/core/GameManager.h"
#include "game/core/LevelsDataManager.h"
#include "game/core/PlayerSaveManager.h"
#include "game/core/SoundManager.h"
#include "game/frame/ScenesTransitionsManager.h"
#include "game/screens/ColorSymbols.h"
#include "game/screens/RateUs.h"
#include "game/text/Texts.h"

namespace Tintwise::Monos {

using Core::LevelDataInfo;

// ---- Life ------------------------------------------------------------------------------------

void GameUI::awake() {
  sceneTransitionsManager = Utils::ScenesTransitionsManager::Instance();
  gameManager = Core::GameManager::Instance();
  levelsDataManager = Core::LevelsDataManager::Instance();
  playerSaveManager = Core::PlayerSaveManager::Instance();
  adsManager = Core::AdsManager::Instance();
  analyticsManager = Core::AnalyticsEventsManager::Instance();
  ResetGameUIInfo();
  if (sceneTransitionsManager)
    sceneLoaded = sceneTransitionsManager->OnSceneLoaded.connect(this, &GameUI::ActivateUI);
  if (gameManager) gameFinished = gameManager->OnGamefinished.connect(this, &GameUI::GameFinished);
  if (auto* app = world().service<engine::App>()) {
    backPressed = app->back_pressed().connect(this, &GameUI::OnBack);
    keyPressed = app->key_pressed().connect(this, &GameUI::OnKey);
  }
  if (playerSaveManager)
    countDownFinish =
        playerSaveManager->OnCountDownFinish.connect([this] { lives.OnCountDownFinish(); });
  if (rateUs) rateUs->SetGameUIRef(this);
  RegisterAdListeners();
  lives.Awake();
  if (gameManager && gameManager->ItIsChallenge()) Show(lvlNumberText, false);
}

void GameUI::start() {
  auto rest = [](engine::Object* wave) {
    auto* rect = wave ? wave->get_component<engine::ui::RectTransform>() : nullptr;
    return rect ? rect->world_position() : engine::Vec2{};
  };
  waveOneOriginalPosition = rest(waveOneTransform);
  waveTwoOriginalPosition = rest(waveTwoTransform);
  lives.SetVideoButtonsReady(adsManager && adsManager->VideoRewardIsLoaded());
}

void GameUI::update() {
  palette.Update();
  lives.Update();
  UpdateWaves();
}

void GameUI::on_destroy() {
  // The connections go with their members; the ad service is not an engine event.
  RemoveAdListeners();
}

void GameUI::RegisterAdListeners() {
  // Delivered on the main thread, and only while this screen lives.
  videoListeners.Register(
      adsManager, *this, [this](const engine::services::Reward&) { lives.OnAdRewardWork(); },
      [this] { lives.SetVideoButtonsReady(true); }, [this] { lives.SetVideoButtonsReady(false); });
}

void GameUI::RemoveAdListeners() {
  videoListeners.Remove();
}

// ---- Opening ---------------------------------------------------------------------------------

void GameUI::ActivateUI(const Configs::SceneLoadingConfig& sceneConfig) {
  if (sceneConfig.sceneName != Configs::SceneNames::kGame || !gameManager || Leaving()) return;
  OpenCurrentIcon();
}

void GameUI::OpenCurrentIcon() {
  gameManager->ForgetSkippedRecords();  // looked at anew: the level file may have been put right
  start_routine(gameManager->GetCurrentLvlDataInfo([this] { StartGame(); }));
}

void GameUI::StartGame() {
  auto icon = Icon();
  if (!icon || !PlayableOrSkipped(*icon)) return;
  playedGameType = gameManager->CurrentGameType();
  // The slider's track and its fill fade together: a fill left alone floats as a bar.
  if (lvlSlider) {
    const uint8_t alpha = gameManager->ItIsChallenge() ? 0 : 255;
    if (auto* image = lvlSlider->get_component<engine::ui::Image>()) image->color.a = alpha;
    if (lvlSlider->fill_rect)
      if (auto* fill = lvlSlider->fill_rect->object().get_component<engine::ui::Image>())
        fill->color.a = alpha;
  }
  NextIconProcess();
  // Above icon 1 the whole level display is brought up to date; icon 1 keeps the slider empty
  // but still names the level, which a story started over keeps.
  if (ShownIconNumber() > 1)
    win.RefreshPlayerLevelInfo(GameWin::LevelRise::NONE);
  else
    win.ShowPlayerLevel(playerSaveManager->PlayerData().Level);
  // Every color placed before the screen was left: the icon is won as it stands.
  if (palette.LayerCounter() == static_cast<int>(icon->ResultColors.Count())) win.CheckForWonGame();
}

// What keeps an icon from being shown on this screen, or "".
std::string GameUI::UnplayableReason(const LevelDataInfo& icon) const {
  // A result color missing from the candidates is refused with its record, by LevelFile.
  const std::vector<int>& candidates = *icon.AvailableColors;
  std::string reason;
  // Repeats need no slot of their own, just as PaletteOrder drops them: candidates 3, 6, 6 take
  // two slots.
  const std::set<int> distinct(candidates.begin(), candidates.end());
  if (distinct.size() > availableColors.size())
    reason = std::to_string(distinct.size()) + " candidate colors for " +
             std::to_string(availableColors.size()) + " palette slots";
  const size_t results = icon.ResultColors.Count();
  // Each result color needs both a layer and a case, so the shorter of the two lists sets the
  // limit. If both checks fail, this reason replaces the palette's.
  if (results > iconLayers.size() || results > guessedColorCases.size())
    reason = std::to_string(results) + " result colors for " +
             std::to_string(std::min(iconLayers.size(), guessedColorCases.size())) + " cases";
  return reason;
}

// An icon the screen cannot show is passed over with an error line, never left half-made.
bool GameUI::PlayableOrSkipped(const LevelDataInfo& icon) {
  std::string reason = UnplayableReason(icon);
  if (reason.empty()) return true;
  start_routine(SkipIcon("icon " + std::to_string(ShownIconNumber()) + " (" + icon.IconName +
                         ") skipped: " + reason));
  return false;
}

// Only for this visit: the saved icon number stays where it is (see GameManager::SkipRecord).
// The records after it are looked at without their pictures, up to the first one the screen can
// show, so a file of unplayable records is passed over at once, with a few lines, not one
// line and one picture load per record.
engine::Routine GameUI::SkipIcon(std::string reason) {
  constexpr int kNamedSkips = 5;
  engine::log::error(kLogPrefix + reason);
  SetPhase(Phase::LIFE_CHECK);  // nothing to play until an icon is laid out
  gameManager->SkipRecord();
  int quiet = 0;
  const int count = gameManager->CurrentLvlDataLenght();
  for (int n = ShownIconNumber(); n <= count; n = ShownIconNumber()) {
    std::shared_ptr<LevelDataInfo> next = gameManager->RecordAt(n);
    const std::string why = next ? UnplayableReason(*next) : "no such record";
    if (why.empty()) break;
    if (gameManager->SkippedRecords() < kNamedSkips)
      engine::log::error(std::string(kLogPrefix) + "icon " + std::to_string(n) + " (" +
                         (next ? next->IconName : std::string("?")) + ") skipped: " + why);
    else
      ++quiet;
    gameManager->SkipRecord();
  }
  if (quiet > 0)
    engine::log::error(kLogPrefix + std::to_string(quiet) +
                       " more icons skipped, for the same kind of reason");
  if (ShownIconNumber() > count) {
    ShowNothingPlayable();
    co_return;
  }
  co_await gameManager->GetCurrentLvlDataInfo([this] { StartGame(); });
}

// Every icon from the saved one on is unplayable (a broken level file): said on the screen,
// with the way back to the menu; the progress is left as it was.
void GameUI::ShowNothingPlayable() {
  engine::log::error(std::string(kLogPrefix) + "no icon from " +
                     std::to_string(playerSaveManager->GetIconNumber()) +
                     " on can be shown; the saved progress is kept");
  HideLayers(iconLayers);
  Show(iconGuessed, false);
  if (iconNumberText)
    iconNumberText->set_phrase(Tr("game.icon_stacked", {playerSaveManager->GetIconNumber()}));
  Show(nothingPlayableCanvas, true);
}

int GameUI::ShownIconNumber() const {
  return playerSaveManager->GetIconNumber() + (gameManager ? gameManager->SkippedRecords() : 0);
}

void GameUI::NextIconProcess() {
  auto icon = Icon();
  if (!icon || !PlayableOrSkipped(*icon)) return;
  win.Reset();
  lives.NewIcon();
  ResetGameUIInfo();
  // The hearts show the saved lives from the first frame; the life check redraws them later.
  lives.UpdateLifes();
  lives.StartLifeCheck();
  RefreshPowersInfo();
  if (iconNumberText) {
    iconNumberText->set_phrase(Tr("game.icon_stacked", {ShownIconNumber()}));
    if (playerSaveManager->testIcons)
      iconNumberText->set_text(Texts::Say(world(), *iconNumberText->phrase()) + "/" +
                               std::to_string(gameManager->CurrentLvlDataLenght()));
  }
  HideLayers(iconLayers);
  palette.LayOut();
  SetPhase(HasLives() ? Phase::PLAYING : Phase::LIFE_CHECK);
}

void GameUI::ResetGameUIInfo() {
  palette.DropQueuedKey();
  for (auto* overlay : {winScreenCanvas, helpScreenCanvas, rouletteCanvas, noLifesCanvas,
                        congratsCanvas, nothingPlayableCanvas})
    Show(overlay, false);
  // The win screen lets go of the icon it showed: an earlier icon's pictures are not kept.
  if (iconGuessedWin) iconGuessedWin->sprite = nullptr;
  HideLayers(iconLayersWin);
  for (auto* heart : lifeHearts) Show(heart, false);
  for (auto* caseImage : guessedColorCases) {
    if (!caseImage) continue;
    if (caseImage->object().child_count() > 0) caseImage->object().child(0).set_active(false);
    Show(caseImage, false);
  }
  for (auto* slot : availableColors) {
    if (!slot) continue;
    slot->object().transform().scale_x = slot->object().transform().scale_y = 1;
    Show(slot, false);
  }
}

// Hidden layers drop their sprites, so the pictures of an icon with more layers than the next
// are freed with it rather than kept behind the screen.
void GameUI::HideLayers(const std::vector<engine::ui::Image*>& layers) {
  for (auto* layer : layers) {
    if (!layer) continue;
    layer->sprite = nullptr;
    Show(layer, false);
  }
}

void GameUI::RefreshPowersInfo() {
  const auto& data = playerSaveManager->PlayerData();
  if (hammersAmountText) hammersAmountText->set_text(std::to_string(data.EraserAmount));
  if (paintBrushesAmountText)
    paintBrushesAmountText->set_text(std::to_string(data.PaintbrushAmount));
}

void GameUI::DisableUI() {
  object().set_active(false);
}

// ---- The controls' entries, handed to their parts ---------------------------------------------

void GameUI::PressColor(engine::ui::Image* slot) {
  palette.PressColor(slot);
}
void GameUI::UseHammer() {
  palette.UseHammer();
}
void GameUI::UsePaintbrush() {
  palette.UsePaintbrush();
}
void GameUI::NextIcon() {
  win.NextIcon();
}
void GameUI::GameFinished(Core::GameType gameType) {
  win.GameFinished(gameType);
}
void GameUI::PressChanceRouletteButton() {
  lives.PressChanceRouletteButton();
}
void GameUI::CallVideoForRouletteBonus() {
  lives.CallVideoForRouletteBonus();
}
void GameUI::SpinRouletteAndGetBonus() {
  lives.SpinRouletteAndGetBonus();
}
void GameUI::SpinRouletteV2() {
  lives.SpinRouletteV2();
}
void GameUI::UpdateLifes() {
  lives.UpdateLifes();
}
void GameUI::AddLifesToPlayer(int lifes) {
  lives.AddLifesToPlayer(lifes);
}

// ---- Shared helpers --------------------------------------------------------------------------

std::shared_ptr<LevelDataInfo> GameUI::Icon() const {
  // The caller shares ownership, so the record stays alive while it is in use even if the manager
  // moves to another icon.
  return gameManager ? gameManager->CurrentLvlDataInfo() : nullptr;
}

const char* GameUI::PhaseName(Phase phase) {
  switch (phase) {
    case Phase::PLAYING:
      return "PLAYING";
    case Phase::FLYING:
      return "FLYING";
    case Phase::LIFE_CHECK:
      return "LIFE_CHECK";
    case Phase::NO_LIVES:
      return "NO_LIVES";
    case Phase::WHEEL:
      return "WHEEL";
    case Phase::WINNING:
      return "WINNING";
    case Phase::LEAVING:
      return "LEAVING";
  }
  return "?";
}

bool GameUI::CanAct() const {
  return phase == Phase::PLAYING && !OverlayShown() && HasLives();
}

bool GameUI::CanOpenShop() const {
  return (phase == Phase::PLAYING || phase == Phase::NO_LIVES) && !lives.RouletteSpinning();
}

void GameUI::SetPhase(Phase next) {
  (phase == Phase::LEAVING ? resumePhase : phase) = next;
}

void GameUI::EndPhase(Phase ended) {
  Phase& holding = phase == Phase::LEAVING ? resumePhase : phase;
  if (holding == ended) holding = Phase::PLAYING;
}

GameUI::Phase GameUI::Holding() const {
  return phase == Phase::LEAVING ? resumePhase : phase;
}

bool GameUI::HasLives() const {
  return playerSaveManager && playerSaveManager->GetLifes() > 0;
}

bool GameUI::OverlayShown() const {
  for (auto* overlay : {winScreenCanvas, helpScreenCanvas, rouletteCanvas, noLifesCanvas,
                        congratsCanvas, loseChallengePanel, nothingPlayableCanvas})
    if (overlay && overlay->active_self()) return true;
  return rateUs && rateUs->Shown();
}

void GameUI::Show(engine::Object* object, bool on) {
  // Accepts null, and leaves an object alone that is already in the wanted state, so callers need
  // not check either.
  if (object && object->active_self() != on) object->set_active(on);
}

void GameUI::PlaySound(Core::Sounds sound) const {
  if (auto* sounds = Core::SoundManager::Instance()) sounds->PlaySound(sound);
}

void GameUI::RiseGameplayEvent(Core::AnalyticsEventsManager::CustomEvent event) {
  if (!analyticsManager) return;
  const auto& data = playerSaveManager->PlayerData();
  event.missionLevel = event.iconMaxCompleted = ShownIconNumber();
  event.missionType = analyticsManager->MissionType();
  event.resourceBalanceLifes = analyticsManager->LifesResources();
  event.resourceBalanceHammer = data.EraserAmount;
  event.resourceBalanceBrush = data.PaintbrushAmount;
  analyticsManager->RiseCustomEvent(event);
}

void GameUI::SetScreenName(const char* name) {
  if (analyticsManager) analyticsManager->SetCurrentScreenName(name);
}

}  // namespace Tintwise::Monos
