// The shipped data folder, read by the real managers: every level file, both packages and the
// palette load, and icons come with their picture and every color layer.
#include <fstream>
#include <nlohmann/json.hpp>

#include "engine/core/log.h"
#include "game/core/GameManager.h"
#include "game/core/LevelsDataManager.h"
#include "game/core/PlayerSaveManager.h"
#include "support/game_fixture.h"

using namespace Tintwise::Core;

namespace {

// Points the fixture's folders and resources at the built data folder before the managers start,
// so that they read the real files. The test ticks the world until the lists are in, then compares
// table sizes with the records counted straight from the JSON files. After that it loads the first
// and the last story icon through a routine and checks their pictures. Without the data folder
// SetUp skips, and the test body does not run.
class ShippedLevelsTest : public testing_support::GameTest {
 protected:
  void SetUp() override {
    if (!TINTWISE_HAS_CONTENT) GTEST_SKIP() << "this build does not make the data folder";
    folders.app_data = TINTWISE_DATA_DIR;
    *resources = engine::Resources(folders.app_data);
  }
  // Adds up the entries of the top-level lists, so lists of 10 and 15 give 25. The parse has
  // exceptions off: a file that is missing or malformed gives 0 instead of throwing.
  static size_t Records(const std::string& file) {
    std::ifstream in(std::filesystem::path(TINTWISE_DATA_DIR) / file);
    auto document = nlohmann::json::parse(in, nullptr, false);
    size_t n = 0;
    if (document.is_object())
      for (auto& [name, list] : document.items()) n += list.size();
    return n;
  }
  class Host : public engine::Component {};
};

TEST_F(ShippedLevelsTest, EveryListLoadsWithItsRecordCount) {
  // Opened before the managers start, so that errors logged while they load are caught too.
  engine::log::Capture capture;
  start([](engine::Object& root) {
    auto& save = root.add_component<PlayerSaveManager>();
    save.testIconNumbers = false;
    root.add_component<LevelsDataManager>();
    root.add_component<GameManager>();
  });
  auto& levels = *LevelsDataManager::Instance();
  ASSERT_TRUE(testing_support::tick_until(world, [&] {
    return levels.GuessedIconsPackage() && !levels.LevelDatasCandiesGameInfo.empty();
  }));
  EXPECT_EQ(levels.LevelDatas().size(), Records(LevelsDataManager::LEVELS_DATA_FILE_NAME));
  // An unreadable file counts 0 and would equal an empty table; the lower bound rules that match
  // out.
  EXPECT_GE(levels.LevelDatas().size(), 500u);
  const std::pair<const char*, const LevelTable*> challenges[] = {
      {LevelsDataManager::CHRISTMAS_FILE_NAME, &levels.LevelDatasXmasGameInfo},
      {LevelsDataManager::MOTOR_FILE_NAME, &levels.LevelDatasMotorGameInfo},
      {LevelsDataManager::USA_SPORTS_FILE_NAME, &levels.LevelDatasUsaSportsGameInfo},
      {LevelsDataManager::CANDIES_FILE_NAME, &levels.LevelDatasCandiesGameInfo}};
  for (auto [file, table] : challenges) {
    EXPECT_EQ(table->size(), Records(file)) << file;
    EXPECT_GE(table->size(), 25u) << file;
  }
  for (auto& [n, sprite] : levels.ColorSprites()) EXPECT_NE(sprite, nullptr) << "palette " << n;
  EXPECT_TRUE(capture.errors().empty()) << capture.errors().front();

  // The first and the last story icon, each with its picture and every layer.
  Host& host = scene->create_object("host").add_component<Host>();
  auto& save = *PlayerSaveManager::Instance();
  // Icon numbers start at 1, so the list's size is also the number of its last icon.
  for (int n : {1, static_cast<int>(levels.LevelDatas().size())}) {
    save.SetIconNumber(n);
    auto h = host.start_routine(GameManager::Instance()->GetCurrentLvlDataInfo(nullptr));
    ASSERT_TRUE(testing_support::tick_until(world, [&] { return h.done(); }));
    auto icon = GameManager::Instance()->CurrentLvlDataInfo();
    ASSERT_NE(icon, nullptr);
    EXPECT_NE(icon->Bn_Icon, nullptr) << icon->IconName;
    for (auto& [color, layer] : icon->ResultColors)
      EXPECT_NE(layer, nullptr) << icon->IconName << " " << color;
  }
}

}  // namespace
