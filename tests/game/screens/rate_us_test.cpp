// The rate-us prompt on icon 13: the gift of lives once per prompt, the store page from the
// settings (https only, its query encoded), and the prompt offered again at every icon 13
// reached through Next, whatever the player answered: nothing about it is saved.
#include <map>

#include "engine/io/url_opener.h"
#include "game/screens/RateUs.h"
#include "tests/game/screens/game_screen_fixture.h"

namespace game_screen_test {
namespace {

class RateUsTest : public GameScreenTest {
 protected:
  // Thirteen one-color icons, played up to the prompt: icon 12 won, Next pressed.
  void PlayToIconThirteen(
      const std::function<void(engine::services::ServicesSettings&)>& tune = {}) {
    std::vector<Level> story;
    for (int i = 0; i < 14; ++i) story.push_back({"one" + std::to_string(i), {4}, {4, 9}});
    WriteContent(story);
    store->set_int(Core::Keys::IconNumber, 12);
    if (tune) tune(settings);
    Start(2);
    opener.set_handler([this](const std::string& url) { opened.push_back(url); });
    world.set_service<engine::UrlOpener>(&opener);
    OpenGame();
    WinAndNext();
  }
  void WinAndNext() {
    Press(4);
    ASSERT_TRUE(Until([&] { return Shown(UI()->winNextButton); }));
    UI()->NextIcon();
    Wait(0.4);
  }
  RateUs& Prompt() { return *UI()->rateUs; }
  // Every key and value of the store but the story lives, which the gift changes.
  std::map<std::string, engine::PrefsStore::Value> StoreBesidesLives() const {
    std::map<std::string, engine::PrefsStore::Value> kept;
    for (auto& [key, value] : store->entries())
      if (key != Core::Keys::Lifes) kept[key] = value;
    return kept;
  }
  void AfterTween() { Wait(0.35); }

