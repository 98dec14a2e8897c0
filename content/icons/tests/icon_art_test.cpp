// Baking drawings into a picture and layers: the layers partition the colors, slivers merge.
#include <gtest/gtest.h>

#include <unistd.h>

#include <filesystem>
#include <fstream>

#include "icon_art.h"
#include "palette.h"

namespace tintwise::content {
namespace {

constexpr int SIZE = 256;

SvgDocument Drawing(const std::string& colorGroup) {
  // One file per process: the tests of this file run side by side.
  std::string path = (std::filesystem::temp_directory_path() /
                      ("tintwise_icon_art_test-" + std::to_string(::getpid()) + ".svg"))
                         .string();
  std::ofstream(path)
      << "<svg id=\"emoji\" viewBox=\"0 0 72 72\" xmlns=\"http://www.w3.org/2000/svg\">"
         "<g id=\"color\">"
      << colorGroup
      << "</g><g id=\"line\">"
         "<rect x=\"10\" y=\"10\" width=\"52\" height=\"52\" fill=\"none\" stroke=\"#000\" "
         "stroke-width=\"2\"/>"
         "</g></svg>";
  return SvgDocument::Load(path);
}

TEST(BakeIcon, LayersPartitionTheIconSoAnyOrderStacksTheSame) {
  IconArt art =
      BakeIcon(SvgDocument::Load(std::string(OPENMOJI_SVG_DIR) + "/1F34E.svg"), SIZE);  // red apple
  EXPECT_EQ(art.colors, (std::vector<int>{5, 6, 7}));
  Image forward = art.picture, backward = art.picture;
  for (size_t i = 0; i < art.layers.size(); ++i) {
    CompositeOver(forward, art.layers[i]);
    CompositeOver(backward, art.layers[art.layers.size() - 1 - i]);
  }
  EXPECT_EQ(forward.pixels, backward.pixels);
  for (size_t p = 0; p < art.picture.pixels.size(); ++p) {
    int covering = 0;
    for (auto& layer : art.layers) covering += Alpha(layer.pixels[p]) > 0;
    ASSERT_LE(covering, 1) << "pixel " << p << " is in two layers";
  }
  EXPECT_EQ(forward.at(SIZE / 2, SIZE * 2 / 3), art.full.at(SIZE / 2, SIZE * 2 / 3));
}

TEST(BakeIcon, PictureIsBlackLinesOverWhiteFills) {
  IconArt art = BakeIcon(
      Drawing("<rect x=\"10\" y=\"10\" width=\"52\" height=\"52\" fill=\"#ea5a47\"/>"), SIZE);
  EXPECT_EQ(art.picture.at(SIZE / 2, SIZE / 2), 0xffffffffu);        // inside: white
  EXPECT_EQ(art.picture.at(SIZE * 10 / 72, SIZE / 2), 0xff000000u);  // on the outline: black
  EXPECT_EQ(art.picture.at(2, 2), 0u);                               // outside: transparent
  EXPECT_EQ(art.layers.at(0).at(SIZE / 2, SIZE / 2), 0xffea5a47u);
}

TEST(BakeIcon, MapsOffPaletteFillsAndMergesOrDropsSlivers) {
  IconArt art =
      BakeIcon(Drawing("<rect x=\"10\" y=\"10\" width=\"52\" height=\"52\" fill=\"#EB5B46\"/>"
                       "<rect x=\"30\" y=\"30\" width=\"10\" height=\"10\" fill=\"#92d3f5\"/>"
                       "<circle cx=\"20\" cy=\"20\" r=\"1\" fill=\"#fcea2b\"/>"
                       "<circle cx=\"68\" cy=\"68\" r=\"1\" fill=\"#5c9e31\"/>"),
               SIZE);
  EXPECT_EQ(art.colors, (std::vector<int>{5, 3}));  // red (nearest ink) and the blue square
  std::map<int, int> merged;
  for (auto& s : art.stats) merged[s.index] = s.mergedInto;
  EXPECT_EQ(merged[9], 5);   // the yellow speck sits in the red: it becomes red
  EXPECT_EQ(merged[8], -1);  // the green speck outside touches nothing: dropped
  EXPECT_EQ(art.full.at(SIZE * 20 / 72, SIZE * 20 / 72), 0xffea5a47u);
}

TEST(BakeIcon, RefusesMoreColorsThanTheScreenHasLayers) {
  std::string group;
  const char* inks[] = {"#ea5a47", "#92d3f5", "#fcea2b", "#5c9e31",
                        "#8967aa", "#e27022", "#1e50a0"};
  for (int i = 0; i < 7; ++i)
    group += "<rect x=\"" + std::to_string(10 + i * 7) +
             "\" y=\"10\" width=\"7\" height=\"52\" fill=\"" + inks[i] + "\"/>";
  EXPECT_THROW(BakeIcon(Drawing(group), SIZE), std::runtime_error);
}

}  // namespace
}  // namespace tintwise::content
