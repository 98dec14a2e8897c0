// Baking drawings into a picture and layers: the layers partition the colors, slivers merge.
#include <gtest/gtest.h>

#include <unistd.h>

#include <filesystem>
#include <fstream>
#include <functional>
#include <map>

#include "icon_art.h"
#include "palette.h"

namespace tintwise::content {
namespace {

// Checks how an SVG drawing is baked into a picture of black lines over white fills plus one layer
// per result color, and when a color counts as shown exactly. Apart from one real emoji, the baked
// drawings are tiny SVG files written to the temporary folder, then probed at single pixels. The
// central property is that layers do not overlap, so stacking them over the picture forward or
// backward gives the same image. The last test passes hand-made ink maps straight to ShowsExactly
// and bakes nothing.
constexpr int SIZE = 256;

// The line group is fixed: a black square outline whose stroke covers 9.14..11.14 on the left and
// top. Callers vary only the fills under it and the foreground over it.
SvgDocument Drawing(const std::string& colorGroup, const std::string& foreground = "") {
  // One file per process: the tests of this file run side by side.
  std::string path = (std::filesystem::temp_directory_path() /
                      ("tintwise_icon_art_test-" + std::to_string(::getpid()) + ".svg"))
                         .string();
  // The stream is a temporary, so it is flushed and closed at the end of this statement, before
  // Load opens the file. A named stream still open at that point could leave Load a partial file.
  std::ofstream(path)
      << "<svg id=\"emoji\" viewBox=\"0 0 72 72\" xmlns=\"http://www.w3.org/2000/svg\">"
         "<g id=\"color\">"
      << colorGroup
      << "</g><g id=\"line\">"
         "<rect x=\"10.14\" y=\"10.14\" width=\"51.72\" height=\"51.72\" fill=\"none\" "
         "stroke=\"#000\" "
         "stroke-width=\"2\"/>"
         "</g><g id=\"color-foreground\">"
      << foreground << "</g></svg>";
  return SvgDocument::Load(path);
}

TEST(BakeIcon, LayersPartitionTheIconSoAnyOrderStacksTheSame) {
  IconArt art =
      BakeIcon(SvgDocument::Load(std::string(OPENMOJI_SVG_DIR) + "/1F34E.svg"), SIZE);  // red apple
  EXPECT_EQ(art.colors, (std::vector<int>{5, 6, 7}));
  Image forward = art.picture, backward = art.picture;
  for (size_t i = 0; i < art.layers.size(); ++i) {
    // With three layers the forward image receives 0, 1, 2 and the backward one 2, 1, 0.
    CompositeOver(forward, art.layers[i]);
    CompositeOver(backward, art.layers[art.layers.size() - 1 - i]);
  }
  EXPECT_EQ(forward.pixels, backward.pixels);
  for (size_t p = 0; p < art.picture.pixels.size(); ++p) {
    int covering = 0;
    for (auto& layer : art.layers) covering += Alpha(layer.pixels[p]) > 0;
    // Zero layers is allowed, for pixels outside the icon or under its lines. ASSERT stops at the
    // first overlap instead of reporting thousands of pixels.
    ASSERT_LE(covering, 1) << "pixel " << p << " is in two layers";
  }
  EXPECT_EQ(forward.at(SIZE / 2, SIZE * 2 / 3), art.full.at(SIZE / 2, SIZE * 2 / 3));
}

TEST(BakeIcon, PictureIsBlackLinesOverWhiteFills) {
  IconArt art = BakeIcon(
      Drawing("<rect x=\"10\" y=\"10\" width=\"52\" height=\"52\" fill=\"#ea5a47\"/>"), SIZE);
  EXPECT_EQ(art.picture.at(SIZE / 2, SIZE / 2), 0xffffffffu);        // inside: white
  // The column is 256 * 10 / 72 = 35 in whole numbers, about 9.84..10.13 in drawing units, well
  // within the stroke.
  EXPECT_EQ(art.picture.at(SIZE * 10 / 72, SIZE / 2), 0xff000000u);  // on the outline: black
  EXPECT_EQ(art.picture.at(2, 2), 0u);                               // outside: transparent
  EXPECT_EQ(art.layers.at(0).at(SIZE / 2, SIZE / 2), 0xffea5a47u);
}

std::string Rect(double x, double y, double w, double h, const char* fill) {
  return "<rect x=\"" + std::to_string(x) + "\" y=\"" + std::to_string(y) + "\" width=\"" +
         std::to_string(w) + "\" height=\"" + std::to_string(h) + "\" fill=\"" + fill + "\"/>";
}

// The product is a double and is truncated only at the end: x = 45.5 gives 161.78, so column 161.
uint32_t At(const Image& image, double x, double y) {  // in the drawing's 72-unit space
  return image.at(int(x * SIZE / 72), int(y * SIZE / 72));
}

struct BakeCase {
  const char* what;
  std::string fills, foreground;
  std::vector<int> colors;                    // result colors, largest first
  // In the cases below 0 marks an ink that stays, -1 one that is dropped, and another number the
  // ink that absorbs it. Inks left out of the map are not checked.
  std::map<int, int> fates;                   // ink -> ColorStat::mergedInto
  std::function<void(const IconArt&)> probe;  // what the case is about
};

// The outline is the rect 10.14..61.86 of the 72-unit drawing (2 units wide, its outer edge
// halfway through a pixel); at 256 px a sliver is
// under 163 px and a speck under 32 px.
TEST(BakeIcon, RulesOnTinyDrawings) {
  // The areas are chosen around the two limits. A 3 x 3 square covers about 10.7 x 10.7 = 114 px,
  // a sliver but not a speck; the circle of radius 0.8 covers about 25 px, a speck.
  const BakeCase cases[] = {
      {"a foreground stroke over the line art is a color of its own and keeps the picture's "
       "outline",
       Rect(10, 10, 52, 52, "#EB5B46"),
       "<rect x=\"10\" y=\"10\" width=\"52\" height=\"52\" fill=\"none\" stroke=\"#e27022\" "
       "stroke-width=\"2\"/>",
       {5, 15},
       {},
       [](const IconArt& art) {
         EXPECT_EQ(At(art.picture, 10, 36), 0xff000000u) << "the picture loses its outline";
         // Layer 1 belongs to ink 15, the second entry of the expected colors, because layers and
         // colors share their order.
         EXPECT_EQ(At(art.layers[1], 10, 36), 0xffe27022u) << "the stroke is not over the line";
       }},
      {"a sliver joins the nearest kept ink in color, not the one it touches; a far one stays",
       Rect(10, 10, 26, 52, "#ea5a47") + Rect(36, 10, 26, 52, "#61b2e4") +
           Rect(44, 30, 3, 3, "#d22f27") + Rect(20, 30, 3, 3, "#5c9e31"),
       "",
       {5, 4, 8},
       {{5, 0}, {4, 0}, {6, 5}, {8, 0}},
       [](const IconArt& art) {
         // The probe is the middle of the 3 x 3 square at (44, 30), which has blue on all sides,
         // so a merge by neighborhood would show here as blue.
         EXPECT_EQ(At(art.full, 45.5, 31.5), 0xffea5a47u) << "dark red inside blue became red";
         EXPECT_EQ(At(art.full, 21.5, 31.5), 0xff5c9e31u) << "the green detail keeps its color";
       }},
      {"a dropped speck leaves the picture too",
       Rect(10, 10, 52, 52, "#ea5a47") + "<circle cx=\"67\" cy=\"67\" r=\"0.8\" fill=\"#fcea2b\"/>",
       "",
       {5},
       {{5, 0}, {9, -1}},
       [](const IconArt& art) {
         // The circle lies beyond the outline's outer edge at 62.86, so nothing else can cover
         // this pixel.
         EXPECT_EQ(Alpha(At(art.picture, 67, 67)), 0) << "an uncolorable white speck";
       }},
      {"a fill reaching the outline's outer edge leaves the rim to the picture",
       Rect(9.14, 9.14, 53.72, 53.72, "#ea5a47"),
       "",
       {5},
       {{5, 0}},
       [](const IconArt& art) {
         // Counts partly transparent pixels of the full rendering. Without them the stacking
         // comparison below would pass here without ever meeting a soft edge.
         long rim = 0;
         for (size_t i = 0; i < art.full.pixels.size(); ++i)
           rim += Alpha(art.full.pixels[i]) > 0 && Alpha(art.full.pixels[i]) < 255;
         EXPECT_GT(rim, 0) << "the case has no anti-aliased rim";
       }},
  };
  for (const auto& c : cases) {
    SCOPED_TRACE(c.what);
    IconArt art = BakeIcon(Drawing(c.fills, c.foreground), SIZE);
    EXPECT_EQ(art.colors, c.colors);
    std::map<int, int> fates;
    for (auto& s : art.stats) fates[s.index] = s.mergedInto;
    for (auto [ink, fate] : c.fates) EXPECT_EQ(fates[ink], fate) << "ink " << ink;
    // The probes index layers by position, such as art.layers[1], so a wrong number of layers must
    // not reach them.
    if (art.layers.size() != c.colors.size()) continue;
    c.probe(art);
    // In any order the layers over the picture give the full rendering, never a denser edge.
    Image forward = art.picture, backward = art.picture;
    for (size_t i = 0; i < art.layers.size(); ++i) {
      CompositeOver(forward, art.layers[i]);
      CompositeOver(backward, art.layers[art.layers.size() - 1 - i]);
    }
    EXPECT_EQ(forward.pixels, backward.pixels);
    // Largest difference in one 8-bit channel, alpha included. The casts to int come before the
    // subtraction, which would otherwise wrap around in unsigned arithmetic.
    int worst = 0;
    for (size_t i = 0; i < forward.pixels.size(); ++i)
      for (int shift = 0; shift < 32; shift += 8)
        worst = std::max(worst, std::abs(int((forward.pixels[i] >> shift) & 0xff) -
                                         int((art.full.pixels[i] >> shift) & 0xff)));
    // Two steps of 255 leave room for rounding only. An edge of alpha 128 painted twice would
    // reach about 192 and fail clearly.
    EXPECT_LE(worst, 2) << "stacked differs from the full rendering";
  }
}

TEST(BakeIcon, RefusesMoreColorsThanTheScreenHasLayers) {
  std::string group;
  const char* inks[] = {"#ea5a47", "#92d3f5", "#fcea2b", "#5c9e31",
                        "#8967aa", "#e27022", "#1e50a0"};
  // Seven stripes, each 7 units wide, run from x = 10 to 59. Each covers thousands of pixels, far
  // above the sliver limit, so merging cannot bring the count down.
  for (int i = 0; i < 7; ++i)
    group += "<rect x=\"" + std::to_string(10 + i * 7) +
             "\" y=\"10\" width=\"7\" height=\"52\" fill=\"" + inks[i] + "\"/>";
  EXPECT_THROW(BakeIcon(Drawing(group), SIZE), std::runtime_error);
}

// A 100 x 100 red area (the detail limit is then 5 px) with other inks painted into it.
TEST(ShowsExactly, OnlyAColorTheEmojiShowsInThatVeryInk) {
  struct Case {
    const char* what;
    int darkRed, unknown, darkRedUnderLines;  // pixels of each, the rest red
    bool exact;
  };
  // The pairs sit on both sides of a limit: 5 px of dark red pass and 6 do not, a tenth of unknown
  // ink passes and a fifth does not.
  const Case cases[] = {
      {"red everywhere", 0, 0, 0, true},
      {"a speck of dark red", 5, 0, 0, true},
      {"more dark red than a speck", 6, 0, 0, false},
      {"an off-palette red on a fifth", 0, 2000, 0, false},
      {"a tenth off-palette (its edges)", 0, 1000, 0, true},
      {"dark red under the outline only", 0, 0, 3000, true},
  };
  for (const auto& c : cases) {
    Image lines(100, 100);
    std::vector<uint8_t> inks(10000, 5), area(10000, 1);
    // Shared by the three loops, so each group takes the pixels after the previous one and the
    // groups never overlap.
    size_t i = 0;
    for (int n = 0; n < c.darkRed; ++n) inks[i++] = 6;
    // Ink 0 stands for a pixel whose color matches no palette entry.
    for (int n = 0; n < c.unknown; ++n) inks[i++] = 0;
    for (int n = 0; n < c.darkRedUnderLines; ++n) {
      // Opaque black line art hides the ink below it, which is why even 3000 px of dark red do not
      // count.
      lines.pixels[i] = 0xff000000;
      inks[i++] = 6;
    }
    EXPECT_EQ(ShowsExactly(5, inks, lines, area), c.exact) << c.what;
  }
  // The area is a single pixel and that pixel is ink 6, so the few foreign pixels alone would not
  // be the reason to refuse.
  std::vector<uint8_t> inks(10000, 6), area(10000, 0);
  area[0] = 1;
  EXPECT_FALSE(ShowsExactly(5, inks, Image(100, 100), area)) << "no red at all";
}

}  // namespace
}  // namespace tintwise::content
