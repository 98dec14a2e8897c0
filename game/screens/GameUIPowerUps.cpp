// The power-ups: the hammer knocks a decoy off the palette, the paintbrush places a missing
// color as a press would (faster, with the swatch hidden). Neither costs a life, and neither
// spends a stock when it has nothing to do.
#include <algorithm>

#include "engine/core/log.h"
#include "engine/core/world.h"
#include "engine/ui/image.h"
#include "game/core/GameManager.h"
#include "game/core/PlayerSaveManager.h"
#include "game/screens/GameUI.h"

namespace Tintwise::Monos {

using Core::AnalyticsEventsNames;
using Core::AnalyticsEventTypes;
using Core::AnalyticsPowerUpType;

namespace {

engine::ui::Image* SlotNamed(const std::vector<engine::ui::Image*>& slots, int color) {
  const std::string name = std::to_string(color);
  for (auto* slot : slots)
    if (slot && slot->object().active_self() && slot->object().name() == name) return slot;
  return nullptr;
}

}  // namespace

// The decoys still on the palette, in the candidates' order.
std::vector<int> GameUI::DecoysLeft() const {
  auto icon = Icon();
  std::vector<int> decoys;
  for (int color : *icon->AvailableColors)
    if (!icon->ResultColors.Contains(color) && ColorSelectable(color) &&
        std::find(decoys.begin(), decoys.end(), color) == decoys.end())
      decoys.push_back(color);
  return decoys;
}

// The icon's colors not placed yet, in the icon's order.
std::vector<int> GameUI::ColorsToPlace() const {
  std::vector<int> colors;
  for (int color : Icon()->ResultColors.Keys())
    if (ColorSelectable(color)) colors.push_back(color);
  return colors;
}

// Every entry of the color goes, as a press strikes them: a decoy listed twice leaves for good.
void GameUI::StrikeColor(int color) {
  for (int& pressed : Icon()->PressedColors)
    if (pressed == color) pressed = -1;
}

void GameUI::UseHammer() {
  if (!ActionsAllowed() || OverlayShown() || !Icon()) return;
  auto& data = playerSaveManager->PlayerData();
  if (data.EraserAmount < 1) {
    engine::log::info("No more hammers! Open shop");
    Shop();
    return;
  }
  const std::vector<int> decoys = DecoysLeft();
  if (decoys.empty()) return;
  const int color = decoys[static_cast<size_t>(world().random().range(0, int(decoys.size())))];
  Show(SlotNamed(availableColors, color), false);
  StrikeColor(color);
  data.EraserAmount -= 1;
  playerSaveManager->UpdatePlayerData();
  RefreshPowersInfo();
  PlaySound(Core::Sounds::HAMMER);
  RiseSpentEvent(AnalyticsPowerUpType::HAMMER, "eraser", data.EraserAmount);
}

void GameUI::UsePaintbrush() {
  if (!ActionsAllowed() || OverlayShown() || !Icon()) return;
  auto& data = playerSaveManager->PlayerData();
  if (data.PaintbrushAmount < 1) {
    Shop();
    return;
  }
  const std::vector<int> colors = ColorsToPlace();
  if (colors.empty()) return;
  const int color = colors[static_cast<size_t>(world().random().range(0, int(colors.size())))];
  engine::ui::Image* slot = SlotNamed(availableColors, color);
  if (!slot) {
    engine::log::error(std::string(kLogPrefix) + "no palette slot shows color " +
                       std::to_string(color) + "; the paintbrush is not used");
    return;
  }
  usedPaintbrush = true;
  inputAllowed = false;
  Show(slot, false);
  StrikeColor(color);
  data.PaintbrushAmount -= 1;
  playerSaveManager->UpdatePlayerData();
  RefreshPowersInfo();
  PressedCorrectColor(slot);
  RiseSpentEvent(AnalyticsPowerUpType::BRUSH, "brushes", data.PaintbrushAmount);
}

void GameUI::RiseSpentEvent(AnalyticsPowerUpType type, const char* currency, int now) {
  RiseGameplayEvent(AnalyticsEventTypes::USE_POWER_UP, AnalyticsEventsNames::USE_POWER_UP, type);
  RiseGameplayEvent(AnalyticsEventTypes::SPENT_VIRTUAL_CURRENCY, AnalyticsEventsNames::SPENT,
                    AnalyticsPowerUpType::NONE, currency, now, now + 1);
}

}  // namespace Tintwise::Monos
