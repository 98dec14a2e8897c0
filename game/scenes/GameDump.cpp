/*
 * Turns the running game's state into one JSON object for the state dump. GameDumpSection looks
 * the open screens up by scene, then reads the managers through their instances, and hands the
 * current icon to IconSection. Absence shows in two ways that a reader must tell apart: a screen
 * that is not open is written as null, while a manager that does not exist leaves its keys out.
 */
#include "game/scenes/GameDump.h"

#include "engine/core/world.h"
#include "game/configs/SceneNames.h"
#include "game/core/GameManager.h"
#include "game/core/LevelsDataManager.h"
#include "game/core/PlayerSaveManager.h"
#include "game/core/SoundManager.h"
#include "game/core/StoreKeys.h"
#include "game/screens/GameUI.h"
#include "game/screens/MainMenu.h"

namespace Tintwise::Scenes {

nlohmann::json IconSection(const Core::LevelDataInfo& icon) {
  // Made an object at once, so an icon without colors gives {} and not null. The color indices
  // become text keys, which sort as text: "10" comes before "2".
  nlohmann::json layers = nlohmann::json::object();
  // A layer missing from its package is null: a std::string made from nullptr would throw.
  for (const auto& [color, sprite] : icon.ResultColors)
    layers[std::to_string(color)] = sprite ? nlohmann::json(sprite->name) : nlohmann::json(nullptr);
  // nlohmann::json builds an object from these braces because each inner pair begins with a
  // string. A null AvailableColors becomes an empty list, so "candidates" is an array either way.
  return {{"name", icon.IconName},
          {"picture", icon.Bn_Icon ? nlohmann::json(icon.Bn_Icon->name) : nlohmann::json(nullptr)},
          {"resultColors", icon.ResultColors.Keys()},
          {"layers", layers},
          {"candidates", icon.AvailableColors ? *icon.AvailableColors : std::vector<int>{}},
          {"pressedColors", icon.PressedColors}};
}

namespace {

// The screen component on a root of the scene `name`, when that scene is loaded.
template <class Screen>
const Screen* FindScreen(engine::World& world, const char* name) {
  engine::Scene* scene = world.find_scene(name);
  if (!scene) return nullptr;
  // Looks at the roots alone, not at their children, and takes the first match. BuildGameScene
  // puts GameUI on the root "GameCanvas", where this finds it.
  for (size_t i = 0; i < scene->root_count(); ++i)
    if (const auto* screen = scene->root(i).get_component<Screen>()) return screen;
  return nullptr;
}

}  // namespace

nlohmann::json GameDumpSection(engine::World& world) {
  nlohmann::json out = nlohmann::json::object();
  const auto* screen = FindScreen<Monos::GameUI>(world, Configs::SceneNames::kGame);
  out["gameScreen"] =
      screen ? nlohmann::json{{"phase", Monos::GameUI::PhaseName(screen->CurrentPhase())},
                              {"canAct", screen->InputAllowed()}}
             : nlohmann::json(nullptr);
  const auto* menu = FindScreen<Monos::MainMenu>(world, Configs::SceneNames::kMainMenu);
  out["mainMenu"] =
      menu ? nlohmann::json{{"state", Monos::MainMenu::StateName(menu->CurrentState())}}
           : nlohmann::json(nullptr);
  const auto* game = Core::GameManager::Instance();
  const auto* save = Core::PlayerSaveManager::Instance();
  const auto* levels = Core::LevelsDataManager::Instance();
  if (game) {
    out["gameType"] = std::string(Core::GameTypeName(game->CurrentGameType()));
    out["isChallenge"] = game->ItIsChallenge();
    out["levelCount"] = game->CurrentLvlDataLenght();
    out["skippedRecords"] = game->SkippedRecords();
    // Null while the game has no current icon.
    out["icon"] = game->CurrentLvlDataInfo() ? IconSection(*game->CurrentLvlDataInfo())
                                             : nlohmann::json(nullptr);
  }
  if (save) {
    const auto& d = save->PlayerData();
    // These two are what the manager's getters return; the maps below list the stored numbers game
    // by game.
    out["iconNumber"] = save->GetIconNumber();
    out["lifes"] = save->GetLifes();
    out["level"] = d.Level;
    nlohmann::json numbers = {{"DEFAULT", d.IconNumber}};
    nlohmann::json lifes = {{"DEFAULT", d.DefaultGameLifes}};
    // The challenges come from the key table, whose rows point at fields of PlayerSaveData. A row
    // added there appears in both maps without a change here; the "DEFAULT" entries above are
    // written by hand.
    for (const auto& row : Core::Keys::kChallengeKeys) {
      std::string name(Core::GameTypeName(row.type));
      numbers[name] = d.*row.iconNumberField;
      lifes[name] = d.*row.lifesField;
    }
    out["iconNumbers"] = numbers;
    out["lifesByGame"] = lifes;
    out["hammers"] = d.EraserAmount;
    out["paintbrushes"] = d.PaintbrushAmount;
    out["waitingRoulette"] = d.WaitingRoulette;
    out["rouletteWaitingTime"] = d.RouletteWaitingTime;
    out["countingDown"] = save->IsCountingDown();
  }
  if (const auto* sounds = Core::SoundManager::Instance()) {
    // An explicit array, so that no sounds played gives [] where a default json value would give
    // null.
    nlohmann::json played = nlohmann::json::array();
    for (Core::Sounds sound : sounds->Played()) played.push_back(std::string(SoundName(sound)));
    out["soundsPlayed"] = played;
  }
  if (levels) {
    // Unlike the maps above, these sets are listed by hand, so a new challenge needs its own line
    // here.
    out["levelsLoaded"] = {{"story", levels->LevelDatas().size()},
                           {"XMAS", levels->LevelDatasXmasGameInfo.size()},
                           {"MOTOR", levels->LevelDatasMotorGameInfo.size()},
                           {"USA_SPORTS", levels->LevelDatasUsaSportsGameInfo.size()},
                           {"CANDIES", levels->LevelDatasCandiesGameInfo.size()}};
  }
  return out;
}

}  // namespace Tintwise::Scenes
