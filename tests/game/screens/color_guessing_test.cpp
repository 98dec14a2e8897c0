// Playing one icon on the game screen: layout, press orders, duplicates, wrong presses, a press
// during a flight, the keys, and icons the screen cannot show.
#include "tests/game/screens/game_screen_fixture.h"

namespace game_screen_test {
namespace {

// Three colors complete this icon, and the other five candidates, 20 to 24, are decoys that cost a
// life.
const GameScreenTest::Level kThreeOfEight{"tri", {3, 7, 12}, {3, 7, 12, 20, 21, 22, 23, 24}};

TEST_F(GameScreenTest, LayoutShowsCasesAndAShuffledPalette) {
  WriteContent({kThreeOfEight});
  Start();
  OpenGame();
  EXPECT_EQ(ShownCases(), 3);
  EXPECT_EQ(UI()->LayerCounter(), 0);
  std::vector<int> shown = ShownSlots();
  EXPECT_EQ(shown.size(), 8u);
  // The palette is shuffled, so the slots are sorted and compared as a set; a fixed order would
  // fail from run to run.
  std::sort(shown.begin(), shown.end());
  EXPECT_EQ(shown, (std::vector<int>{3, 7, 12, 20, 21, 22, 23, 24}));
  for (auto* layer : UI()->iconLayers) EXPECT_FALSE(Shown(&layer->object()));
  EXPECT_EQ(UI()->iconNumberText->text(), "Icon<br>1");
  Wait(0.6);
  int hearts = 0;
  // Each shown heart adds one to the sum, so the five lives of a default start must show as five
  // hearts.
  for (auto* heart : UI()->lifeHearts) hearts += Shown(&heart->object());
  EXPECT_EQ(hearts, 5) << "the hearts come back half a second after the layout";
}

// Any order completes the icon; the order decides which layer and case each color takes. A
// second press of a placed color, or of a struck decoy, counts nothing.
struct PressOrder {
  std::vector<int> presses;
  std::vector<int> layersInOrder;  // the colors of layers 0, 1, 2
  int livesLost;
};
class PressOrderTest : public GameScreenTest, public testing::WithParamInterface<PressOrder> {};

TEST_P(PressOrderTest, CompletesOnceWithEveryColor) {
  const PressOrder& c = GetParam();
  // The icon is written twice, so there is an icon 2 for the win to move on to.
  WriteContent({kThreeOfEight, kThreeOfEight});
  Start();
  OpenGame();
  for (int color : c.presses) {
    // A repeated color may have no slot left; its press is then left out.
    if (Slot(color)) UI()->PressColor(Slot(color));
    // A right press ends when its flight does, a wrong one when input opens again. After the last
    // color the win sequence ends the wait instead.
    Until([&] { return UI()->InputAllowed() || UI()->WinSequenceRunning(); });
  }
  ASSERT_TRUE(UI()->WinSequenceRunning());
  auto icon = Game().CurrentLvlDataInfo();
  // Layers fill in the order of the right presses. For {7, 20, 12, 3} the decoy 20 takes no layer,
  // so layers 0 to 2 hold 7, 12 and 3.
  for (size_t i = 0; i < c.layersInOrder.size(); ++i)
    EXPECT_EQ(UI()->iconLayers[i]->sprite, icon->ResultColors.Get(c.layersInOrder[i])) << i;
  EXPECT_EQ(save->GetLifes(), 5 - c.livesLost);
  // Three flights and three right sounds are due whatever the order, so a repeated press must not
  // add one. A wrong press plays one of two fail sounds, and only their sum is fixed.
  EXPECT_EQ(SoundCount(Core::Sounds::COLOR_MOVE), 3);
  EXPECT_EQ(SoundCount(Core::Sounds::COLOR_RIGHT), 3);
  EXPECT_EQ(SoundCount(Core::Sounds::COLOR_FAIL) + SoundCount(Core::Sounds::COLOR_FAIL2),
            c.livesLost);
  ASSERT_TRUE(Until([&] { return Shown(UI()->winScreenCanvas); }));
  EXPECT_EQ(save->GetIconNumber(), 2);
  EXPECT_EQ(Stored(Core::Keys::IconNumber), 2);
}

INSTANTIATE_TEST_SUITE_P(Orders, PressOrderTest,
                         testing::Values(PressOrder{{3, 7, 12}, {3, 7, 12}, 0},
                                         PressOrder{{12, 3, 7}, {12, 3, 7}, 0},
                                         PressOrder{{7, 20, 12, 3}, {7, 12, 3}, 1},
                                         PressOrder{{3, 3, 20, 20, 7, 12}, {3, 7, 12}, 1}));

TEST_F(GameScreenTest, ADuplicateCandidateIsOneSlotAndOnePressStrikesBoth) {
  WriteContent({{"dup", {5}, {5, 9, 9, 5}}});
  Start();
  OpenGame();
  std::vector<int> shown = ShownSlots();
  std::sort(shown.begin(), shown.end());
  EXPECT_EQ(shown, (std::vector<int>{5, 9}));
  Press(9);
  // PressedColors follows the candidate list {5, 9, 9, 5}, and a press sets each entry of its
  // color to -1. Pressing 9 strikes positions 1 and 2 together and costs one life, not two.
  EXPECT_EQ(Game().CurrentLvlDataInfo()->PressedColors, (std::vector<int>{5, -1, -1, 5}));
  // A wrong press closes input for a while; without this wait the press on 5 would be ignored.
  Wait(0.6);
  Press(5);
  EXPECT_EQ(Game().CurrentLvlDataInfo()->PressedColors, (std::vector<int>{-1, -1, -1, -1}));
  EXPECT_TRUE(Until([&] { return UI()->WinSequenceRunning(); }));
  EXPECT_EQ(save->GetLifes(), 4);
}

// With L lives left after the loss the heart that breaks is heart L (L up to 4), else the one
// heart standing for them all; the offer comes with the last story life.
struct WrongPress {
  int lives;
  size_t brokenHeart;
  bool offer;
};
class WrongPressTest : public GameScreenTest, public testing::WithParamInterface<WrongPress> {};

TEST_P(WrongPressTest, BreaksTheHeartJustLost) {
  const WrongPress& c = GetParam();
  WriteContent({kThreeOfEight});
  Start(c.lives);
  OpenGame();
  Wait(0.6);
  Press(20);
  EXPECT_EQ(Stored(Core::Keys::Lifes), c.lives - 1);
  auto* animator = UI()->lifeHearts[c.brokenHeart]->get_component<engine::fx::Animator>();
  // The animator needs a frame to enter its new state.
  frames(1);
  EXPECT_EQ(animator->current_state(), "Break");
  EXPECT_EQ(Shown(UI()->chanceRouletteButton), c.offer);
  EXPECT_EQ(Stored(Core::Keys::WaitingRoulette), c.lives == 1 ? 1 : 0);
  EXPECT_FALSE(UI()->InputAllowed());
  Wait(0.6);
  // Input opens again only while lives are left. After the last one it stays closed and the
  // no-lives overlay follows.
  EXPECT_EQ(UI()->InputAllowed(), c.lives > 1);
  if (c.lives == 1) {
    EXPECT_TRUE(Until([&] { return Shown(UI()->noLifesCanvas); }));
  }
  const std::vector<std::string> events = EventNames();
  // Earlier events are not of interest, but the two lines below index from the end and need at
  // least two.
  ASSERT_GE(events.size(), 2u);
  EXPECT_EQ(events[events.size() - 2], "loseLive");
  EXPECT_EQ(events.back(), "spent_virtual_currency");
}

// Starting from 7 or 6 leaves 6 or 5 lives, more than four, so heart 0 breaks. Starting from 5
// leaves 4 and breaks heart 4; from 2 it leaves 1, breaks heart 1 and brings the offer; from 1
// nothing is left and there is no offer.
INSTANTIATE_TEST_SUITE_P(Lives, WrongPressTest,
                         testing::Values(WrongPress{7, 0, false}, WrongPress{6, 0, false},
                                         WrongPress{5, 4, false}, WrongPress{3, 2, false},
                                         WrongPress{2, 1, true}, WrongPress{1, 0, false}));

TEST_F(GameScreenTest, StoredLivesBelowZeroAreNoLives) {
  WriteContent({kThreeOfEight});
  store->set_int(Core::Keys::WaitingRoulette, 1);  // still waiting: the overlay, not the wheel
  Start(-3);
  Game().SetCurrentGameType(Core::GameType::DEFAULT);
  transitions->start_routine(transitions->LoadScene(&game, game.loadMode, nullptr, false, true));
  // UI() is null until the game scene is up, so it is tested first.
  ASSERT_TRUE(Until([&] { return UI() && Shown(UI()->noLifesCanvas); }));
  UI()->PressColor(Slot(3));
  EXPECT_FALSE(UI()->MovingColor());
  // The negative count is treated as no lives but is not rewritten to zero.
  EXPECT_EQ(save->GetLifes(), -3);
  for (auto* heart : UI()->lifeHearts) EXPECT_FALSE(Shown(&heart->object()));
}

// The key that presses the slot showing `color`: its place in reading order, "0" the tenth.
std::string KeyOf(const GameUI& ui, int color) {
  const auto& slots = ui.availableColors;
  for (size_t i = 0; i < slots.size(); ++i)
    if (slots[i]->object().active_self() && slots[i]->object().name() == std::to_string(color))
      return i == 9 ? "0" : std::to_string(i + 1);
  ADD_FAILURE() << "no slot shows " << color;
  return "";
}

// A click during a flight is ignored (the life check of the layout ends during a long flight:
// it must not let a second press in either); a typist's keys are not: the latest slot key
// typed during the flight, from the row or the keypad, is pressed as it lands.
TEST_F(GameScreenTest, DuringAFlightClicksAreIgnoredAndTheLatestSlotKeyWaitsForTheLanding) {
  WriteContent({kThreeOfEight});
  Start();
  OpenGame();
  UI()->movingToCaseSpeedMod = 0.1f;  // about four seconds to the case
  Press(3);
  Wait(1.0);
  ASSERT_TRUE(UI()->MovingColor());
  EXPECT_FALSE(UI()->InputAllowed());
  UI()->PressColor(Slot(7));
  UI()->OnKey(KeyOf(*UI(), 20));              // a decoy's key, replaced by the next one
  UI()->OnKey("Keypad " + KeyOf(*UI(), 12));  // the keypad presses the slots too
  EXPECT_EQ(UI()->LayerCounter(), 1);
  EXPECT_EQ(save->GetLifes(), 5);
  ASSERT_TRUE(Until([&] { return UI()->LayerCounter() == 2; }));
  EXPECT_TRUE(Shown(&UI()->guessedColorCases[0]->object().child(0)));
  EXPECT_TRUE(UI()->MovingColor()) << "12 flies from the landing on";
  const auto& pressed = Game().CurrentLvlDataInfo()->PressedColors;
  EXPECT_EQ(std::count(pressed.begin(), pressed.end(), -1), 2) << "3 and 12, not 7 nor 20";
  EXPECT_EQ(save->GetLifes(), 5);
}

// The flight that completes the icon takes input away: a key typed during it is dropped, not
// pressed on the next icon.
TEST_F(GameScreenTest, AKeyTypedDuringTheLastFlightIsDropped) {
  WriteContent({kOneOfTwo, kOneOfTwo});
  Start();
  OpenGame();
  Press(4);
  ASSERT_TRUE(UI()->MovingColor());
  UI()->OnKey(KeyOf(*UI(), 9));
  ASSERT_TRUE(Until([&] { return Shown(UI()->winScreenCanvas); }));
  UI()->NextIcon();
  ASSERT_TRUE(Until([&] { return UI()->InputAllowed(); }));
  Wait(0.5);
  EXPECT_EQ(save->GetLifes(), 5);
  const auto& pressed = Game().CurrentLvlDataInfo()->PressedColors;
  EXPECT_EQ(std::count(pressed.begin(), pressed.end(), -1), 0);
}

TEST_F(GameScreenTest, DigitKeysPressTheSlotsInReadingOrder) {
  WriteContent({{"ten", {1}, {1, 2, 3, 4, 5, 6, 7, 8, 9, 10}}});
  Start();
  OpenGame();
  // The shuffle puts an unknown color in the tenth slot, so it is read from the slot's name. The
  // candidates are 1 to 10 in order, so color c is entry c - 1.
  const int tenth = std::stoi(UI()->availableColors[9]->object().name());
  UI()->OnKey("0");
  EXPECT_EQ(Game().CurrentLvlDataInfo()->PressedColors[static_cast<size_t>(tenth - 1)], -1);
  EXPECT_EQ(UI()->slotKeyLabels[9]->text(), "0");
  EXPECT_EQ(UI()->slotKeyLabels[0]->text(), "1");
}

TEST_F(GameScreenTest, MissingArtIsLoggedAndTheIconStillPlays) {
  // The capture starts before the content is written and loaded, so errors logged on the way are
  // caught too.
  engine::log::Capture capture;
  WriteContent({{"gap", {4, 6}, {4, 6, 9}}}, {}, {"bn_gap", "6_gap"});
  Start();
  OpenGame();
  EXPECT_TRUE(capture.contains_error("BNIcon not found: gap"));
  EXPECT_TRUE(capture.contains_error("Layer not found: 6_gap"));
  // Color 6 is the one whose layer art is left out, and it still has to land and count toward the
  // win.
  Press(6);
  ASSERT_TRUE(Until([&] { return UI()->InputAllowed(); }));
  Press(4);
  EXPECT_TRUE(Until([&] { return Shown(UI()->winScreenCanvas); }));
}

TEST_F(GameScreenTest, AnIconTheScreenCannotShowIsSkippedWithItsName) {
  engine::log::Capture capture;
  WriteContent({{"stray", {4, 30}, {4, 9}},
                {"crowd", {1}, {1, 2, 3, 4, 5, 6, 7, 8, 9, 10, 11}},
                {"fine", {2}, {2, 3}}});
  Start();
  OpenGame();
  EXPECT_EQ(Game().CurrentLvlDataInfo()->IconName, "fine");
  EXPECT_EQ(save->GetIconNumber(), 1) << "a skipped record never moves the saved progress";
  EXPECT_NE(Stored("IconNumber"), 2) << "nor is the skip saved";
  EXPECT_EQ(UI()->iconNumberText->text(), "Icon<br>2") << "the icon shown is the second";
  EXPECT_TRUE(capture.contains_error("icon \"stray\" has result color 30"))
      << "an icon that cannot be won is refused with its record";
  EXPECT_TRUE(capture.contains_error("icon 1 (crowd) skipped: 11 candidate colors"));
}

// Winning the icon shown after a skip saves the icon number past both: the skipped record is
// not offered again, and the next icon is the one after the win.
TEST_F(GameScreenTest, WinningTheIconAfterASkipSavesPastBoth) {
  WriteContent({{"crowd", {1}, {1, 2, 3, 4, 5, 6, 7, 8, 9, 10, 11}},
                {"fine", {2}, {2, 3}},
                {"last", {4}, {4, 5}}});
  Start();
  OpenGame();
  ASSERT_EQ(Game().CurrentLvlDataInfo()->IconName, "fine");
  Press(2);
  ASSERT_TRUE(Until([&] { return Shown(UI()->winNextButton); }));
  EXPECT_EQ(Stored(Core::Keys::IconNumber), 3);
  EXPECT_EQ(Game().SkippedRecords(), 0);
  EXPECT_EQ(Game().CurrentLvlDataInfo()->IconName, "last");
}

// A level file none of whose icons from the saved one on can be shown never moves the saved
// progress: no skip is saved, and the end of the list is not taken for a finished game (which
// would start the story over). The screen says so and offers the way back.
TEST_F(GameScreenTest, WithNothingPlayableTheScreenSaysSoAndTheProgressStays) {
  engine::log::Capture capture;
  const std::vector<int> crowd = {1, 2, 3, 4, 5, 6, 7, 8, 9, 10, 11};
  WriteContent({{"fine", {2}, {2, 3}}, {"crowd", {1}, crowd}, {"throng", {1}, crowd}});
  store->set_int(Core::Keys::IconNumber, 2);
  Start();
  transitions->start_routine(transitions->LoadScene(&game, game.loadMode, nullptr, false, true));
  ASSERT_TRUE(Until([&] { return UI() && Shown(UI()->nothingPlayableCanvas); }));
  frames(3);
  EXPECT_FALSE(UI()->InputAllowed());
  EXPECT_FALSE(Shown(UI()->congratsCanvas)) << "not a finished list";
  EXPECT_EQ(save->GetIconNumber(), 2);
  EXPECT_EQ(Stored(Core::Keys::IconNumber), 2) << "no skip reached the store";
  EXPECT_TRUE(capture.contains_error("icon 3 (throng) skipped"));
  EXPECT_TRUE(capture.contains_error("no icon from 2 on can be shown"));

  auto* back = UI()->nothingPlayableCanvas->find("Panel/BackButton");
  ASSERT_NE(back, nullptr);
  auto* button = back->get_component<engine::ui::Button>();
  ASSERT_TRUE(button && button->is_interactable());
  scenesLoaded.clear();
  button->on_pointer_click();
  ASSERT_TRUE(Until([&] { return !UI(); }));
  EXPECT_EQ(scenesLoaded, (std::vector<std::string>{"MainMenu"}));
  EXPECT_EQ(Stored(Core::Keys::IconNumber), 2);
}

}  // namespace
}  // namespace game_screen_test
