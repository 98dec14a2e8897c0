// The color-blind symbols on the shipped swatches: off by default, on with the setting; and with
// the 35 swatches seen through deuteranopia and protanopia (Machado, Oliveira and Fernandes 2009,
// full severity), swatches whose colors run together still differ by their symbols. With
// TINTWISE_SCREENSHOT_DIR set, the sheets are saved there (as seen, and through each simulation).
#include <gtest/gtest.h>

#include <array>
#include <cmath>
#include <cstdlib>

#include "engine/media/renderer.h"
#include "engine/ui/canvas.h"
#include "engine/ui/draw.h"
#include "engine/ui/rect_transform.h"
#include "game/core/LevelsDataManager.h"
#include "game/core/PlayerSaveManager.h"
#include "game/core/StoreKeys.h"
#include "game/screens/ColorSymbols.h"
#include "support/game_fixture.h"

namespace {

using namespace Tintwise;
using Matrix = std::array<std::array<double, 3>, 3>;

// Applied to linear RGB, as the paper's matrices are.
const Matrix kDeuteranopia = {{{0.367322, 0.860646, -0.227968},
                               {0.280085, 0.672501, 0.047413},
                               {-0.011820, 0.042940, 0.968881}}};
// Each row of both matrices adds up to 1 within rounding, so greys, white and black come through a
// simulation unchanged.
const Matrix kProtanopia = {{{0.152286, 1.052583, -0.204868},
                             {0.114503, 0.786281, 0.099216},
                             {-0.003882, -0.048116, 1.051998}}};

// Decodes an sRGB byte to linear light, with a straight line near black and a power curve above
// it. Byte 10 is 0.039, still on the line, and becomes about 0.003.
double ToLinear(uint8_t c) {
  const double v = c / 255.0;
  return v <= 0.04045 ? v / 12.92 : std::pow((v + 0.055) / 1.055, 2.4);
}
// The reverse of ToLinear. The clamp comes first because the matrices can leave the range 0 to 1:
// full red and green give 0.367 + 0.861 = 1.228 for red in deuteranopia, which would not fit in a
// byte.
uint8_t ToByte(double v) {
  v = std::clamp(v, 0.0, 1.0);
  v = v <= 0.0031308 ? v * 12.92 : 1.055 * std::pow(v, 1 / 2.4) - 0.055;
  return static_cast<uint8_t>(std::lround(v * 255));
}

engine::Image Simulate(const engine::Image& in, const Matrix& m) {
  engine::Image out = in;
  for (engine::Rgba& p : out.pixels) {
    // All three channels are read before the pixel is overwritten, since each result depends on
    // all of them. Alpha is kept.
    const double rgb[3] = {ToLinear(p.r), ToLinear(p.g), ToLinear(p.b)};
    uint8_t o[3];
    for (int i = 0; i < 3; ++i)
      o[i] = ToByte(m[i][0] * rgb[0] + m[i][1] * rgb[1] + m[i][2] * rgb[2]);
    p = {o[0], o[1], o[2], p.a};
  }
  return out;
}

// Seven columns of 150 from x = 40 put the last cell at 940, and its 130 pixels end at 1070,
// inside the 1080 wide picture.
constexpr int kColumns = 7, kCell = 150;

class ColorSymbolsTest : public testing_support::GameTest {
 protected:
  void SetUp() override {
    // The skip leaves SetUp at once, before `shipped` is made. TearDown still runs after it and
    // must manage without.
    if (!TINTWISE_HAS_CONTENT) GTEST_SKIP() << "this build does not make the data folder";
    shipped = std::make_unique<engine::Resources>(TINTWISE_DATA_DIR);
    // The real art replaces the fixture's resources before the managers start.
    world.set_service<engine::Resources>(shipped.get());
    start([](engine::Object& root) { root.add_component<Core::PlayerSaveManager>(); });
    frames(1);
  }
  // The world outlives `shipped`, which is destroyed with this class, so the service has to point
  // back at the fixture's own resources.
  void TearDown() override { world.set_service<engine::Resources>(resources.get()); }

