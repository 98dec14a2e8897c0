// The game screen's palette and its flights: the slots laid out for an icon, a press (right:
// the layer's reveal and the swatch's flight into its case; wrong: handed to the lives), the
// slot keys, and the power-ups, which act on the palette. A part of GameUI, which holds its
// widgets (scene data) and hosts its routines.
#pragma once

#include <vector>

#include "engine/core/routine.h"
#include "engine/media/renderer.h"
#include "engine/media/texture.h"
#include "game/core/AnalyticsTypes.h"

namespace engine {
class Object;
}
namespace engine::ui {
class Image;
}

namespace Tintwise::Monos {

class GameUI;

class GamePalette {
 public:
  explicit GamePalette(GameUI& screen) : ui(screen) {}

  // Lays out the current icon: the colors already placed on their layers and cases, the rest on
  // the slots in a random order (the world's generator: a seeded run repeats).
  void LayOut();
  void PressColor(engine::ui::Image* slot);
  void UseHammer();
  void UsePaintbrush();
  // A slot key (0 the first slot): pressed now, or, typed while a color flies, kept (the latest
  // only) and pressed when the flight lands.
  void OnSlotKey(int slot);
  // Each frame: the flight, and the key shown on the slot under the pointer.
  void Update();
  // The screen is emptied: a key typed during a flight is not pressed. (A flight goes on and
  // lands: a win it completes is booked even while the screen leaves.)
  void DropQueuedKey() { queuedSlotKey = -1; }
  // A failed switch lays the screen out anew: no flight goes on, no key waits.
  void Stop();
  // The win screen takes the icon's layers over.
  void ForgetPlacedLayers() { layerCounter = 0; }

  int LayerCounter() const { return layerCounter; }
  bool Flying() const { return moveColorToCase; }
  // The palette color a slot shows, or 0.
  int SlotColor(const engine::ui::Image* slot) const;
  // The shown slot of a color, or null.
  engine::ui::Image* SlotShowing(int color) const;

 private:
  void ShowEarnedColors();
  void FillCase(engine::Object& caseObject, int color);
  std::vector<int> PaletteOrder() const;
  void ShowPalette(const std::vector<int>& order);
  bool ColorSelectable(int color) const;
  bool PressedCorrectColor(engine::ui::Image* slot);
  void MoveColor();
  void ColorArrived();
  engine::Routine TestIcon();
  void PressSlotKey(int slot);
  void PressQueuedSlotKey();
  void ShowHoveredKey();

  std::vector<int> DecoysLeft() const;
  std::vector<int> ColorsToPlace() const;
  void StrikeColor(int color);
  void StartHammerStrike(engine::ui::Image* slot);
  engine::Routine HammerStrike(engine::Vec2 centre, engine::Vec2 size, engine::SpriteRef swatch);
  void RiseSpentEvent(Core::AnalyticsPowerUpType type, const char* currency, int now);

  GameUI& ui;
  int layerCounter = 0;         // the layers placed of the icon in play
  std::vector<int> slotColors;  // per palette slot, the color it shows (0: none)
  bool moveColorToCase = false;
  engine::ui::Image* movingColorObj = nullptr;
  engine::ui::Image* goalColorCaseObj = nullptr;
  int queuedSlotKey = -1;       // the palette slot of a key typed during the flight, or -1
  bool usedPaintbrush = false;  // the flight is the paintbrush's, three times as fast
  engine::RoutineHandle hammerStrikeRoutine;
};

}  // namespace Tintwise::Monos
