#include "game/screens/Tutorial.h"

#include <algorithm>
#include <charconv>
#include <cmath>

#include "engine/core/log.h"
#include "engine/core/world.h"
#include "engine/ui/image.h"
#include "game/core/AnalyticsEventsManager.h"
#include "game/core/LevelsDataManager.h"
#include "game/core/PlayerSaveManager.h"
#include "game/core/SoundManager.h"
#include "game/frame/CameraFade.h"
#include "game/screens/ColorSymbols.h"
#include "game/screens/MainMenu.h"

namespace Tintwise::Monos {

namespace {

constexpr float kFlightSpeed = 1000;  // canvas units per second
// Near enough counts as arrived, so the landing does not depend on two float positions being
// exactly equal.
constexpr float kArrivalDistance = 0.5f;

void Show(engine::Object* object, bool on) {
  if (object) object->set_active(on);
}

}  // namespace

void Tutorial::awake() {
  if (!initialized) Init();
  if (auto* levels = Core::LevelsDataManager::Instance())
    colorSpritesLoaded = levels->OnColorSpritesLoaded.connect(this, &Tutorial::FillSwatches);
  FillSwatches();  // the palette may have come in between the build and now
}

void Tutorial::AddSwatch(engine::ui::Image* image, int color) {
  if (!image) return;
  swatches.push_back({image, color});
  // Filled at once, because the palette may already be loaded and its event past.
  FillSwatches();
}

void Tutorial::FillSwatches() {
  const auto* levels = Core::LevelsDataManager::Instance();
  if (!levels) return;
  for (const Swatch& swatch : swatches) {
    auto found = levels->ColorSprites().find(swatch.color);
    if (found != levels->ColorSprites().end() && found->second)
      swatch.image->sprite = found->second;
    // The setting may have changed since the build (a replay from the settings).
    ShowColorSymbol(*swatch.image, swatch.color);
  }
}

void Tutorial::Init() {
  tutoStepNames = {"IntroPhrase", "Bart", "LivesTip", "PowerUpsTip"};
  initialized = true;
}

void Tutorial::on_enable() {
  FillSwatches();
  if (auto* image = goalColorCaseImage) Show(&image->object(), false);
  Show(movingColorObj, true);
  CallNextTutoStep();
}

void Tutorial::update() {
  if (moveColorToCase) MoveColor();
}

// ---- Steps -----------------------------------------------------------------------------------

void Tutorial::CallNextTutoStep() {
  if (routineIsActive) return;
  if (tutoStepCounter > 0)
    if (auto* analytics = Core::AnalyticsEventsManager::Instance())
      analytics->RiseCustomEvent(
          {.type = Core::AnalyticsEventTypes::FTUE_LANDMARK,
           .name = Core::AnalyticsEventsNames::FTUE_LANDMARK,
           .ftueName = tutoStepNames[static_cast<size_t>(tutoStepCounter - 1)],
           .ftueStepNumber = tutoStepCounter});
  start_routine(NextStep());
}

engine::Routine Tutorial::NextStep() {
  routineIsActive = true;
  if (tutoStepCounter > 0) {
    if (tutoStepCounter == kPracticeStep + 1)
      co_await engine::wait_seconds(1.2);
    else
      co_await engine::next_frame();
  }
  if (tutoStepCounter == static_cast<int>(tutoSteps.size())) {
    auto* fade = Utils::CameraFade::Instance();
    if (fade) fade->StartFade(Utils::Color::Black(), 0, 99);
    object().set_active(false);
    if (auto* save = Core::PlayerSaveManager::Instance()) save->SetTutorialDone();
    if (mainMenu) mainMenu->Init();
    if (fade) fade->StartFade(Utils::Color{0, 0, 0, 0}, 0.4f, 99);
    tutoStepCounter = 0;
    co_return;  // stays busy until the next Reset()
  }
  HideSteps();
  if (tutoStepCounter == 0) co_await engine::wait_seconds(0.4);
  Show(tutoSteps[static_cast<size_t>(tutoStepCounter)], true);
  routineIsActive = false;
  tutoStepCounter += 1;
}

void Tutorial::HideSteps() {
  for (engine::Object* step : tutoSteps) Show(step, false);
}

void Tutorial::Reset() {
  if (!initialized) Init();
  // A routine stopped halfway never reaches the line that clears its flag, so the flag is cleared
  // by hand right after.
  stop_all_routines();
  routineIsActive = false;
  RestorePickedColor();
  HideSteps();
  if (!tutoSteps.empty()) Show(tutoSteps[0], true);
  tutoStepCounter = 0;
}

// ---- The practice icon -----------------------------------------------------------------------

void Tutorial::PressedColor(engine::Object* control) {
  // Presses count only on the practice step, and not during a flight or a step change; a second
  // press would replace the color in flight and its recorded origin.
  if (!control || !PracticeStepShown() || routineIsActive || moveColorToCase) return;
  if (control->name() == "Wrong") {
    if (arrowImage) {  // hidden and shown again: its appearance starts over
      Show(&arrowImage->object(), false);
      Show(&arrowImage->object(), true);
    }
    return;
  }
  auto* rect = control->get_component<engine::ui::RectTransform>();
  if (!rect) return;
  movingColorObj = control;
  // Recorded before the first move: MoveColor() derives the smallest size from it and
  // RestorePickedColor() puts the color back to it.
  pickedFrom = {rect->world_position(), control->transform().scale_x, control->transform().scale_y};
  moveColorToCase = true;
}

// Flies at 1000 units a second toward the case, shrinking to half its size on the way.
void Tutorial::MoveColor() {
  auto* from =
      movingColorObj ? movingColorObj->get_component<engine::ui::RectTransform>() : nullptr;
  auto* to =
      goalColorCaseObj ? goalColorCaseObj->get_component<engine::ui::RectTransform>() : nullptr;
  // Without both ends there is no path; ending the flight lets the next press through.
  if (!from || !to) {
    moveColorToCase = false;
    return;
  }
  const float dt = static_cast<float>(world().time().delta_time());
  const engine::Vec2 goal = to->world_position();
  const engine::Vec2 p = engine::move_toward(from->world_position(), goal, kFlightSpeed * dt);
  from->set_world_position(p);
  engine::Transform& t = movingColorObj->transform();
  // The scale loses 1.5 a second down to half the original: from 1.0 it reaches 0.5 after a third
  // of a second and stays there for the rest of the flight.
  const float shrink = 1.5f * dt;
  t.scale_x = std::max(pickedFrom.scaleX * 0.5f, t.scale_x - shrink);
  t.scale_y = std::max(pickedFrom.scaleY * 0.5f, t.scale_y - shrink);
  if (std::hypot(goal.x - p.x, goal.y - p.y) < kArrivalDistance) ColorArrived();
}

void Tutorial::ColorArrived() {
  Show(tutoGuessedImg ? &tutoGuessedImg->object() : nullptr, true);
  Show(arrowImage ? &arrowImage->object() : nullptr, false);  // nothing left to point at
  if (auto* sound = Core::SoundManager::Instance()) sound->PlaySound(Core::Sounds::COLOR_RIGHT);
  // Cleared so that the next update() does not land the same color again and advance a second
  // step.
  moveColorToCase = false;
  ShowPlacedColor(movingColorObj->name());
  Show(movingColorObj, false);
  CallNextTutoStep();
}

// The case shows the palette sprite the control is named after; a name that is no color of the
// palette leaves the case empty (logged), and the tutorial goes on all the same.
void Tutorial::ShowPlacedColor(const std::string& colorName) {
  engine::ui::Image* image = goalColorCaseImage;
  if (!image) return;
  int index = 0;
  std::from_chars(colorName.data(), colorName.data() + colorName.size(), index);
  const auto* levels = Core::LevelsDataManager::Instance();
  const auto* sprites = levels ? &levels->ColorSprites() : nullptr;
  auto found = sprites ? sprites->find(index) : decltype(sprites->end()){};
  if (!sprites || found == sprites->end() || !found->second) {
    engine::log::error("Tintwise [Tutorial]: no palette color '" + colorName + "'");
    Show(&image->object(), false);
    return;
  }
  image->sprite = found->second;
  ShowColorSymbol(*image, index);
  Show(&image->object(), true);
}

// A replay finds the practice step as it was first shown: the color back in its place and
// size, the case empty and the icon in black and white.
void Tutorial::RestorePickedColor() {
  moveColorToCase = false;
  if (auto* image = goalColorCaseImage) Show(&image->object(), false);
  Show(tutoGuessedImg ? &tutoGuessedImg->object() : nullptr, false);
  Show(arrowImage ? &arrowImage->object() : nullptr, true);
  if (!movingColorObj) return;
  if (auto* rect = movingColorObj->get_component<engine::ui::RectTransform>())
    rect->set_world_position(pickedFrom.position);
  movingColorObj->transform().scale_x = pickedFrom.scaleX;
  movingColorObj->transform().scale_y = pickedFrom.scaleY;
  Show(movingColorObj, true);
}

}  // namespace Tintwise::Monos
