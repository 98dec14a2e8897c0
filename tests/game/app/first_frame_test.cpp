// The first frame a player sees, drawn by the headless renderer: the loading screen in place,
// with the loader waiting behind it, never black and never half covered.
#include <gtest/gtest.h>

#include <fstream>

#include <nlohmann/json.hpp>

#include "engine/media/image.h"
#include "support/process.h"
#include "support/state_dump.h"

namespace {

TEST(FirstFrame, IsTheLoadingScreenInPlace) {
  if (!TINTWISE_HAS_CONTENT) GTEST_SKIP() << "this build does not make the data folder";
  app_test::TempDir dir;
  const std::string shot = dir / "first.png", state = dir / "first.json";
  auto run = app_test::run_game({"--headless", "--fixed-step", "0.0166667", "--window", "540x960",
                                 "--data-dir", dir / "data", "--script", "-"},
                                "screenshot " + shot + "\ndump " + state +
                                    // The slider comes with the first loading step, which the
                                    // worker finishes over the next frames.
                                    "\nuntil Loading/LoadingCanvas/LoadingSlider visible 0.2\n"
                                    "quit\n");
  ASSERT_EQ(run.status, 0) << run.err;

  std::string why;
  engine::Image image = engine::load_image(shot, &why);
  ASSERT_EQ(image.width, 540) << why;
  int dark = 0;
  for (const engine::Rgba& p : image.pixels) dark += p.r < 40 && p.g < 40 && p.b < 40;
  EXPECT_LT(dark, image.width * image.height / 1000) << "no part of the first frame is black";
  // The stem of the title's first letter, in its own color on the first frame.
  const engine::Rgba stem = image.at(58, 445);
  EXPECT_GT(stem.r, 200);
  EXPECT_LT(stem.g, 130);

  nlohmann::json dump;
  std::ifstream(state) >> dump;
  EXPECT_EQ(dump["frame"], 1);
  for (const char* path : {"Loading/LoadingCanvas", "Loading/LoadingCanvas/Title/Letter0",
                           "Loading/LoadingCanvas/Logo"}) {
    const nlohmann::json* object = app_test::FindObject(dump, path);
    ASSERT_TRUE(object) << path;
    EXPECT_EQ((*object)["visible"], true) << path;
  }
  const nlohmann::json* panel = app_test::FindObject(dump, "LoaderScreen/Panel");
  ASSERT_TRUE(panel) << "the loader waits behind the loading screen";
  EXPECT_EQ((*panel)["rect"][0], 0) << "in place, not sliding in";
}

}  // namespace
