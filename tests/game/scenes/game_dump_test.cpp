#include "game/scenes/GameDump.h"

#include <gtest/gtest.h>

#include "tests/game/screens/menu_fixture.h"

namespace {

// An icon whose layer is missing from its package (a damaged package) is still dumped.
TEST(GameDump, AMissingLayerSpriteIsNullAndNeverThrows) {
  Tintwise::Core::LevelDataInfo icon;
  icon.IconName = "heart";
  icon.ResultColors.Add(3);
  icon.ResultColors.Add(7);
  icon.ResultColors.Set(7, engine::Sprite::from_image("layer7", engine::Image(1, 1)));
  nlohmann::json section;
  ASSERT_NO_THROW(section = Tintwise::Scenes::IconSection(icon));
  EXPECT_EQ(section["layers"]["3"], nullptr);
  EXPECT_EQ(section["layers"]["7"], "layer7");
  EXPECT_EQ(section["picture"], nullptr);
}

}  // namespace

namespace menu_test {
namespace {

// What a script waits on: the menu's state and the game screen's phase, each null while its
// scene is not loaded, read through the dump section itself.
TEST_F(MenuTest, TheDumpFollowsTheMenuAndTheGameScreen) {
  StartMenus();
  OpenMenu();
  auto dump = [&] { return Scenes::GameDumpSection(world); };
  EXPECT_EQ(dump()["mainMenu"]["state"], "READY");
  EXPECT_EQ(dump()["gameScreen"], nullptr);
  Menu()->Play();
  EXPECT_EQ(dump()["mainMenu"]["state"], "BUSY");
  ASSERT_TRUE(Until([&] { return dump()["mainMenu"]["state"] == "LEAVING"; }));
  ASSERT_TRUE(Until([&] { return dump()["gameScreen"]["canAct"] == true; }));
  EXPECT_EQ(dump()["gameScreen"]["phase"], "PLAYING");
  EXPECT_TRUE(Until([&] { return dump()["mainMenu"].is_null(); })) << "the menu unloads after";

  std::vector<int> colors = Game().CurrentLvlDataInfo()->ResultColors.Keys();
  ASSERT_EQ(colors.size(), 1u);
  Press(colors[0]);
  EXPECT_EQ(dump()["gameScreen"]["phase"], "FLYING");
  EXPECT_EQ(dump()["gameScreen"]["canAct"], false);
  ASSERT_TRUE(Until([&] { return dump()["gameScreen"]["phase"] == "WINNING"; }));
  UI()->BackToMain();
  ASSERT_TRUE(Until([&] { return dump()["gameScreen"]["phase"] == "LEAVING"; }));
}

}  // namespace
}  // namespace menu_test
