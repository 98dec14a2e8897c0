#include "game/scenes/GameDump.h"

#include <gtest/gtest.h>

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
