// The tutorial, a canvas of the main menu in four steps shown one at a time: an introduction,
// a practice icon on which the player picks the right color among a few, a tip about lives and
// one about power-ups. It runs on the first start and whenever the settings replay it; leaving
// the last step blacks the screen out, stores the tutorial as done and opens the main menu.
//
// The step panels are the children 2 to 5 of the tutorial's object. The practice step's color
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
  engine::Object* goalColorCaseObj = nullptr;  // child 0 carries the placed color's image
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
  const std::vector<engine::Object*>& TutoSteps() const { return tutoSteps; }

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

  std::vector<engine::Object*> tutoSteps;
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
