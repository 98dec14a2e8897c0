// The tutorial's canvas in the main menu: a background and a title (children 0 and 1), then the
// four steps (children 2 to 5): the introduction, the practice icon, the lives tip and the
// power-ups tip. The practice icon is Resources/practice_icon.json: its right color is a control
// named by its color index, the others are named "Wrong".
#include <optional>

#include <nlohmann/json.hpp>

#include "engine/core/json.h"
#include "engine/core/log.h"
#include "engine/core/world.h"
#include "engine/io/data_folder.h"
#include "engine/ui/canvas.h"
#include "engine/ui/image.h"
#include "engine/ui/selectable.h"
#include "engine/ui/text.h"
#include "engine/ui/window_fill.h"
#include "game/core/LevelsDataManager.h"
#include "game/scenes/MainMenuSceneParts.h"
#include "game/scenes/SceneKit.h"
#include "game/screens/MainMenu.h"
#include "game/screens/PracticeIcon.h"
#include "game/screens/Tutorial.h"

namespace Tintwise::Scenes {
namespace {

using Monos::Tutorial;

// The defaults are the fallback record, so they have to satisfy the same rule as a file: the right
// color, 6, is one of the candidates.
struct PracticeRecord {
  std::string frame = "red_heart";
  int rightColor = 6;
  std::vector<int> candidates = {3, 6, 13, 30};
};

// The shipped record; a missing or broken file is logged and the heart of the data folder's
// own lists stands in, so the tutorial can always be played through.
PracticeRecord ReadPracticeRecord(engine::World& world) {
  PracticeRecord record;
  const auto* resources = world.service<engine::Resources>();
  const auto path = resources ? resources->find("practice_icon.json") : std::filesystem::path();
  const std::optional<std::string> text =
      path.empty() ? std::nullopt : engine::read_file(path, nullptr, 1 << 20);
  const std::optional<engine::JsonDocument> parsed =
      text ? engine::parse_json(*text, nullptr) : std::nullopt;
  const engine::JsonDocument json = parsed.value_or(engine::JsonDocument());
  if (!json.is_object()) {
    engine::log::error(
        "Tintwise [Tutorial]: Resources/practice_icon.json is missing or not JSON; "
        "the practice icon is the red heart.");
    return record;
  }
  try {
    PracticeRecord read;
    read.frame = json.at("Frame").get<std::string>();
    read.rightColor = json.at("RightColor").get<int>();
    read.candidates = json.at("AvailableColors").get<std::vector<int>>();
    if (std::find(read.candidates.begin(), read.candidates.end(), read.rightColor) ==
        read.candidates.end())
      throw std::runtime_error("its right color is not among its candidates");
    return read;
  } catch (const std::exception& e) {
    engine::log::error(std::string("Tintwise [Tutorial]: practice_icon.json: ") + e.what() +
                       "; the practice icon is the red heart.");
    return record;
  }
}

engine::Object& AddStep(engine::Object& canvas, Tutorial& tutorial, const char* name) {
  engine::Object& step = canvas.create_child(name);
  tutorial.tutoSteps.push_back(&step);
  Stretch(step);
  step.set_active(false);
  return step;
}

// On a card the phrase keeps within the card's inner width; over the background it may be
// as wide as the screen's margins allow.
engine::ui::Text& AddPhrase(engine::Object& step, engine::text::Phrase text, float y, int size = 50,
                            float width = 860) {
  auto& label =
      AddLabel(step, "Phrase", std::move(text), size, {0.5f, 0}, {0, y}, {width, 300}, kInk);
  return label;
}

void AddNextButton(engine::Object& step, Tutorial& tutorial, engine::text::Phrase text) {
  auto& next = AddWideButton(step, "NextStepButton", "green", std::move(text), {0.5f, 1}, {0, -170},
                             {560, 190});
  next.object().add_component<engine::ui::DefaultButton>();
  tutorial.Keep(next.on_click.connect(&tutorial, &Tutorial::CallNextTutoStep));
}

void BuildIntro(engine::Object& canvas, Tutorial& tutorial) {
  engine::Object& step = AddStep(canvas, tutorial, "IntroPhrase");
  engine::World& world = canvas.world();
  AddImage(step, "Card", UiSprite(world, "panels/panel_small"), {0.5f, 0}, {0, 620}, {960, 700})
      .raycast_target = false;
  AddPhrase(step, Tr("tutorial.welcome"), 700, 80);
  AddPhrase(step, Tr("tutorial.intro"), 900, 48);
  AddNextButton(step, tutorial, Tr("tutorial.next"));
}

constexpr float kSwatch = 190, kSwatchGap = 30;

// The palette row; returns the x of the right color's centre, for the hint arrow.
float AddSwatches(engine::Object& step, Tutorial& tutorial, const PracticeRecord& record) {
  engine::Object& row = step.create_child("Palette");
  Place(row, {0.5f, 0}, {0, 1420}, {900, 200});
  const float width = kSwatch * static_cast<float>(record.candidates.size()) +
                      kSwatchGap * static_cast<float>(record.candidates.size() - 1);
  float x = -width / 2 + kSwatch / 2, rightX = 0;
  for (int color : record.candidates) {
    const bool isRight = color == record.rightColor;
    auto& button = AddSwatchButton(row, isRight ? std::to_string(color) : "Wrong", kSwatch);
    // Placed by hand, not by a layout row: the picked color flies out of its place.
    button.get_component<engine::ui::RectTransform>()->set_anchored_position({x, 0});
    auto* image = button.get_component<engine::ui::Image>();
    tutorial.AddSwatch(image, color);
    engine::Object* control = &button.object();
    tutorial.Keep(
        button.on_click.connect([&tutorial, control] { tutorial.PressedColor(control); }));
    if (isRight) rightX = x;
    x += kSwatch + kSwatchGap;
  }
  return rightX;
}

void BuildPractice(engine::Object& canvas, Tutorial& tutorial) {
  engine::World& world = canvas.world();
  const PracticeRecord record = ReadPracticeRecord(world);
  engine::Object& step = AddStep(canvas, tutorial, "Bart");
  AddPhrase(step, Tr("tutorial.which"), 330, 54, 1000);
  AddImage(step, "PictureCard", UiSprite(world, "panels/case"), {0.5f, 0}, {0, 470}, {620, 620})
      .raycast_target = false;
  // The picture clears the card's rounded rim, as on the game screen.
  auto& picture = AddImage(step, "Picture", nullptr, {0.5f, 0}, {0, 540}, {480, 480});
  picture.preserve_aspect = true;
  picture.raycast_target = false;
  auto& layer = AddImage(step, "GuessedLayer", nullptr, {0.5f, 0}, {0, 540}, {480, 480});
  layer.preserve_aspect = true;
  layer.raycast_target = false;
  layer.object().set_active(false);
  auto& icon = step.add_component<Monos::PracticeIcon>();
  icon.frame = record.frame;
  icon.rightColor = record.rightColor;
  icon.picture = &picture;
  icon.layer = &layer;
  tutorial.tutoGuessedImg = &layer;

  auto& goal =
      AddImage(step, "GoalCase", UiSprite(world, "panels/case"), {0.5f, 0}, {0, 1130}, {180, 180});
  goal.raycast_target = false;
  auto& placed = AddImage(goal.object(), "Placed", nullptr, {0.5f, 0.5f}, {0, 0}, {130, 130});
  placed.raycast_target = false;
  tutorial.goalColorCaseObj = &goal.object();
  tutorial.goalColorCaseImage = &placed;

  const float rightX = AddSwatches(step, tutorial, record);
  auto& arrow =
      AddImage(step, "Arrow", UiSprite(world, "icons/arrow"), {0.5f, 0}, {rightX, 1300}, {90, 110});
  arrow.raycast_target = false;
  tutorial.arrowImage = &arrow;
  AddPhrase(step, Tr("tutorial.press"), 1640, 42, 1000);
}

void BuildTip(engine::Object& canvas, Tutorial& tutorial, const char* name,
              const std::vector<std::string>& pictures, engine::text::Phrase text,
              engine::text::Phrase button) {
  engine::World& world = canvas.world();
  engine::Object& step = AddStep(canvas, tutorial, name);
  AddImage(step, "Card", UiSprite(world, "panels/panel_small"), {0.5f, 0}, {0, 560}, {960, 820})
      .raycast_target = false;
  float x = -110.0f * static_cast<float>(pictures.size() - 1);
  for (const std::string& picture : pictures) {
    AddImage(step, "Picture", UiSprite(world, picture), {0.5f, 0}, {x, 650}, {200, 200})
        .raycast_target = false;
    x += 220;
  }
  AddPhrase(step, std::move(text), 950, 46);
  AddNextButton(step, tutorial, std::move(button));
}

}  // namespace

void BuildTutorial(engine::Object& root, Monos::MainMenu& menu) {
  engine::World& world = root.world();
  engine::Object& canvas = root.create_child("TutorialCanvas");
  AddCanvas(canvas, kTutorialOrder);
  canvas.set_active(false);
  // The background takes the pointer: nothing of the menu below is pressed.
  engine::Object& background = canvas.create_child("Background");
  Stretch(background);
  background.add_component<engine::ui::Image>().sprite = UiSprite(world, "backgrounds/gradient");
  background.add_component<engine::ui::WindowFill>();
  AddImage(canvas, "Logo", UiSprite(world, "screens/logo"), {0.5f, 0}, {0, 90}, {600, 200})
      .preserve_aspect = true;
  auto& tutorial = canvas.add_component<Tutorial>();
  tutorial.mainMenu = &menu;
  BuildIntro(canvas, tutorial);
  BuildPractice(canvas, tutorial);
  BuildTip(canvas, tutorial, "LivesTip", {"icons/heart", "icons/heart", "icons/heart_broken"},
           Tr("tutorial.lives"), Tr("tutorial.next"));
  BuildTip(canvas, tutorial, "PowerUpsTip", {"icons/hammer", "icons/paintbrush"},
           Tr("tutorial.power_ups"), Tr("tutorial.play"));
  menu.tutorialCanvas = &canvas;
}

}  // namespace Tintwise::Scenes
