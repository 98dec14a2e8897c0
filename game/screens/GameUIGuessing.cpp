// Color guessing: a press on a palette slot, the reveal of a layer, the flight of the swatch
// into its case, a wrong press, and completion.
#include <algorithm>
#include <cmath>

#include "engine/core/world.h"
#include "engine/fx/animator.h"
#include "engine/io/prefs_store.h"
#include "engine/ui/image.h"
#include "engine/ui/selectable.h"
#include "engine/ui/text.h"
#include "game/core/GameManager.h"
#include "game/core/LevelsDataManager.h"
#include "game/core/PlayerSaveManager.h"
#include "game/core/StoreKeys.h"
#include "game/screens/ColorSymbols.h"
#include "game/screens/GameUI.h"

namespace Tintwise::Monos {

using Core::AnalyticsEventsNames;
using Core::AnalyticsEventTypes;
using Core::Sounds;

namespace {

// A pressed slot stays where it is, invisible and dead, until the next icon is laid out.
void Spend(engine::ui::Image* slot) {
  slot->color = {255, 255, 255, 0};
  HideColorSymbol(*slot);
  if (auto* button = slot->get_component<engine::ui::Button>()) button->set_interactable(false);
}

}  // namespace

// A press ends in one of three ways: test mode plays the whole icon, a right color starts a flight
// (FLYING), and a wrong one costs a life (LIFE_CHECK). Each leaves PLAYING, so a second press is
// refused until that work gives play back.
void GameUI::PressColor(engine::ui::Image* slot) {
  if (!slot || !CanAct()) return;
  const int color = SlotColor(slot);
  // A color already placed or struck out is no longer on the palette.
  if (!ColorSelectable(color)) return;
  if (playerSaveManager->testIcons) {
    SetPhase(Phase::WINNING);
    start_routine(TestIcon());
    RefreshPlayerLevelInfo(LevelRise::AT_ONCE);
    return;
  }
  // Struck out before the color is judged, so right and wrong presses both leave -1 in its place.
  for (int& pressed : Icon()->PressedColors)
    if (pressed == color) pressed = -1;
  if (PressedCorrectColor(slot)) return;
  // Set before the life is taken, so another press cannot cost a second one while the check runs.
  SetPhase(Phase::LIFE_CHECK);
  WrongPress(slot);
}

// Starts the reveal and the flight together and returns true. A false return changes nothing here,
// and PressColor then counts the press as wrong.
bool GameUI::PressedCorrectColor(engine::ui::Image* slot) {
  auto icon = Icon();
  const int color = SlotColor(slot);
  if (!icon || !icon->ResultColors.Contains(color)) return false;
  // Layers and cases fill in the order of the presses, not of ResultColors: the third right color
  // takes iconLayers[2] and guessedColorCases[2], whichever color it is.
  const size_t index = static_cast<size_t>(layerCounter);
  if (index >= iconLayers.size() || index >= guessedColorCases.size()) return false;

  // One of three wipes, drawn for each layer.
  static constexpr struct {
    engine::ui::FillMethod method;
    int origin;
  } kWipes[] = {{engine::ui::FillMethod::Horizontal, engine::ui::kOriginLeft},
                {engine::ui::FillMethod::Vertical, engine::ui::kOriginTop},
                {engine::ui::FillMethod::Radial180, engine::ui::kOriginBottom}};
  // The bound must match the number of entries in kWipes; a fourth wipe is drawn only if it is
  // raised too.
  const auto& wipe = kWipes[world().random().range(0, 3)];
  engine::ui::Image* layer = iconLayers[index];
  layer->type = engine::ui::ImageType::Filled;
  layer->fill_method = wipe.method;
  layer->fill_origin = wipe.origin;
  layer->sprite = icon->ResultColors.Get(color);
  Show(layer, true);
  // A Filled image shows only its fill_amount, so without the animation the layer has to be filled
  // by hand.
  if (auto* animator = layer->get_component<engine::fx::Animator>();
      animator && animator->has_state("Reveal"))
    animator->play("Reveal");
  else
    layer->fill_amount = 1;

  movingColorObj = slot;
  goalColorCaseObj = guessedColorCases[index];
  moveColorToCase = true;
  SetPhase(Phase::FLYING);
  // Counted at the press, but completion is tested only at landing, so the last color finishes its
  // flight before the win sequence starts.
  ++layerCounter;
  if (auto* button = slot->get_component<engine::ui::Button>()) button->set_interactable(false);
  PlaySound(Sounds::COLOR_MOVE);
  return true;
}

void GameUI::WrongPress(engine::ui::Image* slot) {
  numberOfIconsWithoutFails = 0;
  PlaySound(world().random().range(0, 2) == 0 ? Sounds::COLOR_FAIL : Sounds::COLOR_FAIL2);
  Spend(slot);
  // The floor of 1 keeps the count from going negative: 5 lives become 4, and 0 stays 0.
  const int left = std::max(playerSaveManager->GetLifes(), 1) - 1;
  playerSaveManager->SetLifes(left);
  playerSaveManager->UpdatePlayerData();
  const bool challenge = playedGameType != Core::GameType::DEFAULT;
  if (left == 1 && !challenge) ShowChanceRouletteButton();
  RiseGameplayEvent(AnalyticsEventTypes::LOSE_LIVE, AnalyticsEventsNames::LOSE_LIVE);
  RiseGameplayEvent(AnalyticsEventTypes::SPENT_VIRTUAL_CURRENCY, AnalyticsEventsNames::SPENT,
                    Core::AnalyticsPowerUpType::NONE, "hearts", left, left + 1);
  // The heart just lost: with `left` lives the hearts 0..left-1 stay; above five lives the
  // single heart stands for them all.
  const size_t broken = left <= 4 ? static_cast<size_t>(left) : 0;
  // Going from 5 lives to 4 breaks lifeHearts[4]; going from 7 to 6 breaks lifeHearts[0].
  if (broken < lifeHearts.size() && lifeHearts[broken])
    if (auto* animator = lifeHearts[broken]->get_component<engine::fx::Animator>())
      animator->set_trigger("Break");
  if (left == 0 && challenge) BookChallengeLoss();
  if (left == 0 && !challenge) {
    auto& store = playerSaveManager->Store();
    store.set_int(Core::Keys::WaitingRoulette, 1);
    playerSaveManager->PlayerData().WaitingRoulette =
        store.get_int(Core::Keys::WaitingRoulette) != 0;
    // Both stamps: a UTC stamp left from an older wait would otherwise be read as its start.
    playerSaveManager->SaveLastTimeOpened();
  }
  // Comes last, once the new life count and, at zero lives in the story, the wait are stored.
  StartLifeCheck();
}

// ---- The flight ------------------------------------------------------------------------------

void GameUI::MoveColor() {
  auto* from =
      movingColorObj ? movingColorObj->get_component<engine::ui::RectTransform>() : nullptr;
  auto* to =
      goalColorCaseObj ? goalColorCaseObj->get_component<engine::ui::RectTransform>() : nullptr;
  if (!from || !to) {
    moveColorToCase = false;
    return;
  }
  const float dt = static_cast<float>(world().time().delta_time());
  // At a modifier of 1 the swatch covers 1000 units a second: 16 in a 0.016 s frame, or 48 with
  // the paintbrush.
  const float speed = movingToCaseSpeedMod * (usedPaintbrush ? 3.0f : 1.0f);
  const engine::Vec2 goal = to->world_position();
  const engine::Vec2 p = engine::move_toward(from->world_position(), goal, speed * dt * 1000);
  from->set_world_position(p);

  // Shrinks toward 0.9 of its scale by at most 0.5 * dt along the line of the scale vector.
  engine::Transform& t = movingColorObj->object().transform();
  // The 0.9 is taken from the current scale each frame, so shrinking lasts as long as the flight.
  // At dt = 0.02 an axis loses at most about 0.0058.
  const float shrink = std::min(0.1f * t.scale_x, 0.5f * dt / std::sqrt(3.0f));
  t.scale_x -= shrink;
  t.scale_y -= shrink;

  // Must stay the last step, since ColorArrived clears movingColorObj.
  if (std::hypot(goal.x - p.x, goal.y - p.y) < 0.5f) ColorArrived();
}

void GameUI::ColorArrived() {
  PlaySound(Sounds::COLOR_RIGHT);
  moveColorToCase = false;
  const int color = SlotColor(movingColorObj);
  engine::Object& caseObject = goalColorCaseObj->object();
  FillCase(caseObject, color);
  Spend(movingColorObj);
  movingColorObj = goalColorCaseObj = nullptr;
  // Settles the phase before the queued key is tried: during FLYING that press would be refused,
  // and after a win it still is.
  CheckForWonGame();
  PressQueuedSlotKey();
}

void GameUI::CheckForWonGame() {
  // The paintbrush's triple speed lasts for one flight.
  usedPaintbrush = false;
  auto icon = Icon();
  // The iconCompleted guard keeps the win sequence from starting twice for one icon.
  if (iconCompleted || !icon) return;
  if (layerCounter >= static_cast<int>(icon->ResultColors.Count())) {
    iconCompleted = winSequenceRunning = true;
    SetPhase(Phase::WINNING);
    if (playedGameType == Core::GameType::DEFAULT)
      RefreshPlayerLevelInfo(LevelRise::WITH_WIN_SCREEN);
    start_routine(ShowWinScreen());
    return;
  }
  EndPhase(Phase::FLYING);
}

// ---- Icon test mode --------------------------------------------------------------------------

engine::Routine GameUI::TestIcon() {
  // Reveals the layers without presses, 0.2 s apart, then moves on to the next icon; four colors
  // take about 1 s. The local shared pointer keeps the icon's colors alive across the waits.
  auto icon = Icon();
  for (const auto& [color, layer] : icon->ResultColors) {
    const size_t index = static_cast<size_t>(layerCounter);
    if (index < iconLayers.size()) {
      iconLayers[index]->sprite = layer;
      iconLayers[index]->fill_amount = 1;
      Show(iconLayers[index], true);
    }
    ++layerCounter;
    co_await engine::wait_seconds(0.2);
  }
  co_await engine::wait_seconds(0.2);
  layerCounter = 0;
  // Advanced before the request below, so that the next icon is the one looked up.
  playerSaveManager->SetIconNumber(playerSaveManager->GetIconNumber() + 1);
  co_await gameManager->GetCurrentLvlDataInfo([this] { NextIconProcess(); });
  // Asks for Icon() again because the local `icon` is still the one just shown.
  if (lvlNumberText && Icon()) lvlNumberText->set_text(Icon()->IconName);
}

}  // namespace Tintwise::Monos
