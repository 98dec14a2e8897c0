// Checks the built UI art and font in the data folder: every listed picture decodes at its listed
// size and shows something, the waves tile, pressed buttons sink, the full-screen pictures are
// opaque, and the spin wheel turned to each rest angle shows that segment's amount under the
// pointer. Run as: art_test <pictures.list> <Sprites/ui dir> <Fonts dir>
#include <cairo.h>
#include <gtest/gtest.h>

#include <algorithm>
#include <array>
#include <cmath>
#include <fstream>
#include <map>
#include <memory>
#include <sstream>
#include <string>
#include <utility>
#include <vector>

namespace {

std::string g_list, g_ui, g_fonts;

struct Surface {
  std::unique_ptr<cairo_surface_t, decltype(&cairo_surface_destroy)> s{nullptr,
                                                                       cairo_surface_destroy};
  int width() const { return cairo_image_surface_get_width(s.get()); }
  int height() const { return cairo_image_surface_get_height(s.get()); }
  // Unpremultiplied RGBA of one pixel (cairo stores premultiplied ARGB in native order).
  std::array<int, 4> At(int x, int y) const {
    const unsigned char* row =
        cairo_image_surface_get_data(s.get()) + y * cairo_image_surface_get_stride(s.get());
    const uint32_t p = reinterpret_cast<const uint32_t*>(row)[x];
    const int a = p >> 24;
    auto un = [a](int c) { return a == 0 ? 0 : std::min(255, c * 255 / a); };
    return {un((p >> 16) & 0xff), un((p >> 8) & 0xff), un(p & 0xff), a};
  }
};

Surface Load(const std::string& name) {
  Surface out;
  const std::string file = g_ui + "/" + name + ".png";
  out.s.reset(cairo_image_surface_create_from_png(file.c_str()));
  return out;
}

struct Entry {
  std::string path;
  int width, height;
};

std::vector<Entry> ReadList() {
  std::ifstream in(g_list);
  std::vector<Entry> entries;
  std::string line;
  while (std::getline(in, line)) {
    if (line.empty() || line[0] == '#') continue;
    std::istringstream fields(line);
    Entry e;
    fields >> e.path >> e.width >> e.height;
    entries.push_back(e);
  }
  return entries;
}

TEST(UiArt, ListHasEveryPictureTheScreensNeed) {
  std::map<std::string, bool> listed;
  for (const Entry& e : ReadList()) listed[e.path] = true;
  const char* needed[] = {
      "icons/heart",    "icons/heart_broken",   "icons/hammer",           "icons/paintbrush",
      "icons/lock",     "icons/star",           "confetti/confetti_1",    "panels/panel_large",
      "screens/loader", "backgrounds/gradient", "backgrounds/wave_front", "backgrounds/wave_back",
      "wheel/wheel",    "wheel/pointer",        "wheel/amount_1",         "wheel/amount_2",
      "wheel/amount_3", "wheel/amount_4"};
  for (const char* name : needed) EXPECT_TRUE(listed[name]) << name;
  int badges = 0;
  for (const auto& [name, _] : listed) badges += name.rfind("badges/level_", 0) == 0;
  EXPECT_GE(badges, 10) << "one badge per player level, at least ten";
}

TEST(UiArt, EveryPictureDecodesAtItsSizeAndShowsSomething) {
  const std::vector<Entry> entries = ReadList();
  ASSERT_GT(entries.size(), 0u);
  for (const Entry& e : entries) {
    SCOPED_TRACE(e.path);
    const Surface pic = Load(e.path);
    ASSERT_EQ(cairo_surface_status(pic.s.get()), CAIRO_STATUS_SUCCESS);
    EXPECT_EQ(pic.width(), e.width);
    EXPECT_EQ(pic.height(), e.height);
    int visible = 0;
    for (int y = 0; y < pic.height(); y += 4) {
      for (int x = 0; x < pic.width(); x += 4) visible += pic.At(x, y)[3] > 64;
    }
    EXPECT_GT(visible, (pic.width() / 4) * (pic.height() / 4) / 10) << "mostly empty";
  }
}

TEST(UiArt, FullScreenPicturesAreOpaque) {
  // The gradient is a strip stretched across the screen: every column alike.
  for (auto [name, width] : {std::pair{"screens/loader", 1080}, {"backgrounds/gradient", 16}}) {
    SCOPED_TRACE(name);
    const Surface pic = Load(name);
    ASSERT_EQ(cairo_surface_status(pic.s.get()), CAIRO_STATUS_SUCCESS);
    EXPECT_EQ(pic.width(), width);
    EXPECT_EQ(pic.height(), 1920);
    int holes = 0;
    for (int y = 0; y < pic.height(); ++y) {
      for (int x = 0; x < pic.width(); ++x) holes += pic.At(x, y)[3] != 255;
    }
    EXPECT_EQ(holes, 0);
  }
}

int ColumnDiff(const Surface& pic, int a, int b) {
  int worst = 0;
  for (int y = 0; y < pic.height(); ++y) {
    const auto p = pic.At(a, y), q = pic.At(b, y);
    for (int c = 0; c < 4; ++c) {
      // Colour only matters where it can be seen.
      const int weight = c == 3 ? 1 : std::min(p[3], q[3]) > 16;
      worst = std::max(worst, weight * std::abs(p[c] - q[c]));
    }
  }
  return worst;
}

TEST(UiArt, BackgroundsTileSeamlesslyAcrossTheWidth) {
  for (const char* name :
       {"backgrounds/wave_front", "backgrounds/wave_back", "backgrounds/gradient"}) {
    SCOPED_TRACE(name);
    const Surface pic = Load(name);
    ASSERT_EQ(cairo_surface_status(pic.s.get()), CAIRO_STATUS_SUCCESS);
    const int w = pic.width();
    // Across the seam the picture may change no more than between neighbouring columns.
    const int neighbours = std::max(ColumnDiff(pic, 0, 1), ColumnDiff(pic, w - 2, w - 1));
    EXPECT_LE(ColumnDiff(pic, w - 1, 0), neighbours + 6);
  }
}

int TopOpaqueRow(const Surface& pic) {
  for (int y = 0; y < pic.height(); ++y) {
    if (pic.At(pic.width() / 2, y)[3] > 250) return y;
  }
  return pic.height();
}

TEST(UiArt, PressedButtonsSinkOntoTheirLip) {
  for (const Entry& e : ReadList()) {
    if (e.path.rfind("buttons/", 0) != 0 || e.path.find("_pressed") != std::string::npos) continue;
    SCOPED_TRACE(e.path);
    const Surface raised = Load(e.path), pressed = Load(e.path + "_pressed");
    ASSERT_EQ(cairo_surface_status(pressed.s.get()), CAIRO_STATUS_SUCCESS) << "no pressed look";
    EXPECT_EQ(pressed.width(), raised.width());
    EXPECT_EQ(pressed.height(), raised.height());
    EXPECT_GE(TopOpaqueRow(pressed), TopOpaqueRow(raised) + raised.height() / 40);
  }
}

double MeanDiff(const Surface& a, const Surface& b) {
  double sum = 0;
  for (int y = 0; y < a.height(); y += 2) {
    for (int x = 0; x < a.width(); x += 2) {
      const auto p = a.At(x, y), q = b.At(x, y);
      for (int c = 0; c < 4; ++c) sum += std::abs(p[c] - q[c]);
    }
  }
  return sum / ((a.width() / 2) * (a.height() / 2));
}

TEST(UiArt, EveryLevelBadgeLooksDifferent) {
  std::vector<Surface> badges;
  for (const Entry& e : ReadList()) {
    if (e.path.rfind("badges/", 0) == 0) badges.push_back(Load(e.path));
  }
  for (size_t i = 0; i < badges.size(); ++i) {
    for (size_t j = i + 1; j < badges.size(); ++j) {
      EXPECT_GT(MeanDiff(badges[i], badges[j]), 8.0) << "badges " << i << " and " << j;
    }
  }
}

// The color-blind symbols tell the 35 palette colors apart by shape alone: every pair differs
// in a good share of its pixels once reduced to what the eye reads (white, ink, nothing), and
// each has both white and ink, so it stands out on a light swatch and on a dark one.
TEST(UiArt, TheColorBlindSymbolsAreDistinctAndReadOnAnySwatch) {
  // Each pixel as 0 (clear), 1 (ink: dark) or 2 (white: light).
  auto classes = [](const Surface& pic) {
    std::vector<int> out;
    for (int y = 0; y < pic.height(); ++y)
      for (int x = 0; x < pic.width(); ++x) {
        const auto p = pic.At(x, y);
        const int light = (p[0] + p[1] + p[2]) / 3;
        out.push_back(p[3] < 128 ? 0 : light > 160 ? 2 : 1);
      }
    return out;
  };
  std::vector<std::vector<int>> symbols;
  for (const Entry& e : ReadList())
    if (e.path.rfind("symbols/", 0) == 0) symbols.push_back(classes(Load(e.path)));
  ASSERT_EQ(symbols.size(), 35u) << "one symbol per palette color";
  for (size_t i = 0; i < symbols.size(); ++i) {
    const auto& s = symbols[i];
    const double n = double(s.size());
    EXPECT_GT(std::count(s.begin(), s.end(), 2) / n, 0.05) << "symbol " << i + 1 << " has white";
    EXPECT_GT(std::count(s.begin(), s.end(), 1) / n, 0.05) << "symbol " << i + 1 << " has ink";
    for (size_t j = i + 1; j < symbols.size(); ++j) {
      size_t differ = 0;
      for (size_t k = 0; k < s.size(); ++k) differ += s[k] != symbols[j][k];
      EXPECT_GT(differ / n, 0.06) << "symbols " << i + 1 << " and " << j + 1 << " look alike";
    }
  }
}

// The wheel as the screen shows it at `degrees` of rotation (counter-clockwise on screen).
Surface Rotated(const Surface& wheel, double degrees) {
  Surface out;
  out.s.reset(cairo_image_surface_create(CAIRO_FORMAT_ARGB32, wheel.width(), wheel.height()));
  cairo_t* cr = cairo_create(out.s.get());
  const double c = wheel.width() / 2.0;
  cairo_translate(cr, c, c);
  cairo_rotate(cr, -degrees * M_PI / 180.0);
  cairo_translate(cr, -c, -c);
  cairo_set_source_surface(cr, wheel.s.get(), 0, 0);
  cairo_paint(cr);
  cairo_destroy(cr);
  cairo_surface_flush(out.s.get());
  return out;
}

// Hearts on a line from the hub up to the pointer, `offset` px beside the centre line: runs of
// strong red at least 8 px long.
int HeartsUnderPointer(const Surface& pic, int offset) {
  const int x = pic.width() / 2 + offset, cy = pic.height() / 2;
  int hearts = 0, run = 0;
  for (int y = cy - pic.height() * 9 / 100; y > cy - pic.height() * 33 / 100; --y) {
    const auto p = pic.At(x, y);
    const bool red = p[0] > 180 && p[1] < 130 && p[2] < 170 && p[3] > 200;
    if (red) {
      ++run;
    } else {
      hearts += run >= 8;
      run = 0;
    }
  }
  return hearts + (run >= 8);
}

// The segment's hearts, in pairs either side of its centre line: the lives it grants. A heart
// on the centre line itself is not one of a pair, and gives -1.
int LivesUnderPointer(const Surface& pic) {
  const int apart = pic.width() * 21 / 1000;
  if (HeartsUnderPointer(pic, 0) != 0) return -1;
  return HeartsUnderPointer(pic, -apart) + HeartsUnderPointer(pic, apart);
}

// Hue in degrees of the segment's own color just beside the pointer line, clear of the hearts.
double SegmentHueUnderPointer(const Surface& pic) {
  const int x = pic.width() / 2 + pic.width() * 4 / 100, y = pic.height() / 2 - pic.height() / 5;
  const auto p = pic.At(x, y);
  const double r = p[0] / 255.0, g = p[1] / 255.0, b = p[2] / 255.0;
  const double hi = std::max({r, g, b}), lo = std::min({r, g, b}), d = hi - lo;
  if (d < 1e-6) return 0;
  double h = hi == r ? std::fmod((g - b) / d, 6.0) : hi == g ? (b - r) / d + 2 : (r - g) / d + 4;
  h *= 60;
  return h < 0 ? h + 360 : h;
}

double HueDistance(double a, double b) {
  const double d = std::fabs(a - b);
  return std::min(d, 360 - d);
}

// Base amount of each segment, as the wheel's reward table gives it.
constexpr int kBaseAmounts[12] = {2, 3, 2, 1, 4, 3, 2, 1, 1, 3, 2, 1};

TEST(SpinWheel, EachRestAngleShowsTheLivesItsSegmentGrantsUnderThePointer) {
  const Surface wheel = Load("wheel/wheel");
  ASSERT_EQ(cairo_surface_status(wheel.s.get()), CAIRO_STATUS_SUCCESS);
  double hue[12];
  for (int k = 0; k < 12; ++k) {
    SCOPED_TRACE("segment " + std::to_string(k));
    const Surface shown = Rotated(wheel, 30.0 * k - 15.0);
    EXPECT_EQ(LivesUnderPointer(shown), 2 * kBaseAmounts[k]) << "the lives granted";
    hue[k] = SegmentHueUnderPointer(shown);
  }
  // Segments of one amount share a color; different amounts are told apart by color.
  for (int i = 0; i < 12; ++i) {
    for (int j = i + 1; j < 12; ++j) {
      if (kBaseAmounts[i] == kBaseAmounts[j]) {
        EXPECT_LT(HueDistance(hue[i], hue[j]), 12) << "segments " << i << " and " << j;
      } else {
        EXPECT_GT(HueDistance(hue[i], hue[j]), 30) << "segments " << i << " and " << j;
      }
    }
  }
}

TEST(SpinWheel, OtherRotationsTheGameUsesLandOnTheExpectedSegment) {
  const Surface wheel = Load("wheel/wheel");
  ASSERT_EQ(cairo_surface_status(wheel.s.get()), CAIRO_STATUS_SUCCESS);
  struct Case {
    double degrees;
    int segment;
  } cases[] = {
      {-15, 0},                                            // at rest between spins
      {-45, 11},                                           // when the wheel is shown
      {345, 0},  {105, 4}, {315, 11}, {-15 + 4 * 360, 0},  // whole turns change nothing
  };
  for (const Case& c : cases) {
    SCOPED_TRACE("rotation " + std::to_string(c.degrees));
    EXPECT_EQ(LivesUnderPointer(Rotated(wheel, c.degrees)), 2 * kBaseAmounts[c.segment]);
  }
}

TEST(Font, RoundedFaceAndItsLicenseAreInTheDataFolder) {
  for (const char* name : {"Comfortaa-Bold.ttf", "Comfortaa-Regular.ttf"}) {
    std::ifstream in(g_fonts + "/" + name, std::ios::binary);
    ASSERT_TRUE(in) << name;
    unsigned char magic[4] = {};
    in.read(reinterpret_cast<char*>(magic), 4);
    EXPECT_EQ(magic[0], 0x00) << name << " is not a TrueType font";
    EXPECT_EQ(magic[1], 0x01) << name << " is not a TrueType font";
  }
  std::ifstream license(g_fonts + "/OFL.txt");
  std::stringstream text;
  text << license.rdbuf();
  EXPECT_NE(text.str().find("SIL OPEN FONT LICENSE"), std::string::npos);
}

}  // namespace

int main(int argc, char** argv) {
  testing::InitGoogleTest(&argc, argv);
  if (argc != 4) {
    std::fprintf(stderr, "usage: art_test <pictures.list> <Sprites/ui dir> <Fonts dir>\n");
    return 2;
  }
  g_list = argv[1];
  g_ui = argv[2];
  g_fonts = argv[3];
  return RUN_ALL_TESTS();
}
