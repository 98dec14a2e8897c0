// The power-ups: the hammer knocks a decoy off the palette, the paintbrush places a missing
// color as a press would (faster, with the swatch hidden). Neither costs a life, and neither
// spends a stock when it has nothing to do.
//
// The rules act at the press (the decoy leaves the palette at once, the stock is saved); the
// strike the player sees plays over the palette afterwards, holding nothing up: the hammer
// swings down onto a copy of the swatch, which squashes and vanishes in a puff of its color.
#include <algorithm>
#include <cmath>

#include "engine/core/log.h"
#include "engine/core/world.h"
#include "engine/fx/particle_effect.h"
#include "engine/ui/image.h"
#include "engine/ui/rect_transform.h"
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
  if (!CanAct() || !Icon()) return;
  auto& data = playerSaveManager->PlayerData();
  if (data.EraserAmount < 1) {
    engine::log::info("No more hammers! Open shop");
    Shop();
    return;
  }
  const std::vector<int> decoys = DecoysLeft();
  if (decoys.empty()) return;
  const int color = decoys[static_cast<size_t>(world().random().range(0, int(decoys.size())))];
  engine::ui::Image* slot = SlotNamed(availableColors, color);
  StartHammerStrike(slot);
  Show(slot, false);
  StrikeColor(color);
  data.EraserAmount -= 1;
  playerSaveManager->UpdatePlayerData();
  RefreshPowersInfo();
  PlaySound(Core::Sounds::HAMMER);
  RiseSpentEvent(AnalyticsPowerUpType::HAMMER, "eraser", data.EraserAmount);
}

// ---- The strike ----------------------------------------------------------------------------

namespace {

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

void GameUI::StartHammerStrike(engine::ui::Image* slot) {
  if (!slot || !hammerStrike) return;
  const auto* rect = slot->object().get_component<engine::ui::RectTransform>();
  if (!rect) return;
  const engine::ui::Rect bounds = rect->world_bounds();
  if (hammerStrikeRoutine) stop_routine(hammerStrikeRoutine);
  hammerStrikeRoutine =
      start_routine(HammerStrike({bounds.x + bounds.width / 2, bounds.y + bounds.height / 2},
                                 {bounds.width, bounds.height}, slot->sprite));
}

engine::Routine GameUI::HammerStrike(engine::Vec2 centre, engine::Vec2 size,
                                     engine::SpriteRef swatch) {
  Show(hammerStrike, true);
  if (hammerStrikeSwatch) {
    hammerStrikeSwatch->sprite = swatch;
    auto* rect = hammerStrikeSwatch->object().get_component<engine::ui::RectTransform>();
    rect->set_size(size);
    rect->set_world_position(centre);
    SetStrikeScale(hammerStrikeSwatch->object(), 1, 1);
    Show(hammerStrikeSwatch, true);
  }
  if (hammerStrikeTool) {
    // The tool's pivot is its grip: placed so that the head lands on the swatch when level.
    auto* rect = hammerStrikeTool->object().get_component<engine::ui::RectTransform>();
    const engine::Vec2 toHead = {(0.3f - rect->pivot.x) * rect->size().x,
                                 (0.3f - rect->pivot.y) * rect->size().y};
    rect->set_world_position({centre.x - toHead.x, centre.y - toHead.y});
    hammerStrikeTool->color.a = 255;
    hammerStrikeTool->object().transform().rotation = kStrikeRaised;
  }
  if (hammerStrikePoof) {
    hammerStrikePoof->clear();
    hammerStrikePoof->sprite = swatch;
    hammerStrikePoof->object().get_component<engine::ui::RectTransform>()->set_world_position(
        centre);
  }
  bool knocked = false;
  for (double t = 0; t < kStrikeEnd; t += world().time().delta_time()) {
    const float swing = static_cast<float>(t / kStrikeSwing);
    const float after = static_cast<float>((t - kStrikeSwing) / kStrikeFade);
    if (hammerStrikeTool) {
      // Accelerating down (the square of the time), then back up and away.
      hammerStrikeTool->object().transform().rotation =
          t < kStrikeSwing ? StrikeMix(kStrikeRaised, kStrikeKnock, swing * swing)
                           : StrikeMix(kStrikeKnock, kStrikeRebound, after);
      hammerStrikeTool->color.a =
          static_cast<uint8_t>(std::lround(255 * (1 - std::clamp(after, 0.0f, 1.0f))));
    }
    if (t >= kStrikeSwing && !knocked) {
      knocked = true;
      if (hammerStrikePoof) hammerStrikePoof->burst(kStrikePoofPieces);
    }
    if (hammerStrikeSwatch && knocked) {
      const float gone =
          std::clamp(static_cast<float>((t - kStrikeSwing) / kStrikeVanish), 0.0f, 1.0f);
      SetStrikeScale(hammerStrikeSwatch->object(), 1.35f * (1 - gone), 0.45f * (1 - gone));
      if (gone >= 1) Show(hammerStrikeSwatch, false);
    }
    co_await engine::next_frame();
  }
  Show(hammerStrike, false);
}

void GameUI::UsePaintbrush() {
  if (!CanAct() || !Icon()) return;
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
