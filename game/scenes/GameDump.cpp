#include "game/scenes/GameDump.h"

#include "game/core/GameManager.h"
#include "game/core/LevelsDataManager.h"
#include "game/core/PlayerSaveManager.h"
#include "game/core/SoundManager.h"
#include "game/core/StoreKeys.h"

namespace Tintwise::Scenes {

nlohmann::json IconSection(const Core::LevelDataInfo& icon) {
  nlohmann::json layers = nlohmann::json::object();
  // A layer missing from its package is null: a std::string made from nullptr would throw.
  for (const auto& [color, sprite] : icon.ResultColors)
    layers[std::to_string(color)] = sprite ? nlohmann::json(sprite->name) : nlohmann::json(nullptr);
  return {{"name", icon.IconName},
          {"picture", icon.Bn_Icon ? nlohmann::json(icon.Bn_Icon->name) : nlohmann::json(nullptr)},
          {"resultColors", icon.ResultColors.Keys()},
          {"layers", layers},
          {"candidates", icon.AvailableColors ? *icon.AvailableColors : std::vector<int>{}},
          {"pressedColors", icon.PressedColors}};
}

nlohmann::json GameDumpSection() {
  nlohmann::json out = nlohmann::json::object();
  const auto* game = Core::GameManager::Instance();
  const auto* save = Core::PlayerSaveManager::Instance();
  const auto* levels = Core::LevelsDataManager::Instance();
  if (game) {
    out["gameType"] = std::string(Core::GameTypeName(game->CurrentGameType()));
    out["isChallenge"] = game->ItIsChallenge();
    out["levelCount"] = game->CurrentLvlDataLenght();
    out["skippedRecords"] = game->SkippedRecords();
    out["icon"] = game->CurrentLvlDataInfo() ? IconSection(*game->CurrentLvlDataInfo())
                                             : nlohmann::json(nullptr);
  }
  if (save) {
    const auto& d = save->PlayerData();
    out["iconNumber"] = save->GetIconNumber();
    out["lifes"] = save->GetLifes();
    out["level"] = d.Level;
    nlohmann::json numbers = {{"DEFAULT", d.IconNumber}};
    nlohmann::json lifes = {{"DEFAULT", d.DefaultGameLifes}};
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
    nlohmann::json played = nlohmann::json::array();
    for (Core::Sounds sound : sounds->Played()) played.push_back(std::string(SoundName(sound)));
    out["soundsPlayed"] = played;
  }
  if (levels) {
    out["levelsLoaded"] = {{"story", levels->LevelDatas().size()},
                           {"XMAS", levels->LevelDatasXmasGameInfo.size()},
                           {"MOTOR", levels->LevelDatasMotorGameInfo.size()},
                           {"USA_SPORTS", levels->LevelDatasUsaSportsGameInfo.size()},
                           {"CANDIES", levels->LevelDatasCandiesGameInfo.size()}};
  }
  return out;
}

}  // namespace Tintwise::Scenes
