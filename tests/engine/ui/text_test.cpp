// Text labels: glyphs reach the screen, "<br>" breaks lines, the cache, a missing font.
#include <gtest/gtest.h>

#include "engine/core/log.h"
#include "engine/ui/text.h"
#include "engine/ui/ui_fixture.h"

using namespace engine;
using namespace engine::ui;

namespace {

// Draws real labels through the UI fixture and judges them by counting bright pixels in regions of
// the screenshot, with wide margins because the font may be any of three candidates. SetUp looks
// the font up before each fixture test and skips the test when none is found. The label helper
// gives the Text that font, and nothing is rendered until draw() runs. Splitting into lines is
// checked alone, without font or canvas.
std::filesystem::path test_font() {
  for (const char* name : {"DejaVuSans.ttf", "Comfortaa-Regular.ttf", "Comfortaa[wght].ttf"})
    if (auto p = find_system_font(name); !p.empty()) return p;
  return {};
}

class TextTest : public testing_support::UiTest {
 protected:
  void SetUp() override {
    font = test_font();
    if (font.empty())
      GTEST_SKIP()
          << "no DejaVu or Comfortaa font installed (tools/setup.sh installs fonts-dejavu-core)";
  }

  Text& label(const std::string& text, float x, float y, float w, float h) {
    auto& t = rect(*canvas_object, "Label", x, y, w, h).add_component<Text>();
    t.font_path = font;
    t.font_size = 80;
    t.set_text(text);
    return t;
  }

  // Looks at the red channel alone, so white, yellow and red text count but blue would not. x1 and
  // y1 are exclusive, and nothing is clipped, so the region must lie inside the image.
  static int bright_pixels(const engine::Image& img, int x0, int y0, int x1, int y1) {
    int n = 0;
    for (int y = y0; y < y1; ++y)
      for (int x = x0; x < x1; ++x) n += img.at(x, y).r > 128;
    return n;
  }

  std::filesystem::path font;
};

TEST(TextLines, BreakAtBrAndNewline) {
  EXPECT_EQ(split_lines("GREAT<br>JOB!"), (std::vector<std::string>{"GREAT", "JOB!"}));
  // Two breaks in a row keep an empty string between them, which preserves the blank line.
  EXPECT_EQ(split_lines("a\nb<br><br>c"), (std::vector<std::string>{"a", "b", "", "c"}));
  EXPECT_EQ(split_lines("<b>plain</b>"), (std::vector<std::string>{"<b>plain</b>"}));
}

TEST_F(TextTest, GlyphsAreDrawnInsideTheRectangleInTheLabelsColor) {
  auto& t = label("Hello", 100, 100, 800, 200);
  t.color = {255, 255, 0, 255};
  t.alignment = Alignment::MiddleCenter;
  engine::Image shot = draw();
  EXPECT_GT(bright_pixels(shot, 100, 100, 900, 300), 500);
  EXPECT_EQ(bright_pixels(shot, 0, 0, 1080, 100), 0);
  EXPECT_EQ(bright_pixels(shot, 0, 300, 1080, 1920), 0);
  bool saw_yellow = false;
  // Needs one pixel of the exact color; blended glyph edges do not match.
  for (const Rgba& p : shot.pixels) saw_yellow |= p.r == 255 && p.g == 255 && p.b == 0;
  EXPECT_TRUE(saw_yellow);
  EXPECT_EQ(shot.at(100, 100), (Rgba{0, 0, 0, 255}));
}

TEST_F(TextTest, BrPutsTheRestOnASecondLine) {
  auto& one = label("Hello", 0, 0, 1080, 600);
  engine::Image single = draw();
  // Copied as a number before set_text, because the size is read again after the second draw.
  float one_line = one.rendered_size().y;
  one.set_text("Hel<br>lo");
  engine::Image twice = draw();
  EXPECT_GT(one.rendered_size().y, one_line * 1.8f);
  EXPECT_LT(one.rendered_size().x, 0.8f * 1080);
  int below = int(one_line) + 10;
  EXPECT_EQ(bright_pixels(single, 0, below, 1080, below + 80), 0);
  EXPECT_GT(bright_pixels(twice, 0, below, 1080, below + 80), 200);
}

TEST_F(TextTest, AlignmentPlacesTheBlock) {
  auto& t = label("X", 0, 0, 1000, 1000);
  t.alignment = Alignment::LowerRight;
  engine::Image shot = draw();
  // The margins leave room for the font's own spacing around the glyph.
  EXPECT_EQ(bright_pixels(shot, 0, 0, 800, 800), 0);
  EXPECT_GT(bright_pixels(shot, 900, 880, 1000, 1000), 50);
}

TEST_F(TextTest, RendersAgainOnlyWhenTextOrSizeChange) {
  auto& t = label("Cached", 0, 0, 1000, 200);
  draw();
  draw();
  // Color is not part of what triggers a render, so three draws still count one.
  t.color = {255, 0, 0, 255};
  draw();
  EXPECT_EQ(t.render_count(), 1);
  t.set_text("Changed");
  draw();
  EXPECT_EQ(t.render_count(), 2);
  t.font_size = 40;
  draw();
  EXPECT_EQ(t.render_count(), 3);
  draw(540, 960);  // half the output resolution renders at half the pixel size
  EXPECT_EQ(t.render_count(), 4);
}

TEST_F(TextTest, MissingFontLogsOneErrorAndDrawsNothing) {
  log::Capture capture;
  auto& t = label("Nothing", 0, 0, 1000, 200);
  // Replaces the font before the first draw.
  t.font_path = "no/such/font.ttf";
  engine::Image shot = draw();
  // A second draw shows that the failure is not logged again each frame.
  draw();
  EXPECT_EQ(bright_pixels(shot, 0, 0, 1080, 1920), 0);
  EXPECT_EQ(capture.errors().size(), 1u);
  EXPECT_TRUE(capture.contains_error("no/such/font.ttf"));
}

}  // namespace