  // The 35 swatches in a grid of kColumns, each through ShowColorSymbol.
  void BuildSheet() {
    engine::Object& canvas = scene->create_object("Sheet");
    canvas.add_component<engine::ui::Canvas>();
    for (int n = 1; n <= Core::LevelsDataManager::kColorCount; ++n) {
      engine::Object& cell = canvas.create_child(std::to_string(n));
      auto& rect = cell.add_component<engine::ui::RectTransform>();
      rect.set_anchor({0, 0});
      rect.pivot = {0, 0};
      rect.set_size({kCell - 20.f, kCell - 20.f});
      // Swatches count from 1, cells from 0. Swatch 9 falls in column 1 of row 1, at x = 190 and y
      // = 450.
      rect.set_anchored_position(
          {40.f + ((n - 1) % kColumns) * kCell, 300.f + ((n - 1) / kColumns) * kCell});
      auto& swatch = cell.add_component<engine::ui::Image>();
      swatch.sprite = shipped->load_sprite(Core::ColorSpriteName(n));
      swatch.preserve_aspect = true;
      swatches.push_back(&swatch);
      // The setting counts at the moment of this call, so a test that wants symbols on the sheet
      // has to store it before building.
      Monos::ShowColorSymbol(swatch, n);
    }
  }
  engine::Image Draw() {
    // The picture size matters to Middle, which uses the layout's coordinates as pixel positions.
    auto renderer = engine::make_headless_renderer(1080, 1920);
    engine::ui::draw_world(world, *renderer);
    return renderer->screenshot();
  }
  // The middle of cell n (the symbol's part of the swatch), as a list of pixels.
  std::vector<engine::Rgba> Middle(const engine::Image& sheet, int n) const {
    // A cell's swatch is 130 wide, so an offset of 35 leaves a window of 60 with 35 on each side.
    // These numbers must follow any change to the grid in BuildSheet.
    const int x0 = 40 + ((n - 1) % kColumns) * kCell + 35,
              y0 = 300 + ((n - 1) / kColumns) * kCell + 35;
    std::vector<engine::Rgba> out;
    for (int y = y0; y < y0 + 60; ++y)
      for (int x = x0; x < x0 + 60; ++x) out.push_back(sheet.at(x, y));
    return out;
  }
  // Averages the absolute difference over all pixels and three channels, on the byte scale of 0 to
  // 255. `b` must be at least as long as `a`, and `a` must not be empty.
  static double MeanDifference(const std::vector<engine::Rgba>& a,
                               const std::vector<engine::Rgba>& b) {
    double sum = 0;
    for (size_t i = 0; i < a.size(); ++i)
      sum += std::abs(a[i].r - b[i].r) + std::abs(a[i].g - b[i].g) + std::abs(a[i].b - b[i].b);
    return sum / (3.0 * double(a.size()));
  }
  void Save(const engine::Image& image, const char* name) {
    if (const char* dir = std::getenv("TINTWISE_SCREENSHOT_DIR"))
      engine::save_png(image, std::filesystem::path(dir) / name);
  }

  std::unique_ptr<engine::Resources> shipped;
  std::vector<engine::ui::Image*> swatches;
};

TEST_F(ColorSymbolsTest, OffByDefaultOnWithTheSetting) {
  BuildSheet();
  // With the setting off the child object is not even created.
  for (auto* swatch : swatches) EXPECT_EQ(swatch->object().find("Symbol"), nullptr);
  store->set_int(Core::Keys::ColorBlindAssist, 1);
  for (int n = 1; n <= 35; ++n) Monos::ShowColorSymbol(*swatches[size_t(n - 1)], n);
  for (auto* swatch : swatches) {
    engine::Object* symbol = swatch->object().find("Symbol");
    ASSERT_NE(symbol, nullptr);
    EXPECT_TRUE(symbol->active_self());
    // The symbol lies on top of the swatch and must not take the presses meant for it.
    EXPECT_FALSE(symbol->get_component<engine::ui::Image>()->raycast_target);
  }
  // Hiding keeps the child and only makes it inactive. Showing a swatch with the setting off does
  // the same to a symbol made earlier.
  Monos::HideColorSymbol(*swatches[0]);
  EXPECT_FALSE(swatches[0]->object().find("Symbol")->active_self()) << "a spent slot hides it";
  store->set_int(Core::Keys::ColorBlindAssist, 0);
  Monos::ShowColorSymbol(*swatches[1], 2);
  EXPECT_FALSE(swatches[1]->object().find("Symbol")->active_self());
}

TEST_F(ColorSymbolsTest, SwatchesThatLookAlikeToAColorBlindEyeDifferByTheirSymbols) {
  // Stored before the sheet is built, or it would be drawn without symbols.
  store->set_int(Core::Keys::ColorBlindAssist, 1);
  BuildSheet();
  const engine::Image seen = Draw();
  Save(seen, "symbols_seen.png");
  struct Vision {
    const char* name;
    const Matrix* matrix;
  };
  for (Vision vision : {Vision{"deuteranopia", &kDeuteranopia}, {"protanopia", &kProtanopia}}) {
    SCOPED_TRACE(vision.name);
    const engine::Image sheet = Simulate(seen, *vision.matrix);
    Save(sheet, (std::string("symbols_") + vision.name + ".png").c_str());
    int confusable = 0;
    for (int a = 1; a <= 35; ++a)
      for (int b = a + 1; b <= 35; ++b) {
        // The swatch's own color, from a corner of the cell clear of the symbol.
        const auto ca = Middle(sheet, a), cb = Middle(sheet, b);
        EXPECT_GT(MeanDifference(ca, cb), 6.0)
            << "swatches " << a << " and " << b << " look the same, symbols included";
        // Only the first pixel of each window is compared here. Channel differences of 10, 20 and
        // 5 average 11.7, so such a pair counts as confusable.
        confusable += MeanDifference({ca.front()}, {cb.front()}) < 12;
      }
    // Without one such pair the check above could pass on color alone and would say nothing about
    // the symbols.
    EXPECT_GT(confusable, 0) << "the simulation makes some swatch colors run together";
  }
}

}  // namespace
