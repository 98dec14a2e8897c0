// The level catalogue: the five level files, the two asset packages with the icons' pictures
// and color layers, and the 35 palette sprites. Loading runs as a routine: the story file and
// the packages first (then OnLevelsLoaded), the four challenge files after, each challenge put
// into its saved (or freshly drawn) play order.
#pragma once

#include <array>
#include <filesystem>
#include <map>
#include <memory>
#include <string>
#include <vector>

#include "engine/core/event.h"
#include "engine/io/asset_package.h"
#include "game/core/GameType.h"
#include "game/core/LevelDataInfo.h"
#include "game/frame/InitializableBehaviour.h"
#include "game/records/LevelData.h"

namespace Tintwise::Core {

using LevelTable = std::map<int, std::shared_ptr<LevelDataInfo>>;

class LevelsDataManager : public Utils::InitializableSingleton<LevelsDataManager> {
 public:
  static constexpr const char* kFullTypeName = "Tintwise.Core.LevelsDataManager";
  static constexpr const char* LEVELS_DATA_FILE_NAME = "game_data_pretty.json";
  static constexpr const char* CHRISTMAS_FILE_NAME = "game_data_pretty_xmas.json";
  static constexpr const char* MOTOR_FILE_NAME = "game_data_motor.json";
  static constexpr const char* USA_SPORTS_FILE_NAME = "game_data_usasports1.json";
  static constexpr const char* CANDIES_FILE_NAME = "game_data_candy.json";
  static constexpr int kColorCount = 35;

  // The five tables (story table stays empty: story icons are assembled when played).
  LevelTable LevelDatasGameInfo;
  LevelTable LevelDatasXmasGameInfo;
  LevelTable LevelDatasMotorGameInfo;
  LevelTable LevelDatasUsaSportsGameInfo;
  LevelTable LevelDatasCandiesGameInfo;

  void Init() override;
  void AfterManagersInit() override {}
  void Clear() override;

  // The read-only data folder and the packages' paths in it.
  const std::filesystem::path& DataFolder() const { return dataFolder; }
  std::filesystem::path ASSET_PACKAGES_PATH() const { return dataFolder / "AssetBundles"; }
  std::filesystem::path ASSET_PACKAGES_BN_ICONS_PATH() const {
    return ASSET_PACKAGES_PATH() / "bn_icons";
  }
  std::filesystem::path ASSET_PACKAGES_GUESSED_ICONS_PARTS_PATH() const {
    return ASSET_PACKAGES_PATH() / "guessed_icons_parts";
  }

  const std::vector<Pocos::LevelData>& LevelDatas() const { return levelDatas; }
  const std::vector<Pocos::LevelData>& ChristmasLevelDatas() const { return christmasLevelDatas; }
  const std::vector<Pocos::LevelData>& MotorLevelDatas() const { return motorLevelDatas; }
  const std::vector<Pocos::LevelData>& UsaSportsLevelDatas() const { return usaSportsLevelDatas; }
  const std::vector<Pocos::LevelData>& CandiesLevelDatas() const { return candiesLevelDatas; }
  const std::map<int, engine::SpriteRef>& ColorSprites() const { return colorSprites; }
  const std::shared_ptr<engine::AssetPackage>& BNIconsPackage() const { return bnIconsPackage; }
  const std::shared_ptr<engine::AssetPackage>& GuessedIconsPackage() const {
    return guessedIconsPackage;
  }

  engine::Event<LevelsDataManager> OnLevelsLoaded;
  // Raised once the palette's sprites are in, the first step of a load (a screen built before
  // that fills its swatches then).
  engine::Event<LevelsDataManager> OnColorSpritesLoaded;

  // How far the loading has got, for the loading screen: the palette, the story file, the two
  // packages, the four challenge files and the challenge orders. A step counts when it is over,
  // whether or not its file could be read; a reload starts again from none.
  struct LoadingSteps {
    int done = 0;
    int total = 0;
  };
  static constexpr int LOADING_STEPS = 9;
  LoadingSteps LoadingProgress() const { return {loadingStepsDone, LOADING_STEPS}; }
  bool LevelsLoaded = false;  // set by the main menu, never by the manager
  // The story and the packages are in (OnLevelsLoaded has been raised) and no reload has
  // emptied them since: what a screen that opens after the event asks.
  bool StoryLoaded() const { return storyLoaded; }
  // Raised after OnLevelsLoaded, once the four challenge lists are read and ordered; until then
  // (and from a reload on) a challenge has nothing to play.
  engine::Event<LevelsDataManager> OnChallengesLoaded;
  bool ChallengesLoaded() const { return challengesLoaded; }

  engine::Routine LoadColorSprites();
  engine::Routine LoadLevelsData();
  engine::Routine LoadAssetsBundle();
  engine::Routine LoadChristmasData();
  engine::Routine LoadMotorData();
  engine::Routine LoadUsaSportsData();
  engine::Routine LoadCandiesData();

  // Assembly (one icon made ready for play).
  void SetLevelDatasInfo(const std::vector<Pocos::LevelData>& levelDatas, LevelTable& table);
  std::shared_ptr<LevelDataInfo> BuildAndGetLevelDataInfoByIndex(int lvlDataIndex) const;
  LevelTable& CurrentLevelDatasInfo();
  void ResetCurrentLvlDataPressedColors();
  // Empties the catalogue and loads it again; a load still under way is stopped, not doubled.
  void ResetLevelsData();

  // Challenge order.
  LevelTable SortRandomLevelDatasChallenges(GameType gameType);
  void RenewChallengeIconsSort(GameType gameType);
  LevelTable* TableFor(GameType gameType);

 private:
  // One row per game type: its level file, and where the manager keeps its records and table.
  // Every per-type list and switch of the catalogue is derived from these rows.
  struct GameTypeLevels {
    GameType type;
    const char* fileName;
    std::vector<Pocos::LevelData> LevelsDataManager::*records;
    LevelTable LevelsDataManager::*table;
  };
  static const std::array<GameTypeLevels, 5> kGameTypeLevels;
  // The row of a game type, or null for an unknown one.
  static const GameTypeLevels* ForGameType(GameType gameType);

  engine::Routine ReadLevelFile(std::string fileName, std::vector<Pocos::LevelData>& target);
  engine::Routine LoadChallenge(GameType gameType);
  void ClearCatalogue();  // every list, table and palette sprite
  static std::shared_ptr<LevelDataInfo> Assemble(const Pocos::LevelData& record);
  std::string DrawOrder(const LevelTable& table);
  engine::Worker* Worker();
  void LoadingStepDone(int steps = 1);

  std::filesystem::path dataFolder;
  std::vector<Pocos::LevelData> levelDatas, christmasLevelDatas, motorLevelDatas,
      usaSportsLevelDatas, candiesLevelDatas;
  std::map<int, engine::SpriteRef> colorSprites;
  std::shared_ptr<engine::AssetPackage> bnIconsPackage, guessedIconsPackage;
  LevelTable otherTable;  // what an unknown game type sees: always empty
  engine::RoutineHandle loading;
  int loadsStarted = 0;
  int loadingStepsDone = 0;
  bool storyLoaded = false;
  bool challengesLoaded = false;
};

// The name of palette sprite n among the built-in resources.
std::string ColorSpriteName(int colorIndex);

}  // namespace Tintwise::Core
