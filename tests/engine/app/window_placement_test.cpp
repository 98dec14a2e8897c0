// The window's size, place and fullscreen state kept between starts, and what a bad file gives.
#include "engine/app/window_placement.h"

#include <gtest/gtest.h>

#include <fstream>
#include <optional>
#include <string>

#include "engine/core/log.h"
#include "support/temp_folder.h"

namespace {

using engine::WindowPlacement;

TEST(WindowPlacement, KeptAndRestored) {
  testing_support::TempFolder folder;
  engine::log::Capture capture;
  EXPECT_FALSE(engine::load_window_placement(folder.path())) << "a first start has none";
  WindowPlacement kept;
  kept.width = 700, kept.height = 1200, kept.x = -300, kept.y = 40, kept.fullscreen = true;
  ASSERT_TRUE(engine::save_window_placement(folder.path(), kept));
  auto back = engine::load_window_placement(folder.path());
  ASSERT_TRUE(back);
  EXPECT_EQ(back->width, 700);
  EXPECT_EQ(back->height, 1200);
  EXPECT_EQ(back->x, -300);
  EXPECT_EQ(back->y, 40);
  EXPECT_TRUE(back->fullscreen);
  EXPECT_TRUE(capture.errors().empty()) << "a first start logs nothing";
}

TEST(WindowPlacement, ABadFileGivesTheDefaultsAndOneErrorLine) {
  const char* const cases[] = {
      "",                                           // empty
      "{ not json",                                 // broken
      "[540, 960]",                                 // not an object
      R"({"width": 540})",                          // a size half missing
      R"({"width": "540", "height": 960})",         // text for a number
      R"({"width": 540.5, "height": 960})",         // not whole
      R"({"width": 20, "height": 960})",            // too small to use
      R"({"width": 540, "height": 99999999999})",   // far too large
      R"({"width": 540, "height": 960, "x": 10})",  // half a position
      R"({"width": 540, "height": 960, "x": 1e12, "y": 0})",
      R"({"width": 540, "height": 960, "fullscreen": "yes"})",
  };
  for (const char* text : cases) {
    SCOPED_TRACE(text);
    testing_support::TempFolder folder;
    std::ofstream(folder.path() / "window.json") << text;
    engine::log::Capture capture;
    EXPECT_FALSE(engine::load_window_placement(folder.path()));
    ASSERT_EQ(capture.errors().size(), 1u);
    EXPECT_NE(capture.errors()[0].find("window.json"), std::string::npos);
  }
}

// A placement larger than the screen, or partly off it, is fitted to its usable area.
TEST(WindowPlacement, FitsTheScreensUsableArea) {
  struct Case {
    int width, height;
    std::optional<int> x, y;
    engine::FittedPlacement fitted;
  };
  // The usable area: 1280 x 1000 from (0, 24), below a panel.
  const Case cases[] = {
      {450, 800, 100, 60, {450, 800, 100, 60}},                     // fits: unchanged
      {16384, 16384, 100, 60, {1280, 1000, 0, 24}},                 // too large: the whole area
      {450, 800, 1200, 900, {450, 800, 830, 224}},                  // hanging off: moved inside
      {450, 800, -500, 0, {450, 800, 0, 24}},                       // left of it, above it
      {700, 3000, std::nullopt, std::nullopt, {700, 1000, 0, 24}},  // centred: size only
  };
  for (const Case& c : cases) {
    WindowPlacement p;
    p.width = c.width, p.height = c.height, p.x = c.x, p.y = c.y;
    const engine::FittedPlacement f = engine::fit_to_area(p, 0, 24, 1280, 1000);
    SCOPED_TRACE(std::to_string(c.width) + "x" + std::to_string(c.height));
    EXPECT_EQ(f.width, c.fitted.width);
    EXPECT_EQ(f.height, c.fitted.height);
    if (c.x) {
      EXPECT_EQ(f.x, c.fitted.x);
      EXPECT_EQ(f.y, c.fitted.y);
    }
  }
}

}  // namespace
