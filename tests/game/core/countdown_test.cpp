// The spin-wheel waiting countdown, on the fixed clock with a controlled time of day.
#include <cmath>

#include "engine/core/log.h"
#include "game/core/GameManager.h"
#include "game/core/PlayerSaveManager.h"
#include "game/core/StoreKeys.h"
#include "support/game_fixture.h"
#include "support/progress_setup.h"

using namespace Tintwise::Core;

namespace {

// The fixture runs the real managers on a world that moves only when a test asks for frames: 60
// frames are one second of countdown. The wall clock is built from nowTicks plus the world's own
// time, so it advances with the frames, and SetNow can make it jump without a frame passing. The
// store outlives the managers, which is how a second Start within one test sees what the first one
// saved.
class CountdownTest : public testing_support::GameTest {
 protected:
  PlayerSaveManager& Start(int lifes = 0) {
    // Lives go into the store before the managers exist, because they decide whether the end of a
    // wait is announced.
    store->set_int(Keys::Lifes, lifes);
    PlayerSaveManager* save = nullptr;
    start([&](engine::Object& root) {
      root.add_component<GameManager>();
      save = &root.add_component<PlayerSaveManager>();
      save->testIconNumbers = false;
      save->testTutorial = false;
      // This is the wait written back when a countdown ends, so the tests below expect 10 after a
      // finished one.
      save->rouletteInitialWaitingTime = 10;
      // The wall clock follows the world's clock from a chosen moment; local time is UTC here.
      save->clockUtc = [this] { return UtcTime{nowTicks + WorldTicks()}; };
      // The remainder of the UTC ticks by one day is the time of day: noon on 9 March leaves 12
      // hours, whatever the date.
      save->clockOfDay = [this] {
        return TimeOfDay{(nowTicks + WorldTicks()) % TimeOfDay::kTicksPerDay};
      };
    });
    // The reference is good only until the "Managers" object is destroyed; tests that loop over
    // cases call Start again for each.
    return *save;
  }
  engine::RoutineHandle Run(PlayerSaveManager& p) {
    // The flag has to be up before the countdown is asked for, since a countdown whose flag is
    // cleared ends without an announcement.
    testing_support::EditProgress(p, [&](auto& d) { d.WaitingRoulette = true; });
    return p.CountDownWaitingTime();
  }
  std::string Shown(PlayerSaveManager& p) { return p.MinStr() + ":" + p.SecStr(); }

  static constexpr int64_t kMarch9 = 1'709'942'400;  // 2024-03-09T00:00:00Z
  static constexpr int64_t kTicks = UtcTime::kTicksPerSecond;
  // Rounding to the nearest tick keeps a sum of frame times from landing just short of a second,
  // which would break the exact "12:00:01.0000000" expected below.
  int64_t WorldTicks() { return std::llround(world.time().time() * kTicks); }
  // The wall clock reads `secondsSinceEpoch` now, and runs on with the world's clock.
  void SetNow(int64_t secondsSinceEpoch) { nowTicks = secondsSinceEpoch * kTicks - WorldTicks(); }

