/*
 * Checks how the player's progress record is loaded from the key-value store, changed by play and
 * written back, and how the two clock types read and print time. A test puts values in the store,
 * calls Start to build the managers over it, then compares the record with the stored keys. Values
 * meant for start-up must therefore be stored before Start. The challenge getters and setters go
 * through the game type held by GameManager, so tests set that type first. The parsing tests at
 * the end use TimeOfDay and UtcTime alone, without a world.
 */
#include "game/core/PlayerSaveManager.h"

#include <climits>
#include <functional>
#include <map>
#include <string>

#include "engine/core/log.h"
#include "engine/io/prefs_store.h"
#include "game/core/GameManager.h"
#include "game/core/StoreKeys.h"
#include "support/game_fixture.h"
#include "support/progress_setup.h"

using Tintwise::Core::GameManager;
using Tintwise::Core::GameType;
using Tintwise::Core::PlayerSaveManager;
using Tintwise::Core::TimeOfDay;
using Tintwise::Core::UtcTime;
namespace Keys = Tintwise::Core::Keys;

namespace {

// Release tuning: every test switch off.
void ReleaseTuning(PlayerSaveManager& p) {
  p.testIconNumbers = false;
  p.testTutorial = false;
  p.testIcons = false;
  p.testInitLifes = 5;
  // This is the base of the wait in seconds. The wait grows with the zero-based level as base *
  // (level + 1), so level 0 gives 300 and level 1 gives 600.
  p.rouletteInitialWaitingTime = 300;
}

// Fixture that builds both managers on one root object. The store comes from the base fixture and
// can be filled before Start is called.
class PlayerSaveTest : public testing_support::GameTest {
 protected:
  // Tuning runs inside the build callback, straight after the component is added, because start-up
  // already depends on these settings. The returned reference belongs to the root object and is no
  // longer valid once that object is destroyed.
  PlayerSaveManager& Start(const std::function<void(PlayerSaveManager&)>& tune = ReleaseTuning) {
    PlayerSaveManager* save = nullptr;
    start([&](engine::Object& root) {
      root.add_component<GameManager>();
      save = &root.add_component<PlayerSaveManager>();
      tune(*save);
    });
    return *save;
  }
  // Dereferences the GameManager instance without a check, so call it only after Start.
  GameManager& Game() { return *GameManager::Instance(); }
};

TEST_F(PlayerSaveTest, FirstRunDefaults) {
  auto& p = Start();
  const auto& d = p.PlayerData();
  EXPECT_EQ(d.IconNumber, 1);
  EXPECT_EQ(d.Level, 0);
  EXPECT_EQ(d.DefaultGameLifes, 5);
  EXPECT_EQ(d.EraserAmount, 2);
  EXPECT_EQ(d.PaintbrushAmount, 2);
  // The key table pairs key names with pointers to members of the record, so one loop body covers
  // a whole challenge per row.
  for (const auto& row : Keys::kChallengeKeys) {
    EXPECT_EQ(d.*row.iconNumberField, 1) << row.iconNumber;
    EXPECT_EQ(d.*row.lifesField, 5) << row.lifes;
    EXPECT_FALSE(d.*row.activatedField);
    EXPECT_TRUE((d.*row.sortedField).empty());
    EXPECT_TRUE(store->has_key(row.activated)) << "written at once: " << row.activated;
    EXPECT_TRUE(store->has_key(row.videosViewed)) << row.videosViewed;
  }
  EXPECT_EQ(d.RouletteWaitingTime, 300);
  EXPECT_EQ(store->get_int(Keys::RouletteWaitingTime), 300);
  EXPECT_EQ(p.IntroTutorialDone(), 0);
  EXPECT_FALSE(store->has_key(Keys::Lifes))
      << "first-run values reach the store on the next update";
}

// Zero means different things per field: a stored icon number of 0 becomes 1 and a challenge with
// 0 lives starts with 5, while 0 story lives is a real state and is kept. A negative wait is
// replaced by the fresh one, so -4 becomes 300.
TEST_F(PlayerSaveTest, StoredZerosAndAbsentKeys) {
  store->set_int(Keys::IconNumber, 0);
  store->set_int("XmasLifesNumber", 0);
  store->set_int(Keys::Lifes, 0);
  store->set_int(Keys::RouletteWaitingTime, -4);
  auto& p = Start();
  EXPECT_EQ(p.PlayerData().IconNumber, 1);
  EXPECT_EQ(p.PlayerData().XmasLifesNumber, 5);
  EXPECT_EQ(p.PlayerData().DefaultGameLifes, 0) << "stored zero story lives stay zero";
  EXPECT_EQ(p.PlayerData().RouletteWaitingTime, 300);
}

// The countdown only shortens the wait it starts from (300 s at level 1, 600 s at level 2 here):
// a longer stored wait is refused with an error line and starts anew.
TEST_F(PlayerSaveTest, AStoredWaitLongerThanTheRulesAllowStartsAnew) {
  // The level is zero-based and `kept` is the wait expected after loading. The limit is included:
  // 300 at level 0 is kept and 301 is not; 550 at level 1 fits below 600.
  struct Case {
    int level, stored, kept;
  };
  for (const Case& c :
       {Case{0, 300, 300}, Case{0, 301, 300}, Case{1, 550, 550}, Case{1, 2000000000, 600}}) {
    SCOPED_TRACE(std::to_string(c.stored) + " s at level " + std::to_string(c.level + 1));
    // A new capture per case keeps an error logged by one case from satisfying the check of the
    // next.
    engine::log::Capture capture;
    store->set_int(Keys::Level, c.level);
    store->set_int(Keys::RouletteWaitingTime, c.stored);
    auto& p = Start();
    EXPECT_EQ(p.PlayerData().RouletteWaitingTime, c.kept);
    EXPECT_EQ(store->get_int(Keys::RouletteWaitingTime), c.kept);
    // The error must appear exactly when the stored wait was replaced, so an accepted wait also
    // has to stay silent.
    EXPECT_EQ(capture.contains_error("longer than the rules allow"), c.kept != c.stored);
    // Each case needs a start-up of its own, so the old managers are removed and a frame passes
    // before Start builds new ones over the same store.
    scene->find("Managers")->destroy();
    world.tick();
  }
}

TEST_F(PlayerSaveTest, TestSwitchesOverrideTheStore) {
  store->set_int(Keys::IconNumber, 40);
  store->set_int(Keys::Level, 3);
  store->set_int(Keys::TutorialDone, 1);
  auto& p = Start([](PlayerSaveManager& s) {
    // Release values come first because this call also sets testIconNumbers, testTutorial and
    // testInitLifes; run last, it would undo the overrides below.
    ReleaseTuning(s);
    s.testIconNumbers = true;
    s.mainGameStartingIcon = 7;
    s.motorStartingIcon = 2;
    s.testTutorial = true;
    s.testLifes = true;
    s.testInitLifes = 9;
  });
  EXPECT_EQ(p.PlayerData().IconNumber, 7);
  EXPECT_EQ(p.PlayerData().MotorIconNumber, 2);
  // The stored level 3 is dropped together with the stored icon 40, so the test run begins at the
  // first level.
  EXPECT_EQ(p.PlayerData().Level, 0);
  // The test icon also replaces the stored one, which keeps record and store in agreement.
  EXPECT_EQ(store->get_int(Keys::IconNumber), 7);
  EXPECT_EQ(p.PlayerData().DefaultGameLifes, 9);
  // The store says the tutorial is done, yet the switch makes it count as not done.
  EXPECT_EQ(p.IntroTutorialDone(), 0);
}

TEST_F(PlayerSaveTest, UpdatePlayerDataWritesTheRecordKeys) {
  auto& p = Start();
  testing_support::EditProgress(p, [&](auto& d) {
    d.IconNumber = 12;
    d.MotorChallengeIsActivated = true;
    d.CandiesVideosViewed = 2;
  });
  p.UpdatePlayerData();
  EXPECT_EQ(store->get_int(Keys::IconNumber), 12);
  // Flags are stored as integers, with 1 for true.
  EXPECT_EQ(store->get_int("MotorActivated"), 1);
  EXPECT_EQ(store->get_int("CandiesVideosViewed"), 2);
  // Lives were not edited here, and FirstRunDefaults shows that their key is absent right after
  // Start. Finding 5 shows that untouched fields are written as well.
  EXPECT_EQ(store->get_int(Keys::Lifes), 5);
  p.SetDataValues();
  EXPECT_TRUE(p.PlayerData().MotorChallengeIsActivated);
}

TEST_F(PlayerSaveTest, ViewsFollowTheCurrentGame) {
  auto& p = Start();
  // From here GetLifes and SetLifes work on the Motor fields; the story lives must stay at 5.
  Game().SetCurrentGameType(GameType::MOTOR);
  p.SetLifes(3);
  EXPECT_EQ(p.GetLifes(), 3);
  EXPECT_EQ(p.PlayerData().MotorLifesNumber, 3);
  EXPECT_EQ(p.PlayerData().DefaultGameLifes, 5);

  Game().SetCurrentGameType(GameType::USA_SPORTS);
  // Two challenges get different lists, so reading the wrong field would show up in the next
  // check.
  testing_support::EditProgress(p, [&](auto& d) {
    d.XmasSortedIcons = "1_2_";
    d.USASportsSortedIcons = "2_1_";
  });
  EXPECT_EQ(p.CurrentSortedIcons(), "2_1_");
  p.SetCurrentSortedIcons("");
  EXPECT_EQ(p.PlayerData().XmasSortedIcons, "1_2_");

  // A game type without fields of its own must not fall through to another game: both getters
  // answer 1, and setting 77 leaves the story lives at 5.
  Game().SetCurrentGameType(static_cast<GameType>(9));
  EXPECT_EQ(p.GetIconNumber(), 1);
  EXPECT_EQ(p.GetLifes(), 1);
  p.SetLifes(77);
  p.SetIconNumber(77);
  EXPECT_EQ(p.PlayerData().DefaultGameLifes, 5);
  Game().SetCurrentGameType(GameType::DEFAULT);
  EXPECT_EQ(p.CurrentSortedIcons(), "");
}

TEST_F(PlayerSaveTest, ResetsTouchOnlyTheirKeys) {
  auto& p = Start();
  testing_support::StoreProgress(p, [&](auto& d) {
    d.Level = 4;
    d.IconNumber = 33;
    d.DefaultGameLifes = 2;
    d.EraserAmount = 7;
    d.XmasIconNumber = 5;
    d.XmasLifesNumber = 1;
    d.XmasChallengeIsActivated = true;
  });
  // These two values go straight into the store, so the later checks can tell whether a reset
  // touched their keys.
  store->set_string("XmasSortedIcons", "2_1_");
  store->set_int(Keys::TutorialDone, 1);

  // Resetting the story game takes back the icon number only; level 4 and the 2 lives remain.
  p.ResetGame(GameType::DEFAULT);
  EXPECT_EQ(p.PlayerData().IconNumber, 1);
  EXPECT_EQ(p.PlayerData().Level, 4);
  EXPECT_EQ(p.PlayerData().DefaultGameLifes, 2);

  // Resetting a challenge also refills its lives, here from 1 to 5, unlike the story reset above.
  p.ResetGame(GameType::XMAS);
  EXPECT_EQ(p.PlayerData().XmasIconNumber, 1);
  EXPECT_EQ(p.PlayerData().XmasLifesNumber, 5);

  testing_support::StoreProgress(p, [&](auto& d) { d.MotorIconNumber = 9; });
  // The full reset returns the level and the icon numbers to their start, for Motor in the store
  // as well. Lives, tools, unlocked challenges, sorted icons and the tutorial flag are left as
  // they were.
  p.ResetGameData();
  EXPECT_EQ(p.PlayerData().Level, 0);
  EXPECT_EQ(p.PlayerData().MotorIconNumber, 1);
  EXPECT_EQ(store->get_int("MotorIconNumber"), 1);
  EXPECT_EQ(p.PlayerData().DefaultGameLifes, 2);
  EXPECT_EQ(p.PlayerData().EraserAmount, 7);
  EXPECT_TRUE(p.PlayerData().XmasChallengeIsActivated);
  EXPECT_EQ(store->get_string("XmasSortedIcons"), "2_1_");
  EXPECT_EQ(store->get_int(Keys::TutorialDone), 1);

  // The tutorial flag has its own reset, since ResetGameData leaves it at 1.
  p.ResetTutorial();
  EXPECT_EQ(p.IntroTutorialDone(), 0);
  p.SetTutorialDone();
  EXPECT_EQ(store->get_int(Keys::TutorialDone), 1);
}

// Each step of play saves what it changed and nothing else, so no screen has to remember a
// write (and no step rewrites keys it did not touch).
TEST_F(PlayerSaveTest, EachPlayStepSavesExactlyWhatItChanged) {
  auto& p = Start();
  // Both clocks are fixed so that the stamps saved by StartWait have a known text. They are
  // written with seven fraction digits, so 10:20:30 is stored as 10:20:30.0000000.
  p.clockOfDay = [] { return *TimeOfDay::Parse("10:20:30"); };
  p.clockUtc = [] { return *UtcTime::Parse("2026-01-02T10:20:30Z"); };
  p.UpdatePlayerData();  // every key of the record in the store
  using Changes = std::map<std::string, engine::PrefsStore::Value>;
  // One step of play with the keys it is expected to change and their new values; an empty map
  // means that the store must stay as it was.
  struct Case {
    const char* name;
    std::function<void()> step;
    Changes saved;
  };
  // The steps share one manager, so their order matters. Hammers go from 2 to 1 to 0 before one is
  // refused, and the second Motor video reaches the required 2 and unlocks the challenge. The wait
  // is cleared while the level is still 0, giving 300; after the tenth icon raises the level to 1,
  // a fresh wait would be 600.
  const Case cases[] = {
      {"a hammer", [&] { EXPECT_TRUE(p.SpendHammer()); }, {{Keys::Hammers, 1}}},
      {"the last hammer", [&] { EXPECT_TRUE(p.SpendHammer()); }, {{Keys::Hammers, 0}}},
      {"no hammer left", [&] { EXPECT_FALSE(p.SpendHammer()); }, {}},
      {"a paintbrush", [&] { EXPECT_TRUE(p.SpendPaintbrush()); }, {{Keys::PaintBrushes, 1}}},
      {"a story life lost",
       [&] { EXPECT_EQ(p.LoseLife(GameType::DEFAULT), 4); },
       {{Keys::Lifes, 4}}},
      {"a challenge's lives",
       [&] { EXPECT_EQ(p.GrantLives(GameType::MOTOR, 3), 8); },
       {{"MotorLifesNumber", 8}}},
      {"the wait",
       [&] { p.StartWait(); },
       {{Keys::WaitingRoulette, 1},
        {Keys::LastTimeOpened, "10:20:30.0000000"},
        {Keys::LastTimeOpenedUtc, "2026-01-02T10:20:30.0000000Z"}}},
      {"the wait cleared",
       [&] { p.ClearWait(); },
       {{Keys::WaitingRoulette, 0}, {Keys::RouletteWaitingTime, 300}}},
      {"an icon won", [&] { p.AdvanceIcon(GameType::XMAS, 2, false); }, {{"XmasIconNumber", 2}}},
      {"a tenth icon won",
       [&] { p.AdvanceIcon(GameType::DEFAULT, 11, true); },
       {{Keys::IconNumber, 11}, {Keys::Level, 1}}},
      {"a challenge video",
       [&] { p.CountChallengeVideo(GameType::MOTOR, 2); },
       {{"MotorVideosViewed", 1}}},
      {"the unlocking video",
       [&] { p.CountChallengeVideo(GameType::MOTOR, 2); },
       {{"MotorVideosViewed", 2}, {"MotorActivated", 1}}},
      {"a challenge lost",
       [&] { p.RestartChallenge(GameType::XMAS); },
       {{"XmasIconNumber", 1}}},  // its lives were never spent: still 5
  };
  p.ResetRouletteWaitingTime();
  // Only differences are detected, so the stored wait must not already be 300, or the 300 written
  // by ClearWait would not appear among the changes.
  store->set_int(Keys::RouletteWaitingTime, 120);  // a wait under way, to be cleared
  for (const Case& c : cases) {
    SCOPED_TRACE(c.name);
    // The snapshot is taken anew for each step, so changes made by earlier steps are not counted
    // again.
    std::map<std::string, engine::PrefsStore::Value> before;
    for (auto& e : store->entries()) before[e.key] = e.value;
    c.step();
    Changes changed;
    for (auto& e : store->entries())
      if (auto it = before.find(e.key); it == before.end() || it->second != e.value)
        changed[e.key] = e.value;
    EXPECT_EQ(changed, c.saved);
  }
  // The record is what the store says: a fresh start reads the same progress.
  const auto& d = p.PlayerData();
  EXPECT_EQ(d.EraserAmount, 0);
  EXPECT_EQ(d.DefaultGameLifes, 4);
  EXPECT_EQ(d.IconNumber, 11);
  EXPECT_EQ(d.Level, 1);
  EXPECT_TRUE(d.MotorChallengeIsActivated);
  EXPECT_FALSE(d.WaitingRoulette);
  // Still 300 although the level is now 1: winning the icon does not recompute the wait.
  EXPECT_EQ(d.RouletteWaitingTime, 300);
}

TEST_F(PlayerSaveTest, FreshWaitingTimeByLevel) {
  struct Case {
    bool perLevel;
    std::vector<int> table;
    int level, expected;
  };
  // Without a usable table the wait is 10 * (level + 1): level 4 gives 50. With one, the
  // zero-based level is the index: level 1 gives 60. A product beyond the int range stops at
  // INT_MAX, and a negative level counts as 0.
  const std::vector<Case> cases = {
      {false, {}, 4, 50},
      {false, {}, 0, 10},
      {true, {30, 60, 90}, 1, 60},
      {true, {30, 60, 90}, 7, 90},  // beyond the table: its last entry
      {true, {}, 2, 30},            // no table: the formula
      {false, {}, INT_MAX, INT_MAX},
      {false, {}, -7, 10},  // a corrupt level: no overflow
  };
  auto& p = Start([](PlayerSaveManager& s) {
    ReleaseTuning(s);
    s.rouletteInitialWaitingTime = 10;
  });
  for (const Case& c : cases) {
    // These settings are read at each reset, so one manager can serve all the cases.
    p.useWaitPerLevel = c.perLevel;
    p.rouletteWaitingTimeLevels = c.table;
    testing_support::EditProgress(p, [&](auto& d) { d.Level = c.level; });
    p.ResetRouletteWaitingTime();
    EXPECT_EQ(p.PlayerData().RouletteWaitingTime, c.expected) << c.level;
    EXPECT_EQ(store->get_int(Keys::RouletteWaitingTime), c.expected);
  }
}

TEST(TimeOfDay, ParseFormatAndMidnight) {
  auto t = TimeOfDay::Parse("14:03:27.1234567");
  ASSERT_TRUE(t);
  EXPECT_EQ(t->ToString(), "14:03:27.1234567");
  EXPECT_EQ(TimeOfDay::Parse("08:00:05")->ToString(), "08:00:05.0000000");
  // A day count before the dot is accepted and dropped, so one day and two hours reads as 02:00.
  EXPECT_EQ(TimeOfDay::Parse("1.02:00:00.5")->ToString(), "02:00:00.5000000");
  // Refused are hours and minutes out of range, missing seconds, more than seven fraction digits
  // and trailing characters.
  for (const char* bad :
       {"", "noon", "25:00:00", "12:61:00", "12:00", "12:00:00.12345678", "12:00:00x"})
    EXPECT_FALSE(TimeOfDay::Parse(bad)) << bad;
  EXPECT_EQ(TimeOfDay::FromSeconds(100).SecondsSince(TimeOfDay::FromSeconds(70)), 30);
  // The difference is 30 - 86380 = -86350; a negative result means midnight has passed, so a day
  // of 86400 is added and 50 remains.
  EXPECT_EQ(TimeOfDay::FromSeconds(30).SecondsSince(TimeOfDay::FromSeconds(86400 - 20)), 50)
      << "across midnight";
  EXPECT_EQ(TimeOfDay::FromSeconds(10.9).SecondsSince(TimeOfDay::FromSeconds(10)), 0)
      << "truncated toward zero";
}

TEST(UtcTime, ParseFormatAndTimeAway) {
  struct Case {
    const char* text;
    const char* written;  // null: refused
  };
  // Offsets are taken out to reach UTC: 01:30 at +02:00 is 23:30 on the day before, and 23:30 at
  // -01:00 is 00:30 on the next day. The 1969 case checks a fraction before the epoch, where the
  // tick count is negative.
  const std::vector<Case> cases = {
      {"2024-03-09T14:03:27.1234567Z", "2024-03-09T14:03:27.1234567Z"},
      {"2024-03-09T14:03:27Z", "2024-03-09T14:03:27.0000000Z"},
      {"2024-02-29T23:59:59.5Z", "2024-02-29T23:59:59.5000000Z"},
      {"2024-03-09T01:30:00+02:00", "2024-03-08T23:30:00.0000000Z"},
      {"2024-03-09T23:30:00-01:00", "2024-03-10T00:30:00.0000000Z"},
      {"1969-12-31T23:59:59.9Z", "1969-12-31T23:59:59.9000000Z"},
      {"2023-02-29T12:00:00Z", nullptr},  // no such day
      {"2024-03-09T24:00:00Z", nullptr},
      {"2024-03-09T12:00:00", nullptr},  // which zone?
      {"2024-03-09 12:00:00Z", nullptr},
      {"2024-03-09T12:00:00.12345678Z", nullptr},
      {"12:00:00.0000000", nullptr},  // a time of day is not a date
      {"", nullptr},
  };
  for (const Case& c : cases) {
    auto t = UtcTime::Parse(c.text);
    // A null `written` marks a text that must be refused, so parsing has to succeed exactly when
    // it is set.
    ASSERT_EQ(t.has_value(), c.written != nullptr) << c.text;
    if (t) {
      EXPECT_EQ(t->ToString(), c.written) << c.text;
    }
  }
  const UtcTime noon = *UtcTime::Parse("2024-03-09T12:00:00Z");
  // Ticks count from the start of 1970 in UTC; the first factor is that noon in seconds.
  EXPECT_EQ(noon.ticks, 1'709'985'600LL * UtcTime::kTicksPerSecond);
  EXPECT_EQ(noon.SecondsSince(*UtcTime::Parse("2024-03-07T11:59:30Z")), 2 * 86'400 + 30);
  EXPECT_EQ(noon.SecondsSince(*UtcTime::Parse("2024-03-09T11:59:59.1Z")), 0) << "truncated";
  // A later start gives 0 rather than -5. TimeOfDay, which has no date, would treat the same
  // negative difference as a passed midnight.
  EXPECT_EQ(noon.SecondsSince(*UtcTime::Parse("2024-03-09T12:00:05Z")), 0) << "clock set back";
}

}  // namespace

namespace {

TEST_F(PlayerSaveTest, WronglyTypedOrOversizedValuesKeepTheirDefaultsAndAreLogged) {
  store->set_string(Keys::Hammers, "lots");
  store->set_int(Keys::IconNumber, 1LL << 40);
  // The capture must exist before Start, because the stored values are read and refused during
  // start-up.
  engine::log::Capture capture;
  auto& p = Start();
  EXPECT_EQ(p.PlayerData().EraserAmount, 2) << "the first-run amount, not 0";
  EXPECT_EQ(p.PlayerData().IconNumber, 1) << "not the low bits of the stored number";
  EXPECT_TRUE(capture.contains_error("Hammers holds text"));
  EXPECT_TRUE(capture.contains_error("IconNumber holds"));
}

}  // namespace
