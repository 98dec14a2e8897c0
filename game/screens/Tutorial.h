// The tutorial, a canvas of the main menu in four steps shown one at a time: an introduction,
// a practice icon on which the player picks the right color among a few, a tip about lives and
// one about power-ups. It runs on the first start and whenever the settings replay it; leaving
// the last step blacks the screen out, stores the tutorial as done and opens the main menu.
//
// The scene data lists the four step panels in order. The practice step's color
// controls are named by their color index (the right one) or "Wrong"; the scene data binds each
// to PressedColor. One pick at a time, only on the practice step and never during a step change.
#pragma once

#include <string>
#include <vector>

#include "engine/core/event.h"
#include "engine/core/object.h"
#include "engine/core/routine.h"
#include "engine/ui/rect_transform.h"

namespace engine::ui {
class Image;
}

namespace Tintwise::Monos {

class MainMenu;

class Tutorial : public engine::Component {
 public:
  static constexpr int kPracticeStep = 1;  // "Bart": the index of the practice icon's step

  // ---- Scene data --------------------------------------------------------------------------
  MainMenu* mainMenu = nullptr;
  std::vector<engine::Object*> tutoSteps;           // the step panels, in order
  engine::Object* goalColorCaseObj = nullptr;       // the case the picked color flies into
  engine::ui::Image* goalColorCaseImage = nullptr;  // in the case: the placed color
  engine::ui::Image* arrowImage = nullptr;
  engine::ui::Image* tutoGuessedImg = nullptr;

  // Keeps the connection of a control bound by the scene data for as long as the tutorial lives.
  void Keep(engine::Connection connection) { bindings.push_back(std::move(connection)); }
  // A practice swatch showing palette color `color`: it gets its sprite as soon as the palette
  // is loaded, which on a first start may be after the tutorial is built.
  void AddSwatch(engine::ui::Image* image, int color);

  void Init();
  void Reset();
  void CallNextTutoStep();
  // A color control of the practice step was pressed.
  void PressedColor(engine::Object* control);

  // ---- State, for the state dump and tests -------------------------------------------------
  int TutoStepCounter() const { return tutoStepCounter; }
  bool MovingColor() const { return moveColorToCase; }
  bool RoutineIsActive() const { return routineIsActive; }

 protected:
  void awake() override;
  void on_enable() override;
  void update() override;

 private:
  engine::Routine NextStep();
  void MoveColor();
  void ColorArrived();
  void ShowPlacedColor(const std::string& colorName);
  void RestorePickedColor();
  void HideSteps();
  void FillSwatches();
  bool PracticeStepShown() const { return tutoStepCounter == kPracticeStep + 1; }

  int tutoStepCounter = 0;
  bool moveColorToCase = false;
  engine::Object* movingColorObj = nullptr;
  std::vector<std::string> tutoStepNames;
  bool routineIsActive = false;
  bool initialized = false;

  // Where the picked color stood before its flight, so a replay can be played again.
  struct Placement {
    engine::Vec2 position{};
    float scaleX = 1, scaleY = 1;
  } pickedFrom;
  std::vector<engine::Connection> bindings;
  struct Swatch {
    engine::ui::Image* image = nullptr;
    int color = 0;
  };
  std::vector<Swatch> swatches;
  engine::Connection colorSpritesLoaded;
};

}  // namespace Tintwise::Monos
