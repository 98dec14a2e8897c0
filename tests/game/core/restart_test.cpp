// Progress across a restart: a new world over the same store file, as when the game is closed
// and opened again.
#include "engine/io/prefs_store.h"
#include "game/core/GameManager.h"
#include "game/core/PlayerSaveManager.h"
#include "game/core/StoreKeys.h"
#include "game/frame/ManagersInit.h"
#include "support/progress_setup.h"
#include "support/temp_folder.h"
#include "support/world_fixture.h"

using namespace Tintwise::Core;

namespace {

// One run of the game: a world, the store over `file`, and the progress managers.
struct GameRun {
  // The store is attached before the managers are built, so that they find the saved progress at
  // start-up. `dayStart` is the clock reading, in seconds, at which this run begins.
  GameRun(const std::filesystem::path& file, double dayStart)
      : world(std::make_unique<engine::FixedStepClock>(testing_support::kStep)), store(file) {
    store.attach(world);
    engine::Scene& scene = world.add_scene("Startup", true);
    world.activate_scene(scene);
    world.instantiate([&]() -> engine::Object& {
      engine::Object& root = scene.create_object("Managers");
      root.add_component<GameManager>();
      save = &root.add_component<PlayerSaveManager>();
      save->testIconNumbers = false;
      save->testTutorial = false;
      save->rouletteInitialWaitingTime = 300;
      // Both clocks advance with the world's own time, so ticking frames moves them and the test
      // never waits for real time.
      save->clockOfDay = [this, dayStart] {
        return TimeOfDay::FromSeconds(dayStart + world.time().time());
      };
      save->clockUtc = [this, dayStart] {
        return UtcTime::FromSeconds(dayStart + world.time().time());
      };
      root.add_component<Tintwise::Utils::ManagersInit>();
      return root;
    });
  }
  // Shutdown comes before the members are destroyed, so the store still exists while the world
  // closes. The store is declared after the world and is therefore destroyed first.
  ~GameRun() { world.shutdown(); }
  void frames(int n) {
    for (int i = 0; i < n; ++i) world.tick();
  }

  engine::World world;
  engine::PrefsStore store;
  PlayerSaveManager* save = nullptr;
};

// The wait begins at 100 s, runs for ten seconds to 90, and loses another 30 while the game is
// closed, leaving 60.
TEST(Restart, TheCountdownResumesWithTheTimeAwayTakenOff) {
  testing_support::TempFolder folder;
  const auto file = folder / "prefs.sqlite";
  const double morning = 9 * 3600;
  {
    GameRun first(file, morning);
    testing_support::StoreProgress(*first.save, [&](auto& d) { d.DefaultGameLifes = 0; });
    first.save->CountingAndUpdateRouletteWaiting(100);
    testing_support::EditProgress(*first.save, [&](auto& d) { d.WaitingRoulette = true; });
    first.save->CountDownWaitingTime();
    first.frames(600);  // ten seconds
    EXPECT_EQ(first.save->PlayerData().RouletteWaitingTime, 90);
  }  // closed: the store commits on the way out
  {
    // World time starts from zero again in a new run, so the ten seconds already played are added
    // to the start along with the 30 s away.
    GameRun second(file, morning + 10 + 30);  // opened again 30 s later
    EXPECT_TRUE(second.save->PlayerData().WaitingRoulette);
    EXPECT_EQ(second.save->PlayerData().RouletteWaitingTime, 90);
    // Loading alone leaves the wait at 90; the time away is taken off when the countdown is
    // started.
    second.save->CountDownWaitingTime();
    EXPECT_EQ(second.save->PlayerData().RouletteWaitingTime, 60);
    EXPECT_EQ(second.save->MinStr() + ":" + second.save->SecStr(), "01:00");
  }
}

TEST(Restart, EverySavedKeyIsReadBackUnchanged) {
  testing_support::TempFolder folder;
  const auto file = folder / "prefs.sqlite";
  std::vector<engine::PrefsStore::Entry> before;
  {
    GameRun first(file, 0);
    testing_support::StoreProgress(*first.save, [&](auto& d) {
      d.Level = 3;
      d.IconNumber = 31;
      d.DefaultGameLifes = 2;
      d.EraserAmount = 4;
      d.PaintbrushAmount = 1;
      d.MotorIconNumber = 7;
      d.CandiesLifesNumber = 3;
      d.UsaSportsChallengeIsActivated = true;
      d.XmasVideosViewed = 2;
    });
    first.save->SetTutorialDone();
    // Set in the store only, so the second run's record can have this list only by loading it.
    first.store.set_string("XmasSortedIcons", "3_1_2_");
    // First-run values reach the store on the next update, so one frame passes before the
    // snapshot.
    first.frames(1);
    before = first.store.entries();
  }
  GameRun second(file, 0);
  auto after = second.store.entries();
  // Equal sizes show that start-up added or dropped no key, and keep the index in the loop below
  // within both lists.
  ASSERT_EQ(after.size(), before.size());
  for (size_t i = 0; i < before.size(); ++i) {
    EXPECT_EQ(after[i].key, before[i].key);
    EXPECT_EQ(after[i].value, before[i].value) << before[i].key;
  }
  const auto& d = second.save->PlayerData();
  EXPECT_EQ(d.IconNumber, 31);
  EXPECT_EQ(d.Level, 3);
  EXPECT_EQ(d.DefaultGameLifes, 2);
  EXPECT_TRUE(d.UsaSportsChallengeIsActivated);
  EXPECT_EQ(d.XmasSortedIcons, "3_1_2_");
  EXPECT_EQ(second.save->IntroTutorialDone(), 1);
}

}  // namespace
