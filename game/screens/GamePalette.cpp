// The palette and its flights (GamePalette.h). The power-ups: the hammer knocks a decoy off
// the palette, the paintbrush places a missing color as a press would (faster, with the swatch
// hidden). Neither costs a life, and neither spends a stock when it has nothing to do. Their
// rules act at the press (the decoy leaves the palette at once, the stock is saved); the
// strike the player sees plays over the palette afterwards, holding nothing up: the hammer
// swings down onto a copy of the swatch, which squashes and vanishes in a puff of its color.
#include "game/screens/GamePalette.h"

#include <algorithm>
#include <cmath>
#include <optional>
#include <string>
#include <utility>

#include "engine/core/log.h"
#include "engine/core/world.h"
#include "engine/fx/animator.h"
#include "engine/fx/particle_effect.h"
#include "engine/ui/horizontal_layout.h"
#include "engine/ui/image.h"
#include "engine/ui/input.h"
#include "engine/ui/rect_transform.h"
#include "engine/ui/selectable.h"
#include "engine/ui/text.h"
#include "game/core/GameManager.h"
#include "game/core/LevelsDataManager.h"
#include "game/core/PlayerSaveManager.h"
#include "game/screens/ColorSymbols.h"
#include "game/screens/GameUI.h"

namespace Tintwise::Monos {

using Core::AnalyticsEventsNames;
using Core::AnalyticsEventTypes;
using Core::AnalyticsPowerUpType;
using Core::Sounds;

namespace {

// A pressed slot stays where it is, invisible and dead, until the next icon is laid out.
void Spend(engine::ui::Image* slot) {
  slot->color = {255, 255, 255, 0};
  HideColorSymbol(*slot);
  if (auto* button = slot->get_component<engine::ui::Button>()) button->set_interactable(false);
}

// The hammer's strike.
constexpr float kStrikeRaised = -50;    // degrees: the head lifted back over the grip
constexpr float kStrikeKnock = 6;       // just past level: the head presses into the swatch
constexpr float kStrikeRebound = -14;   // and springs back up a little
constexpr double kStrikeSwing = 0.09;   // seconds from raised to the knock
constexpr double kStrikeVanish = 0.16;  // the squashed swatch shrinks away
constexpr double kStrikeFade = 0.35;    // the hammer lifts off and fades
constexpr double kStrikeEnd = 0.7;      // the puff has settled
constexpr int kStrikePoofPieces = 26;

float StrikeMix(float from, float to, float t) {
  t = std::clamp(t, 0.0f, 1.0f);
  return from + (to - from) * t;
}

void SetStrikeScale(engine::Object& object, float x, float y) {
  object.transform().scale_x = x;
  object.transform().scale_y = y;
}

}  // namespace

void GamePalette::LayOut() {
  ShowEarnedColors();
  auto icon = ui.Icon();
  for (size_t i = 0; i < icon->ResultColors.Count() && i < ui.guessedColorCases.size(); ++i)
    ui.Show(ui.guessedColorCases[i], true);
  if (ui.iconGuessed) ui.iconGuessed->sprite = icon->Bn_Icon;
  ShowPalette(PaletteOrder());
}

void GamePalette::Update() {
  if (moveColorToCase) MoveColor();
  ShowHoveredKey();
}

void GamePalette::Stop() {
  moveColorToCase = false;
  movingColorObj = goalColorCaseObj = nullptr;
  queuedSlotKey = -1;
}

void GamePalette::OnSlotKey(int slot) {
  // A typist means every key: one typed while a color flies waits for the flight to land.
  if (moveColorToCase)
    queuedSlotKey = slot;
  else
    PressSlotKey(slot);
}

// The result colors already placed, in the icon's own order, on the first layers and cases.
void GamePalette::ShowEarnedColors() {
  auto icon = ui.Icon();
  layerCounter = 0;
  for (const auto& [color, layer] : icon->ResultColors) {
    if (ColorSelectable(color)) continue;
    const size_t i = static_cast<size_t>(layerCounter++);
    if (i >= ui.iconLayers.size() || i >= ui.guessedColorCases.size()) break;
    ui.iconLayers[i]->sprite = layer;
    ui.iconLayers[i]->fill_amount = 1;
    ui.Show(ui.iconLayers[i], true);
    FillCase(ui.guessedColorCases[i]->object(), color);
  }
}

// A case's child 0 shows the color placed in it.
void GamePalette::FillCase(engine::Object& caseObject, int color) {
  if (caseObject.child_count() == 0) return;
  auto* fill = caseObject.child(0).get_component<engine::ui::Image>();
  if (!fill) return;
  const auto& sprites = ui.levelsDataManager->ColorSprites();
  auto it = sprites.find(color);
  fill->sprite = it != sprites.end() ? it->second : nullptr;
  ShowColorSymbol(*fill, color);
  ui.Show(fill, true);
}

// The selectable colors in a random order (the world's generator: a seeded run repeats).
std::vector<int> GamePalette::PaletteOrder() const {
  auto icon = ui.Icon();
  std::vector<int> colors;
  for (int color : *icon->AvailableColors)
    if (ColorSelectable(color) && std::find(colors.begin(), colors.end(), color) == colors.end())
      colors.push_back(color);
  std::shuffle(colors.begin(), colors.end(), ui.world().random().generator());
  return colors;
}

void GamePalette::ShowPalette(const std::vector<int>& order) {
  for (auto* slot : ui.availableColors) ui.Show(slot, false);
  slotColors.assign(ui.availableColors.size(), 0);
  const auto& sprites = ui.levelsDataManager->ColorSprites();
  for (size_t i = 0; i < order.size() && i < ui.availableColors.size(); ++i) {
    engine::ui::Image* slot = ui.availableColors[i];
    const int color = order[i];
    ui.Show(slot, true);
    auto it = sprites.find(color);
    slot->sprite = it != sprites.end() ? it->second : nullptr;
    ShowColorSymbol(*slot, color);
    slotColors[i] = color;
    slot->object().set_name(std::to_string(color));  // how scripts and the dump name it
    slot->color.a = 255;
    if (auto* button = slot->get_component<engine::ui::Button>()) button->set_interactable(true);
  }
  // The rows place the slots once; while the icon is played they stay off so flights hold.
  for (auto* row : {ui.firstRowOfAvaibleColors, ui.secondRowOfAvaibleColors})
    if (row) row->apply();
}

// A color is still on the palette while it occurs in PressedColors.
bool GamePalette::ColorSelectable(int color) const {
  auto icon = ui.Icon();
  if (!icon || color < 0) return false;
  const auto& pressed = icon->PressedColors;
  return std::find(pressed.begin(), pressed.end(), color) != pressed.end();
}

int GamePalette::SlotColor(const engine::ui::Image* slot) const {
  for (size_t i = 0; i < ui.availableColors.size() && i < slotColors.size(); ++i)
    if (ui.availableColors[i] == slot) return slotColors[i];
  return 0;
}

engine::ui::Image* GamePalette::SlotShowing(int color) const {
  for (size_t i = 0; i < ui.availableColors.size() && i < slotColors.size(); ++i)
    if (slotColors[i] == color && ui.availableColors[i] &&
        ui.availableColors[i]->object().active_self())
      return ui.availableColors[i];
  return nullptr;
}

void GamePalette::PressColor(engine::ui::Image* slot) {
  if (!slot || !ui.CanAct()) return;
  const int color = SlotColor(slot);
  // A color already placed or struck out is no longer on the palette.
  if (!ColorSelectable(color)) return;
  if (ui.playerSaveManager->testIcons) {
    ui.SetPhase(GameUI::Phase::WINNING);
    ui.start_routine(TestIcon());
    ui.win.RefreshPlayerLevelInfo(GameWin::LevelRise::AT_ONCE);
    return;
  }
  for (int& pressed : ui.Icon()->PressedColors)
    if (pressed == color) pressed = -1;
  if (PressedCorrectColor(slot)) return;
  ui.SetPhase(GameUI::Phase::LIFE_CHECK);
  Spend(slot);
  ui.lives.WrongPress();
}

bool GamePalette::PressedCorrectColor(engine::ui::Image* slot) {
  auto icon = ui.Icon();
  const int color = SlotColor(slot);
  if (!icon || !icon->ResultColors.Contains(color)) return false;
  const size_t index = static_cast<size_t>(layerCounter);
  if (index >= ui.iconLayers.size() || index >= ui.guessedColorCases.size()) return false;

  // One of three wipes, drawn for each layer.
  static constexpr struct {
    engine::ui::FillMethod method;
    int origin;
  } kWipes[] = {{engine::ui::FillMethod::Horizontal, engine::ui::kOriginLeft},
                {engine::ui::FillMethod::Vertical, engine::ui::kOriginTop},
                {engine::ui::FillMethod::Radial180, engine::ui::kOriginBottom}};
  const auto& wipe = kWipes[ui.world().random().range(0, 3)];
  engine::ui::Image* layer = ui.iconLayers[index];
  layer->type = engine::ui::ImageType::Filled;
  layer->fill_method = wipe.method;
  layer->fill_origin = wipe.origin;
  layer->sprite = icon->ResultColors.Get(color);
  ui.Show(layer, true);
  if (auto* animator = layer->get_component<engine::fx::Animator>();
      animator && animator->has_state("Reveal"))
    animator->play("Reveal");
  else
    layer->fill_amount = 1;

  movingColorObj = slot;
  goalColorCaseObj = ui.guessedColorCases[index];
  moveColorToCase = true;
  ui.SetPhase(GameUI::Phase::FLYING);
  ++layerCounter;
  if (auto* button = slot->get_component<engine::ui::Button>()) button->set_interactable(false);
  ui.PlaySound(Sounds::COLOR_MOVE);
  return true;
}

void GamePalette::MoveColor() {
  auto* from =
      movingColorObj ? movingColorObj->get_component<engine::ui::RectTransform>() : nullptr;
  auto* to =
      goalColorCaseObj ? goalColorCaseObj->get_component<engine::ui::RectTransform>() : nullptr;
  if (!from || !to) {
    moveColorToCase = false;
    return;
  }
  const float dt = static_cast<float>(ui.world().time().delta_time());
  const float speed = ui.movingToCaseSpeedMod * (usedPaintbrush ? 3.0f : 1.0f);
  const engine::Vec2 goal = to->world_position();
  const engine::Vec2 p = engine::move_toward(from->world_position(), goal, speed * dt * 1000);
  from->set_world_position(p);

  // Shrinks toward 0.9 of its scale by at most 0.5 * dt along the line of the scale vector.
  engine::Transform& t = movingColorObj->object().transform();
  const float shrink = std::min(0.1f * t.scale_x, 0.5f * dt / std::sqrt(3.0f));
  t.scale_x -= shrink;
  t.scale_y -= shrink;

  if (std::hypot(goal.x - p.x, goal.y - p.y) < 0.5f) ColorArrived();
}

void GamePalette::ColorArrived() {
  ui.PlaySound(Sounds::COLOR_RIGHT);
  moveColorToCase = false;
  const int color = SlotColor(movingColorObj);
  engine::Object& caseObject = goalColorCaseObj->object();
  FillCase(caseObject, color);
  Spend(movingColorObj);
  movingColorObj = goalColorCaseObj = nullptr;
  usedPaintbrush = false;
  ui.win.CheckForWonGame();
  PressQueuedSlotKey();
}

engine::Routine GamePalette::TestIcon() {
  auto icon = ui.Icon();
  for (const auto& [color, layer] : icon->ResultColors) {
    const size_t index = static_cast<size_t>(layerCounter);
    if (index < ui.iconLayers.size()) {
      ui.iconLayers[index]->sprite = layer;
      ui.iconLayers[index]->fill_amount = 1;
      ui.Show(ui.iconLayers[index], true);
    }
    ++layerCounter;
    co_await engine::wait_seconds(0.2);
  }
  co_await engine::wait_seconds(0.2);
  layerCounter = 0;
  ui.playerSaveManager->AdvanceIcon(
      ui.playedGameType, ui.playerSaveManager->GetIconNumber(ui.playedGameType) + 1, false);
  co_await ui.gameManager->GetCurrentLvlDataInfo([this] { ui.NextIconProcess(); });
  if (ui.lvlNumberText && ui.Icon()) ui.lvlNumberText->set_text(ui.Icon()->IconName);
}

// The decoys still on the palette, in the candidates' order.
std::vector<int> GamePalette::DecoysLeft() const {
  auto icon = ui.Icon();
  std::vector<int> decoys;
  for (int color : *icon->AvailableColors)
    if (!icon->ResultColors.Contains(color) && ColorSelectable(color) &&
        std::find(decoys.begin(), decoys.end(), color) == decoys.end())
      decoys.push_back(color);
  return decoys;
}

// The icon's colors not placed yet, in the icon's order.
std::vector<int> GamePalette::ColorsToPlace() const {
  std::vector<int> colors;
  for (int color : ui.Icon()->ResultColors.Keys())
    if (ColorSelectable(color)) colors.push_back(color);
  return colors;
}

// Every entry of the color goes, as a press strikes them: a decoy listed twice leaves for good.
void GamePalette::StrikeColor(int color) {
  for (int& pressed : ui.Icon()->PressedColors)
    if (pressed == color) pressed = -1;
}

void GamePalette::UseHammer() {
  if (!ui.CanAct() || !ui.Icon()) return;
  const auto& data = ui.playerSaveManager->PlayerData();
  if (data.EraserAmount < 1) {
    engine::log::info("No more hammers! Open shop");
    ui.Shop();
    return;
  }
  const std::vector<int> decoys = DecoysLeft();
  if (decoys.empty()) return;
  const int color = decoys[static_cast<size_t>(ui.world().random().range(0, int(decoys.size())))];
  engine::ui::Image* slot = SlotShowing(color);
  StartHammerStrike(slot);
  ui.Show(slot, false);
  StrikeColor(color);
  ui.playerSaveManager->SpendHammer();
  ui.RefreshPowersInfo();
  ui.PlaySound(Core::Sounds::HAMMER);
  RiseSpentEvent(AnalyticsPowerUpType::HAMMER, "eraser", data.EraserAmount);
}

void GamePalette::StartHammerStrike(engine::ui::Image* slot) {
  if (!slot || !ui.hammerStrike) return;
  const auto* rect = slot->object().get_component<engine::ui::RectTransform>();
  if (!rect) return;
  const engine::ui::Rect bounds = rect->world_bounds();
  if (hammerStrikeRoutine) ui.stop_routine(hammerStrikeRoutine);
  hammerStrikeRoutine =
      ui.start_routine(HammerStrike({bounds.x + bounds.width / 2, bounds.y + bounds.height / 2},
                                    {bounds.width, bounds.height}, slot->sprite));
}

engine::Routine GamePalette::HammerStrike(engine::Vec2 centre, engine::Vec2 size,
                                          engine::SpriteRef swatch) {
  ui.Show(ui.hammerStrike, true);
  if (ui.hammerStrikeSwatch) {
    ui.hammerStrikeSwatch->sprite = swatch;
    auto* rect = ui.hammerStrikeSwatch->object().get_component<engine::ui::RectTransform>();
    rect->set_size(size);
    rect->set_world_position(centre);
    SetStrikeScale(ui.hammerStrikeSwatch->object(), 1, 1);
    ui.Show(ui.hammerStrikeSwatch, true);
  }
  if (ui.hammerStrikeTool) {
    // The tool's pivot is its grip: placed so that the head lands on the swatch when level.
    auto* rect = ui.hammerStrikeTool->object().get_component<engine::ui::RectTransform>();
    const engine::Vec2 toHead = {(0.3f - rect->pivot.x) * rect->size().x,
                                 (0.3f - rect->pivot.y) * rect->size().y};
    rect->set_world_position({centre.x - toHead.x, centre.y - toHead.y});
    ui.hammerStrikeTool->color.a = 255;
    ui.hammerStrikeTool->object().transform().rotation = kStrikeRaised;
  }
  if (ui.hammerStrikePoof) {
    ui.hammerStrikePoof->clear();
    ui.hammerStrikePoof->sprite = swatch;
    ui.hammerStrikePoof->object().get_component<engine::ui::RectTransform>()->set_world_position(
        centre);
  }
  bool knocked = false;
  for (double t = 0; t < kStrikeEnd; t += ui.world().time().delta_time()) {
    const float swing = static_cast<float>(t / kStrikeSwing);
    const float after = static_cast<float>((t - kStrikeSwing) / kStrikeFade);
    if (ui.hammerStrikeTool) {
      // Accelerating down (the square of the time), then back up and away.
      ui.hammerStrikeTool->object().transform().rotation =
          t < kStrikeSwing ? StrikeMix(kStrikeRaised, kStrikeKnock, swing * swing)
                           : StrikeMix(kStrikeKnock, kStrikeRebound, after);
      ui.hammerStrikeTool->color.a =
          static_cast<uint8_t>(std::lround(255 * (1 - std::clamp(after, 0.0f, 1.0f))));
    }
    if (t >= kStrikeSwing && !knocked) {
      knocked = true;
      if (ui.hammerStrikePoof) ui.hammerStrikePoof->burst(kStrikePoofPieces);
    }
    if (ui.hammerStrikeSwatch && knocked) {
      const float gone =
          std::clamp(static_cast<float>((t - kStrikeSwing) / kStrikeVanish), 0.0f, 1.0f);
      SetStrikeScale(ui.hammerStrikeSwatch->object(), 1.35f * (1 - gone), 0.45f * (1 - gone));
      if (gone >= 1) ui.Show(ui.hammerStrikeSwatch, false);
    }
    co_await engine::next_frame();
  }
  ui.Show(ui.hammerStrike, false);
}

void GamePalette::UsePaintbrush() {
  if (!ui.CanAct() || !ui.Icon()) return;
  const auto& data = ui.playerSaveManager->PlayerData();
  if (data.PaintbrushAmount < 1) {
    ui.Shop();
    return;
  }
  const std::vector<int> colors = ColorsToPlace();
  if (colors.empty()) return;
  const int color = colors[static_cast<size_t>(ui.world().random().range(0, int(colors.size())))];
  engine::ui::Image* slot = SlotShowing(color);
  if (!slot) {
    engine::log::error(std::string(GameUI::kLogPrefix) + "no palette slot shows color " +
                       std::to_string(color) + "; the paintbrush is not used");
    return;
  }
  usedPaintbrush = true;
  ui.Show(slot, false);
  StrikeColor(color);
  ui.playerSaveManager->SpendPaintbrush();
  ui.RefreshPowersInfo();
  PressedCorrectColor(slot);
  RiseSpentEvent(AnalyticsPowerUpType::BRUSH, "brushes", data.PaintbrushAmount);
}

void GamePalette::RiseSpentEvent(AnalyticsPowerUpType type, const char* currency, int now) {
  ui.RiseGameplayEvent({.type = AnalyticsEventTypes::USE_POWER_UP,
                        .name = AnalyticsEventsNames::USE_POWER_UP,
                        .powerUpType = type});
  ui.RiseGameplayEvent({.type = AnalyticsEventTypes::SPENT_VIRTUAL_CURRENCY,
                        .name = AnalyticsEventsNames::SPENT,
                        .currencyType = currency,
                        .currencyValue = now,
                        .previousCurrencyValue = now + 1});
}

void GamePalette::PressSlotKey(int slot) {
  const auto index = static_cast<size_t>(slot);
  if (index < ui.availableColors.size() && ui.availableColors[index] &&
      ui.availableColors[index]->object().active_in_hierarchy())
    PressColor(ui.availableColors[index]);
}

// Input is back after a flight: the latest slot key typed during it is pressed now. When the
// flight completed the icon (or anything else holds input) the key is dropped.
void GamePalette::PressQueuedSlotKey() {
  const int slot = std::exchange(queuedSlotKey, -1);
  if (slot >= 0 && ui.CanAct()) PressSlotKey(slot);
}

// The slot under the mouse shows the key that presses it; a tap shows none.
void GamePalette::ShowHoveredKey() {
  const auto* input = ui.world().service<engine::ui::Input>();
  const std::optional<engine::Vec2> mouse = input ? input->hover_position() : std::nullopt;
  for (size_t i = 0; i < ui.slotKeyLabels.size() && i < ui.availableColors.size(); ++i) {
    engine::ui::Image* slot = ui.availableColors[i];
    bool hovered = false;
    if (mouse && slot && slot->object().active_in_hierarchy() && slot->color.a > 0)
      if (auto* rect = slot->get_component<engine::ui::RectTransform>())
        hovered = rect->contains(*mouse);
    ui.Show(ui.slotKeyLabels[i], hovered);
  }
}

}  // namespace Tintwise::Monos