  // An offset rather than the time itself: the clock reads this plus the world's ticks, so it
  // starts at noon when the world's time is zero.
  int64_t nowTicks = (kMarch9 + 12 * 3600) * kTicks;
};

// Minutes are not folded into hours: 6000 seconds are 100 minutes and show as "100:00", while 3599
// is 59 * 60 + 59. The text is right as soon as the countdown is started, before any frame.
TEST_F(CountdownTest, FormatsMinutesAndSeconds) {
  auto& p = Start();
  for (auto [seconds, shown] : std::vector<std::pair<int, std::string>>{
           {75, "01:15"}, {600, "10:00"}, {5, "00:05"}, {3599, "59:59"}, {6000, "100:00"}}) {
    testing_support::EditProgress(p, [wait = seconds](auto& d) { d.RouletteWaitingTime = wait; });
    auto h = Run(p);
    EXPECT_EQ(Shown(p), shown) << seconds;
    EXPECT_TRUE(p.IsCountingDown());
    // Without the stop the next case would find a countdown running, and asking again then starts
    // nothing.
    p.stop_routine(h);
  }
}

// A wait of 3 takes four seconds in all: 2 after 60 frames, 0 after 180, and the routine ends only
// at 240, because zero stays on show for its own second.
TEST_F(CountdownTest, TicksOncePerSecondAndSavesEachTick) {
  auto& p = Start();
  testing_support::EditProgress(p, [&](auto& d) { d.RouletteWaitingTime = 3; });
  int finished = 0;
  auto finish = p.OnCountDownFinish.connect([&] { ++finished; });
  auto h = Run(p);
  EXPECT_EQ(Shown(p), "00:03");
  EXPECT_EQ(store->get_int(Keys::WaitingRoulette), 1);
  frames(60);
  EXPECT_EQ(Shown(p), "00:02");
  EXPECT_EQ(store->get_int(Keys::RouletteWaitingTime), 2);
  // Both forms of the time are saved with every tick, so a game closed at any moment loses less
  // than a second of the wait.
  EXPECT_EQ(store->get_string(Keys::LastTimeOpened), "12:00:01.0000000");
  EXPECT_EQ(store->get_string(Keys::LastTimeOpenedUtc), "2024-03-09T12:00:01.0000000Z");
  frames(120);
  EXPECT_EQ(Shown(p), "00:00") << "zero is shown for a whole second";
  EXPECT_FALSE(h.done());
  frames(60);
  EXPECT_TRUE(h.done());
  EXPECT_FALSE(p.IsCountingDown());
  EXPECT_FALSE(p.PlayerData().WaitingRoulette);
  EXPECT_EQ(store->get_int(Keys::WaitingRoulette), 0);
  EXPECT_EQ(p.PlayerData().RouletteWaitingTime, 10) << "a fresh wait is stored";
  EXPECT_EQ(finished, 1) << "no lives left: the wheel is announced";
}

// The game screen asks for the countdown when the last life goes; leaving the screen must not
// take the countdown with it.
TEST_F(CountdownTest, OutlivesTheScreenThatAskedForIt) {
  // The screen drops the returned handle, so nothing but the save manager can keep the countdown
  // going.
  class Screen : public engine::Component {
   protected:
    void start() override { PlayerSaveManager::Instance()->CountDownWaitingTime(); }
  };
  auto& p = Start();
  // Run is not used here because it would start the countdown itself; the flag is set by hand and
  // the screen does the asking.
  testing_support::EditProgress(p, [&](auto& d) {
    d.RouletteWaitingTime = 2;
    d.WaitingRoulette = true;
  });
  int finished = 0;
  auto finish = p.OnCountDownFinish.connect([&] { ++finished; });
  engine::Object& screen = scene->create_object("GameScreen");
  screen.add_component<Screen>();
  frames(30);
  ASSERT_TRUE(p.IsCountingDown());
  p.CountDownWaitingTime();  // a second ask while it runs starts nothing
  screen.destroy();
  // 90 frames have passed since the screen appeared, so one tick has taken the wait from 2 to 1.
  frames(60);
  EXPECT_EQ(Shown(p), "00:01") << "still ticking without the screen";
  // The wait of 2 needs three seconds, 180 frames, and 240 have run by now; a second routine would
  // also show up here as a second announcement.
  frames(150);
  EXPECT_EQ(finished, 1);
  EXPECT_FALSE(p.IsCountingDown());
  EXPECT_FALSE(p.PlayerData().WaitingRoulette);
  EXPECT_EQ(store->get_int(Keys::WaitingRoulette), 0);
}

// The wait of 1 ends after two seconds, within the 130 frames. The routine finishes as usual, but
// with 2 lives in the store the event stays silent.
TEST_F(CountdownTest, LivesGrantedMeanwhileMeanNoAnnouncement) {
  auto& p = Start(/*lifes=*/2);
  testing_support::EditProgress(p, [&](auto& d) { d.RouletteWaitingTime = 1; });
  int finished = 0;
  auto finish = p.OnCountDownFinish.connect([&] { ++finished; });
  auto h = Run(p);
  frames(130);
  EXPECT_TRUE(h.done());
  EXPECT_EQ(finished, 0);
}

TEST_F(CountdownTest, ARewardClearingTheWaitStopsTheTicks) {
  auto& p = Start();
  testing_support::EditProgress(p, [&](auto& d) { d.RouletteWaitingTime = 50; });
  int finished = 0;
  auto finish = p.OnCountDownFinish.connect([&] { ++finished; });
  auto h = Run(p);
  frames(30);
  // The flag is cleared half a second into the first tick, and the routine must notice by the end
  // of that second instead of running on for the other 49.
  testing_support::EditProgress(p, [&](auto& d) {
    d.WaitingRoulette = false;
    d.DefaultGameLifes = 4;
  });
  frames(30);
  EXPECT_TRUE(h.done());
  EXPECT_FALSE(p.IsCountingDown());
  EXPECT_EQ(finished, 0);
}

// The time since the last save is taken off when the countdown starts. The dated UTC value decides
// when it can be read: two days and 30 seconds away uses up the wait, though the time of day alone
// would give 30 seconds. Across midnight, 9.5 + 20 = 29.5 seconds pass and 71 of 100 remain, so
// only whole seconds count. A clock set back adds nothing to the wait.
TEST_F(CountdownTest, TimeAwayIsTakenOff) {
  struct Case {
    const char* name;
    const char* ofDay;  // "lastTimeOpened"
    const char* utc;    // "lastTimeOpenedUtc"; null: absent (a store from an older build)
    int64_t now;        // seconds since 1970
    int remaining;      // before the start
    int expected;       // after the start; -1: the wait had run out
    const char* error;  // expected in an error line, or null for none
  };
  const int64_t noon = kMarch9 + 12 * 3600;
  const std::vector<Case> cases = {
      {"30 s away", "11:59:30.0000000", "2024-03-09T11:59:30.0000000Z", noon, 100, 70, nullptr},
      {"across midnight", "23:59:50.5000000", "2024-03-08T23:59:50.5000000Z", kMarch9 + 20, 100, 71,
       nullptr},
      {"longer than the wait", "11:00:00.0000000", "2024-03-09T11:00:00.0000000Z", noon, 100, -1,
       nullptr},
      {"two days and 30 s away", "11:59:30.0000000", "2024-03-07T11:59:30.0000000Z", noon, 100, -1,
       nullptr},
      {"clock set back 5 s", "12:00:05.0000000", "2024-03-09T12:00:05.0000000Z", noon, 100, 100,
       nullptr},
      {"only the time of day", "11:59:30.0000000", nullptr, noon, 100, 70, nullptr},
      {"unreadable date and time", "11:59:30.0000000", "last tuesday", noon, 100, 70,
       "last tuesday"},
  };
  for (const Case& c : cases) {
    SCOPED_TRACE(c.name);
    store->set_string(Keys::LastTimeOpened, c.ofDay);
    // The store is shared by the cases, so a missing UTC value has to be deleted or the previous
    // case's would be read.
    if (c.utc)
      store->set_string(Keys::LastTimeOpenedUtc, c.utc);
    else
      store->delete_key(Keys::LastTimeOpenedUtc);
    SetNow(c.now);
    auto& p = Start();
    testing_support::EditProgress(p, [&](auto& d) { d.RouletteWaitingTime = c.remaining; });
    int finished = 0;
    auto finish = p.OnCountDownFinish.connect([&] { ++finished; });
    engine::log::Capture capture;
    auto h = Run(p);
    // A wait that ran out while the game was closed is settled inside the call: the handle is done
    // before any frame, and a fresh wait of 10 is stored.
    if (c.expected < 0) {
      EXPECT_TRUE(h.done());
      EXPECT_FALSE(p.PlayerData().WaitingRoulette);
      EXPECT_EQ(p.PlayerData().RouletteWaitingTime, 10);
      EXPECT_EQ(finished, 0) << "no alert for a wait that ran out while closed";
    } else {
      EXPECT_EQ(p.PlayerData().RouletteWaitingTime, c.expected);
      EXPECT_EQ(store->get_int(Keys::RouletteWaitingTime), c.expected);
    }
    if (c.error) {
      EXPECT_TRUE(capture.contains_error(c.error));
    } else {
      EXPECT_TRUE(capture.errors().empty()) << capture.errors()[0];
    }
    p.stop_routine(h);
    // The old managers must be gone before the next case starts its own; the tick follows the
    // destroy for that reason.
    scene->find("Managers")->destroy();
    world.tick();
  }
}

// Hidden behind another tab or a locked phone the game rests and its clock stands still; the
// wall clock does not. Shown again, the countdown takes the time away off as a restart would.
TEST_F(CountdownTest, TimeAwayWhileHiddenIsTakenOff) {
  struct Case {
    const char* name;
    int64_t away;  // wall-clock seconds behind the hidden window
    int expected;  // shown a second after it shows again; -1: the wait ran out
  };
  const Case cases[] = {
      {"a minute away", 60, 100 - 3 - 1 - 60},
      {"half a second", 0, 100 - 3 - 1},
      {"longer than the wait", 500, -1},
  };
  for (const Case& c : cases) {
    SCOPED_TRACE(c.name);
    SetNow(kMarch9 + 12 * 3600);
    // The times saved by the previous case would otherwise be taken off this one's wait.
    store->delete_key(Keys::LastTimeOpenedUtc);
    store->delete_key(Keys::LastTimeOpened);
    auto& p = Start();
    testing_support::EditProgress(p, [&](auto& d) { d.RouletteWaitingTime = 100; });
    int finished = 0;
    auto finish = p.OnCountDownFinish.connect([&] { ++finished; });
    auto h = Run(p);
    frames(180);  // three ticks: 97
    frames(30);   // half a tick under way, then the rest
    // The last save was at noon plus 3 seconds, so the clock is set that far plus the time away. A
    // minute away leaves 100 - 3 - 60 = 37, and the tick in the next 60 frames makes it 36.
    SetNow(kMarch9 + 12 * 3600 + 3 + c.away);
    p.OnShownAgain();
    frames(60);
    // Here the event does fire, unlike for a wait found to have run out at the start of the
    // countdown.
    if (c.expected < 0) {
      EXPECT_TRUE(h.done());
      EXPECT_FALSE(p.PlayerData().WaitingRoulette);
      EXPECT_EQ(finished, 1)
          << "no lives: the wheel is announced on the screen the player is back at";
    } else {
      EXPECT_EQ(p.PlayerData().RouletteWaitingTime, c.expected);
      frames(60);
      EXPECT_EQ(p.PlayerData().RouletteWaitingTime, c.expected - 1) << "and it ticks on by ones";
    }
    p.stop_routine(h);
    scene->find("Managers")->destroy();
    world.tick();
  }
}

// With no UTC value and a time of day that cannot be parsed there is nothing to subtract: the
// error quotes the text, and the wait runs from its full 40.
TEST_F(CountdownTest, UnreadableStoredTimeIsIgnoredWithAnError) {
  store->set_string(Keys::LastTimeOpened, "yesterday");
  auto& p = Start();
  testing_support::EditProgress(p, [&](auto& d) { d.RouletteWaitingTime = 40; });
  engine::log::Capture capture;
  auto h = Run(p);
  EXPECT_TRUE(capture.contains_error("yesterday"));
  EXPECT_EQ(Shown(p), "00:40");
  EXPECT_FALSE(h.done());
}

}  // namespace