// A long text in a small box: shrink_to_fit keeps its ink inside, never grows a short one, and
// renders once while nothing changes.
TEST_F(TextTest, ShrinkToFitKeepsTheBlockInsideItsBox) {
  auto& long_text = label("A name far too long for the box it was given", 100, 100, 400, 80);
  long_text.font_size = 60;
  long_text.alignment = Alignment::MiddleLeft;
  long_text.shrink_to_fit = true;
  auto& short_text = label("Hi", 100, 400, 400, 80);
  short_text.font_size = 60;
  short_text.shrink_to_fit = true;
  draw();
  const Rect ink = long_text.drawn_rect();
  EXPECT_LE(ink.width, 400);
  EXPECT_GT(ink.width, 300) << "shrunk far more than needed";
  EXPECT_LE(ink.height, 80);
  EXPECT_GE(ink.x, -0.5f);  // local space: the box spans 0..400 from its top-left pivot
  EXPECT_LE(ink.x + ink.width, 400.5f);
  const Vec2 natural = short_text.rendered_size();
  EXPECT_GT(natural.y, 50) << "a text that fits keeps its size";
  const int renders = long_text.render_count();
  draw();
  draw();
  EXPECT_EQ(long_text.render_count(), renders) << "the fitted size is kept between frames";
}

// With wrap a long line breaks at its spaces to stay within the box's width; a single word
// wider than the box is not cut.
TEST_F(TextTest, WrapBreaksALongLineAtItsSpaces) {
  auto& wrapped = label("one two three four five six", 0, 0, 420, 600);
  wrapped.font_size = 60;
  wrapped.wrap = true;
  auto& word = label("Supercalifragilistic", 0, 700, 200, 200);
  word.font_size = 60;
  word.wrap = true;
  draw();
  const float line = wrapped.rendered_size().y;
  EXPECT_LE(wrapped.rendered_size().x, 420);
  wrapped.wrap = false;
  draw();
  EXPECT_GT(wrapped.rendered_size().x, 420) << "the text was not long enough to test";
  EXPECT_GT(line, wrapped.rendered_size().y * 1.8f) << "no second line";
  EXPECT_GT(word.rendered_size().x, 200) << "a word is kept whole";
}

