// Colorful on the fixed-step clock: one moving color shared by every label, restarted from the
// label at whose turn it arrives.
#include <gmock/gmock.h>
#include <gtest/gtest.h>

#include <cmath>
#include <vector>

#include "engine/ui/text.h"
#include "game/widgets/Colorful.h"
#include "support/world_fixture.h"

namespace {

using engine::Rgba;

class ColorfulTest : public testing_support::WorldTest {
 protected:
  // Labels in the given colors under one object carrying the Colorful.
  Colorful& Make(const std::vector<Rgba>& own, float speed) {
    return *world
                .instantiate([&]() -> engine::Object& {
                  engine::Object& title = scene->create_object("Title");
                  auto& colorful = title.add_component<Colorful>();
                  colorful.speed = speed;
                  for (size_t i = 0; i < own.size(); ++i) {
                    auto& label = title.create_child("Letter" + std::to_string(i))
                                      .add_component<engine::ui::Text>();
                    label.color = own[i];
                    labels.push_back(&label);
                    colorful.colorTexts.push_back(&label);
                  }
                  return title;
                })
                .get_component<Colorful>();
  }
  std::vector<Rgba> Shown() const {
    std::vector<Rgba> out;
    for (auto* label : labels) out.push_back(label->color);
    return out;
  }

  std::vector<engine::ui::Text*> labels;
};

MATCHER_P(IsRgba, expected, "") {
  return arg.r == expected.r && arg.g == expected.g && arg.b == expected.b && arg.a == expected.a;
}

void ExpectColors(const std::vector<Rgba>& shown, const std::vector<Rgba>& expected,
                  const char* when) {
  ASSERT_EQ(shown.size(), expected.size());
  for (size_t i = 0; i < shown.size(); ++i)
    EXPECT_THAT(shown[i], IsRgba(expected[i])) << when << ", label " << i;
}

constexpr Rgba kRed{255, 0, 0, 255}, kGreen{0, 255, 0, 255}, kBlue{0, 0, 255, 255};

TEST_F(ColorfulTest, TheSharedColorStepsOncePerLabelTowardTheNextLabelsColor) {
  // A step of 0.1 color units per label turn on the 1/60 s clock: along the red-to-green line
  // (length sqrt 2) that is 0.0707 of the way, 18 of 255 per channel.
  Make({kRed, kGreen, kBlue}, 0.1f * 60);
  frames(1);
  // The first turn only takes the pair (red toward green); the others show it moving.
  ExpectColors(Shown(), {kRed, {237, 18, 0, 255}, {219, 36, 0, 255}}, "frame 1");
  frames(1);
  ExpectColors(Shown(), {{201, 54, 0, 255}, {183, 72, 0, 255}, {165, 90, 0, 255}}, "frame 2");
}

TEST_F(ColorfulTest, ArrivalRestartsThePairFromTheLabelWhoseTurnItWas) {
  // Three quarters of the way between any two of red, green and blue per turn.
  Make({kRed, kGreen, kBlue}, 0.75f * std::sqrt(2.0f) * 60);
  frames(1);
  // Label 1 is three quarters toward green; label 2 arrives at green, so the pair restarts
  // from label 2: blue toward red.
  ExpectColors(Shown(), {kRed, {64, 191, 0, 255}, kGreen}, "frame 1");
  frames(1);
  // Label 0 is three quarters toward red; label 1 arrives at red (restart: green toward blue).
  ExpectColors(Shown(), {{191, 0, 64, 255}, kRed, {0, 64, 191, 255}}, "frame 2");
}

// Not shared: every label walks the cycle on its own, from its own color toward the next
// label's, recolored from the first frame, and goes on to the color after once it arrives.
TEST_F(ColorfulTest, EachLabelWalksTheCycleOnItsOwnFromTheFirstFrame) {
  // A quarter of the way between any two of red, green and blue per frame.
  Make({kRed, kGreen, kBlue}, 0.25f * std::sqrt(2.0f) * 60).oneSharedColor = false;
  frames(1);
  ExpectColors(Shown(), {{191, 64, 0, 255}, {0, 191, 64, 255}, {64, 0, 191, 255}}, "frame 1");
  frames(3);
  ExpectColors(Shown(), {kGreen, kBlue, kRed}, "frame 4: each on its neighbour's color");
  frames(1);
  ExpectColors(Shown(), {{0, 191, 64, 255}, {64, 0, 191, 255}, {191, 64, 0, 255}},
               "frame 5: on toward the color after");
}

TEST_F(ColorfulTest, ASingleLabelAndABlackLabelKeepTheirColors) {
  struct Case {
    const char* what;
    std::vector<Rgba> own;
  };
  const Case cases[] = {
      {"a single label moves toward itself", {{200, 120, 40, 255}}},
      // Alpha below 1 shows any recoloring: a recolored label gets alpha 1.
      {"a single black label", {{0, 0, 0, 128}}},
      {"black beside a color restarts the pair at every turn", {{0, 0, 0, 128}, {90, 30, 200, 77}}},
  };
  for (const Case& c : cases) {
    labels.clear();
    Make(c.own, 3);
    frames(120);
    ExpectColors(Shown(), c.own, c.what);
  }
}

TEST_F(ColorfulTest, AGoneLabelIsSkipped) {
  Make({kRed, kGreen, kBlue}, 6);
  labels[1]->object().destroy();
  labels.erase(labels.begin() + 1);
  frames(3);
  EXPECT_THAT(Shown()[1], ::testing::Not(IsRgba(kBlue)))
      << "the last label still takes the moving color";
}

}  // namespace