  engine::UrlOpener opener;
  std::vector<std::string> opened;
};

TEST_F(RateUsTest, TheGiftIsGrantedOncePerPromptAndThePromptEndsWithTheStorePage) {
  PlayToIconThirteen();
  const auto before = StoreBesidesLives();
  EXPECT_EQ(save->GetIconNumber(), 13);
  ASSERT_TRUE(Shown(Prompt().rewardsPanel));
  UI()->PressColor(Slot(4));
  EXPECT_FALSE(UI()->MovingColor()) << "the prompt holds play";
  Prompt().ClaimRewards();
  Prompt().ClaimRewards();  // within the tween
  AfterTween();
  Prompt().ClaimRewards();  // after it, on a closed panel
  AfterTween();
  EXPECT_EQ(Stored(Core::Keys::Lifes), 5);
  EXPECT_EQ(UI()->lifeHearts[4]->object().active_self(), true) << "the hearts show it at once";
  ASSERT_TRUE(Shown(Prompt().claimPanel));
  UI()->OnBack();  // Escape on the confirmation is Done
  AfterTween();
  ASSERT_TRUE(Shown(Prompt().rateUsPanel));
  Prompt().PressRateUs();
  EXPECT_TRUE(opened.empty()) << "the page opens after the tween";
  AfterTween();
  EXPECT_FALSE(Prompt().Shown());
  ASSERT_EQ(opened.size(), 1u);
  EXPECT_EQ(opened[0], "https://play.google.com/store/apps/details?id=com.tintwise.game&hl=es");
  EXPECT_EQ(EventNames().back(), "rateUs");
  EXPECT_EQ(StoreBesidesLives(), before) << "nothing is saved about the prompt";
  EXPECT_TRUE(UI()->InputAllowed());
}

// An answer does not stop later offers: the next icon 13 reached through Next offers the gift
// again, in story play and in a challenge. A store from an older build that kept an answer
// under "RateUsAnswered" loads and is offered the prompt like any other.
TEST_F(RateUsTest, ThePromptAndItsGiftAreOfferedAtEveryIconThirteen) {
  store->set_int("RateUsAnswered", 1);
  PlayToIconThirteen();
  ASSERT_TRUE(Shown(Prompt().rewardsPanel)) << "an old answer in the store stops nothing";
  Prompt().ClaimRewards();
  AfterTween();
  Prompt().PressDone();
  AfterTween();
  UI()->OnBack();  // Escape on the question is Not now
  EXPECT_EQ(EventNames().back(), "rateUs") << "raised at the press";
  AfterTween();
  EXPECT_FALSE(Prompt().Shown());
  EXPECT_EQ(Stored(Core::Keys::Lifes), 5);

  save->SetIconNumber(12);
  save->UpdatePlayerData();
  UI()->BackToMain();
  ASSERT_TRUE(Until([&] { return !UI(); }));
  OpenGame();
  WinAndNext();
  EXPECT_EQ(save->GetIconNumber(), 13);
  ASSERT_TRUE(Shown(Prompt().rewardsPanel)) << "offered again after not now";
  Prompt().ClaimRewards();
  AfterTween();
  EXPECT_EQ(Stored(Core::Keys::Lifes), 8) << "and its gift granted again";
  EXPECT_TRUE(opened.empty());
}

// In a challenge the gift goes to that challenge's lives.
TEST_F(RateUsTest, AChallengesIconThirteenOffersTheGiftForItsOwnLives) {
  std::vector<Level> icons;
  for (int i = 0; i < 14; ++i) icons.push_back({"x" + std::to_string(i), {4}, {4, 9}});
  WriteContent({kOneOfTwo}, icons);
  store->set_int("XmasIconNumber", 12);
  store->set_int("XmasLifesNumber", 2);
  Start(1);
  OpenGame(Core::GameType::XMAS);
  WinAndNext();
  ASSERT_EQ(save->GetIconNumber(), 13);
  ASSERT_TRUE(Shown(Prompt().rewardsPanel));
  Prompt().ClaimRewards();
  AfterTween();
  EXPECT_EQ(Stored("XmasLifesNumber"), 5);
  EXPECT_EQ(Stored(Core::Keys::Lifes), 1) << "the story's lives are not the challenge's";
}

// The page and the id come from the settings: only an https page is opened, and the id cannot
// add keys or a fragment to its query.
TEST_F(RateUsTest, TheStorePageIsHttpsWithItsQueryEncoded) {
  struct Case {
    const char* page;
    const char* id;
    const char* address;  // "" when refused
  };
  const Case cases[] = {
      {"https://store.example/app?x=1", "a&b c#d",
       "https://store.example/app?x=1&id=a%26b%20c%23d&hl=es"},
      {"http://store.example/app", "id", ""},
      {"javascript:alert(1)", "id", ""},
      {"https://store.example/app#top", "id", ""},
      {"", "id", ""},
  };
  for (const Case& c : cases) {
    SCOPED_TRACE(c.page);
    engine::services::ServicesSettings s;
    s.store_page = c.page;
    s.store_app_id = c.id;
    engine::log::Capture capture;
    EXPECT_EQ(RateUs::StorePageAddress(s), c.address);
    EXPECT_EQ(capture.contains_error("is not an https address"), std::string(c.address).empty());
  }
}

TEST_F(RateUsTest, AConfiguredPageThatIsNotHttpsIsNotOpened) {
  PlayToIconThirteen(
      [](engine::services::ServicesSettings& s) { s.store_page = "http://store.example/app"; });
  Prompt().ClaimRewards();
  AfterTween();
  Prompt().PressDone();
  AfterTween();
  engine::log::Capture capture;
  Prompt().PressRateUs();
  AfterTween();
  EXPECT_TRUE(opened.empty());
  EXPECT_TRUE(capture.contains_error("Tintwise [RateUs]: the store page"));
}

}  // namespace
}  // namespace game_screen_test