// With a floor, a long text shrinks only down to it, then breaks its lines at the largest size
// that fits; a word that fits no line even then goes under the floor: nothing spills out.
TEST_F(TextTest, AFloorShrinksThenWrapsAndNeverOverflows) {
  struct Case {
    const char* text;
    float w, h;
    bool lines_break;  // more than one line drawn
    bool under_floor;  // a smaller font than the floor
  };
  const Case cases[] = {
      {"Short", 600, 120, false, false},
      {"A longer label", 600, 120, false, false},  // shrunk, above the floor
      {"A label far too long for one line of the box", 600, 300, true, false},
      {"Unbreakablewordthatisverylong", 300, 300, false, true},
  };
  float y = 0;
  std::vector<Text*> labels;
  for (const Case& c : cases) {
    auto& t = label(c.text, 0, y, c.w, c.h);
    t.font_size = 80;
    t.shrink_to_fit = true;
    t.min_font_size = 60;
    labels.push_back(&t);
    y += c.h + 10;
  }
  draw();
  // The line height of the floor: one line at 60 is about 60 * 1.1 units high.
  auto& probe = label("Hg", 0, 1700, 1000, 200);
  probe.font_size = 60;
  draw();
  const float floor_line = probe.rendered_size().y;
  for (size_t i = 0; i < labels.size(); ++i) {
    const Case& c = cases[i];
    const Rect ink = labels[i]->drawn_rect();
    EXPECT_LE(ink.width, c.w + 0.5f) << c.text;
    EXPECT_LE(ink.height, c.h + 0.5f) << c.text;
    const bool broke = ink.height > floor_line * 1.5f;
    EXPECT_EQ(broke, c.lines_break) << c.text;
    if (!c.lines_break) {
      EXPECT_EQ(ink.height < floor_line - 1, c.under_floor) << c.text;
    }
  }
}

// Number formats use spaces some fonts lack: Comfortaa (the game's font) has no narrow no-break
// space, which draws as a no-break space, with no error; a character with no glyph and no
// look-alike is reported once.
TEST_F(TextTest, MissingGlyphsFallBackToLookAlikesOrAreReported) {
  font = find_system_font("Comfortaa-Bold.ttf");
  if (font.empty()) GTEST_SKIP() << "fonts-comfortaa is not installed (tools/setup.sh)";
  engine::log::Capture capture;
  auto& narrow = label("12\u202f345", 0, 0, 1000, 200);
  auto& plain = label("12\u00a0345", 0, 300, 1000, 200);
  draw();
  EXPECT_EQ(narrow.rendered_size().x, plain.rendered_size().x);
  EXPECT_TRUE(missing_glyphs(font, "Aa 12\u202f345").empty());
  EXPECT_TRUE(capture.errors().empty());
  const std::vector<char32_t> lacking = missing_glyphs(font, "x\U0001F600y\U0001F600");
  ASSERT_EQ(lacking, std::vector<char32_t>{0x1F600});
  label("a\U0001F600b", 0, 600, 1000, 200);
  draw();
  draw();
  EXPECT_EQ(capture.errors().size(), 1u);
}

// A label that says a phrase follows the language of the world's Strings.
TEST_F(TextTest, APhraseIsSaidAgainWhenTheLanguageChanges) {
  engine::text::Strings strings;
  strings.add_language("en", "English", {{"play", "PLAY"}, {"n|one", "{0} life"}});
  strings.add_language("de", "Deutsch", {{"play", "SPIELEN"}});
  world.set_service<engine::text::Strings>(&strings);
  auto& t = label("", 0, 0, 1000, 200);
  t.set_phrase(engine::text::Phrase("play"));
  EXPECT_EQ(t.text(), "PLAY");
  strings.set_language("de");
  draw();
  EXPECT_EQ(t.text(), "SPIELEN");
  t.set_text("fixed");
  EXPECT_EQ(t.phrase(), nullptr);
  strings.set_language("en");
  draw();
  EXPECT_EQ(t.text(), "fixed");
  world.set_service<engine::text::Strings>(nullptr);
}

// Lines broken to fit are evened out: no full line over a lone last word, as wrap (breaking
// by choice, greedily) leaves it.
TEST_F(TextTest, LinesBrokenToFitAreEvenedOut) {
  const char* text = "one two three four five six seven eight nine ten";
  auto& probe = label(text, 0, 1000, 5000, 400);
  probe.font_size = 60;
  draw();
  // A box a little narrower than the line: greedily, all but the last word, then that word.
  const float line = probe.rendered_size().x, box = line * 0.92f;
  auto& greedy = label(text, 0, 0, box, 400);
  greedy.font_size = 60;
  greedy.wrap = true;
  auto& fitted = label(text, 0, 500, box, 400);
  fitted.font_size = 60;
  fitted.shrink_to_fit = true;
  fitted.min_font_size = 60;
  draw();
  ASSERT_EQ(greedy.rendered_size().y, fitted.rendered_size().y) << "as many lines";
  EXPECT_GT(greedy.rendered_size().x, line * 0.8f);
  EXPECT_LT(fitted.rendered_size().x, line * 0.6f);
}
