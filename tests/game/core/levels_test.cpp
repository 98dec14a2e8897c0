// The level catalogue, level assembly, challenge order and the current icon.
#include "engine/core/log.h"
#include "game/core/GameManager.h"
#include "game/core/LevelsDataManager.h"
#include "game/core/PlayerSaveManager.h"
#include "game/core/StoreKeys.h"
#include "support/game_fixture.h"
#include "support/loopback_http_server.h"

using namespace Tintwise::Core;

namespace {

// The fixture writes a small set of level files and sprite packages, starts the real managers on
// them and runs frames until a load or a delivery is over. WriteContent has to come before Start,
// as the managers read what is on disk then.
class LevelsTest : public testing_support::GameTest {
 protected:
  // Story icons s1..s<story>, each challenge c1..c3 with colors; packages with every sprite.
  void WriteContent(int story = 10) {
    std::vector<Level> levels;
    std::vector<std::string> bn, parts;
    for (int i = 1; i <= story; ++i) {
      std::string name = std::string("s").append(std::to_string(i));
      // Colors 3, 7 and 12 make up the picture; 20 is offered but belongs to no layer, so it must
      // never appear among the result colors.
      levels.push_back({name, {3, 7, 12}, {3, 7, 12, 20}});
      bn.push_back("bn_" + name);
      // Layer sprites are named color first, as in "7_s1", while the picture of the same icon is
      // "bn_s1". A name that differs leaves the icon without that sprite.
      for (int c : {3, 7, 12}) parts.push_back(std::to_string(c) + "_" + name);
    }
    write_levels(LevelsDataManager::LEVELS_DATA_FILE_NAME, levels);
    for (const char* file :
         {LevelsDataManager::CHRISTMAS_FILE_NAME, LevelsDataManager::MOTOR_FILE_NAME,
          LevelsDataManager::USA_SPORTS_FILE_NAME, LevelsDataManager::CANDIES_FILE_NAME}) {
      std::vector<Level> challenge;
      for (int i = 1; i <= 3; ++i) {
        // Four characters of the file name, starting at position 10, become the icon's name; for
        // the motor file this gives the "moto1" to "moto3" expected further down.
        std::string name = std::string(file).substr(10, 4) + std::to_string(i);
        challenge.push_back({name, {1}, {1, 2}});
        bn.push_back("bn_" + name);
        parts.push_back("1_" + name);
      }
      write_levels(file, challenge);
    }
    write_package("bn_icons", bn);
    write_package("guessed_icons_parts", parts);
  }

  void Start() {
    start([&](engine::Object& root) {
      auto& save = root.add_component<PlayerSaveManager>();
      save.testIconNumbers = false;
      save.testTutorial = false;
      save.testInitLifes = 5;
      root.add_component<LevelsDataManager>();
      root.add_component<GameManager>();
    });
  }
  bool Loaded() {
    // The candies table is filled last of the challenges, so once it has entries and the second
    // package is open, the load is through. With a missing candies file this never becomes true,
    // and tests for that case wait on something else.
    return testing_support::tick_until(world, [] {
      return !LevelsDataManager::Instance()->LevelDatasCandiesGameInfo.empty() &&
             LevelsDataManager::Instance()->GuessedIconsPackage();
    });
  }
  LevelsDataManager& Levels() { return *LevelsDataManager::Instance(); }
  PlayerSaveManager& Save() { return *PlayerSaveManager::Instance(); }
  GameManager& Game() { return *GameManager::Instance(); }

  // Runs GetCurrentLvlDataInfo to its end; true when the callback ran.
  bool Deliver() {
    bool delivered = false;
    Host& host = HostObject();
    // The routine may end without calling back, as it does for an icon number past the last
    // record; delivered then stays false, and that is the result the tests look at.
    auto h = host.start_routine(Game().GetCurrentLvlDataInfo([&] { delivered = true; }));
    testing_support::tick_until(world, [&] { return h.done(); });
    return delivered;
  }
  // Routines need a component to run on, and this one has no behavior that could interfere.
  class Host : public engine::Component {};
  Host& HostObject() {
    // Created on first use and then reused, so several deliveries in a test share one host.
    if (!host_) host_ = &scene->create_object("host").add_component<Host>();
    return *host_;
  }
  Host* host_ = nullptr;
};

// The palette is keyed 1 to 35 without gaps. Removing swatch 20 must leave its key in place with a
// null sprite, and must not stop 21 from loading.
TEST_F(LevelsTest, LoadsEveryFileAndThePalette) {
  WriteContent();
  std::filesystem::remove(folders.app_data / "Resources" / (ColorSpriteName(20) + ".png"));
  engine::log::Capture capture;
  Start();
  ASSERT_TRUE(Loaded());
  EXPECT_EQ(Levels().LevelDatas().size(), 10u);
  EXPECT_EQ(Levels().MotorLevelDatas().size(), 3u);
  // The story has no prepared table: its icons are built one at a time from the records, unlike
  // those of the challenges.
  EXPECT_TRUE(Levels().LevelDatasGameInfo.empty());
  ASSERT_EQ(Levels().ColorSprites().size(), 35u);
  EXPECT_EQ(Levels().ColorSprites().begin()->first, 1);
  EXPECT_EQ(Levels().ColorSprites().rbegin()->first, 35);
  EXPECT_EQ(Levels().ColorSprites().at(20), nullptr) << "a missing swatch stays mapped to none";
  EXPECT_NE(Levels().ColorSprites().at(21), nullptr);
}

TEST_F(LevelsTest, OnLevelsLoadedComesBeforeTheChallenges) {
  WriteContent();
  Start();
  // Starting from 99 makes the later 0 proof that the handler ran and saw an empty table.
  size_t xmas_at_event = 99;
  int raised = 0;
  auto loaded = Levels().OnLevelsLoaded.connect([&] {
    ++raised;
    xmas_at_event = Levels().LevelDatasXmasGameInfo.size();
  });
  ASSERT_TRUE(Loaded());
  EXPECT_EQ(raised, 1);
  EXPECT_EQ(xmas_at_event, 0u);

  auto package = Levels().BNIconsPackage();
  // A mark left in the old entry shows whether the reload builds new ones: if the entry were kept,
  // its -1 would still be there afterwards.
  Levels().LevelDatasXmasGameInfo.at(1)->PressedColors[0] = -1;
  Levels().ResetLevelsData();  // files on disk are read at once; only packages take frames
  ASSERT_TRUE(Loaded());
  EXPECT_EQ(Levels().LevelDatasXmasGameInfo.size(), 3u);
  for (auto& [key, info] : Levels().LevelDatasXmasGameInfo)
    EXPECT_EQ(info->PressedColors, *info->AvailableColors) << "fresh entries after a reload";
  EXPECT_EQ(raised, 2);
  // Comparing with the handle taken before the reset shows that it is the same package, not an
  // equal one opened again.
  EXPECT_EQ(Levels().BNIconsPackage(), package) << "packages are not reopened";
}

// The main menu's progress reset reloads the catalogue, possibly while a load is still under
// way: the reload takes over, nothing is read twice, and only the reload announces itself.
TEST_F(LevelsTest, AReloadDuringALoadTakesItsPlace) {
  enum class When { WhileTheFirstPackageOpens, WhileTheSecondPackageOpens, InsideOnLevelsLoaded };
  for (When when : {When::WhileTheFirstPackageOpens, When::WhileTheSecondPackageOpens,
                    When::InsideOnLevelsLoaded}) {
    SCOPED_TRACE(static_cast<int>(when));
    WriteContent(2);
    Start();
    bool reloaded = false;
    int raisedAfter = 0;
    auto loaded = Levels().OnLevelsLoaded.connect([&] {
      if (reloaded) {
        ++raisedAfter;
      } else if (when == When::InsideOnLevelsLoaded) {
        // The flag is set before the reset so that an event raised from inside that call is
        // already counted as the reload's.
        reloaded = true;
        Levels().ResetLevelsData();
      }
    });
    if (when == When::WhileTheSecondPackageOpens) {
      // This stops in the narrow span where the first package is open and the second is not; the
      // next assertion makes sure it was not missed.
      ASSERT_TRUE(testing_support::tick_until(world, [&] { return !!Levels().BNIconsPackage(); }));
      ASSERT_EQ(Levels().GuessedIconsPackage(), nullptr);
    }
    if (when != When::InsideOnLevelsLoaded) {
      reloaded = true;
      Levels().ResetLevelsData();
    }
    ASSERT_TRUE(Loaded());
    // Waiting for the worker to go idle gives an abandoned load the chance to do its damage before
    // the counts are checked.
    testing_support::tick_until(world, [&] { return worker->busy() == 0; });
    frames(3);  // a load left running would have finished by now
    EXPECT_EQ(raisedAfter, 1);
    // If both loads had added their records, this would be 4, and the challenges below would hold
    // 6 each.
    EXPECT_EQ(Levels().LevelDatas().size(), 2u);
    EXPECT_EQ(Levels().ChristmasLevelDatas().size(), 3u);
    EXPECT_EQ(Levels().LevelDatasXmasGameInfo.size(), 3u);
    EXPECT_EQ(Levels().CandiesLevelDatas().size(), 3u);
    EXPECT_EQ(Levels().LevelDatasCandiesGameInfo.size(), 3u);
    EXPECT_NE(Levels().GuessedIconsPackage(), nullptr);
    // The next round starts its own managers, so these are removed and the world is ticked first.
    scene->find("Managers")->destroy();
    world.tick();
  }
}

// Three faults at once: a file that does not parse, a file that is absent and a package that is no
// archive. Each must be reported without holding up the others.
TEST_F(LevelsTest, BrokenFilesAndPackagesLeaveTheRestPlayable) {
  WriteContent();
  write_text(LevelsDataManager::MOTOR_FILE_NAME, "{ not json");
  std::filesystem::remove(folders.app_data / LevelsDataManager::CANDIES_FILE_NAME);
  write_text("AssetBundles/bn_icons", "this is no zip");
  engine::log::Capture capture;
  Start();
  // Loaded would wait in vain here, as the candies table stays empty; the step counter reaches its
  // end even when steps fail.
  ASSERT_TRUE(testing_support::tick_until(
      world, [&] { return Levels().LoadingProgress().done == LevelsDataManager::LOADING_STEPS; }));
  EXPECT_TRUE(capture.contains_error(LevelsDataManager::MOTOR_FILE_NAME));
  EXPECT_TRUE(capture.contains_error(LevelsDataManager::CANDIES_FILE_NAME));
  EXPECT_TRUE(Levels().LevelDatasMotorGameInfo.empty());
  EXPECT_EQ(Levels().LevelDatasXmasGameInfo.size(), 3u);
  EXPECT_EQ(Levels().BNIconsPackage(), nullptr);

  // Cleared so that the next check sees only what the delivery logs.
  capture.clear();
  EXPECT_TRUE(Deliver()) << "an icon is still delivered, without its picture";
  EXPECT_TRUE(capture.contains_error("BNIcon not found: s1"));
  // The color layers come from the other package, so a lost picture package does not take them
  // away.
  EXPECT_NE(Game().CurrentLvlDataInfo()->ResultColors.Get(7), nullptr);
  // An empty string under the key is accepted as well as no key; what must not be there is an
  // order for icons that do not exist.
  EXPECT_FALSE(store->has_key("MotorSortedIcons") && !store->get_string("MotorSortedIcons").empty())
      << "an empty challenge gets no order";
}

// With 10 records, numbers 1 to 10 deliver an icon. Number 11 is the state after the last win:
// nothing is delivered and the finish event is raised once. From 12 on the number is an error,
// with no event and the current icon untouched.
TEST_F(LevelsTest, StoryIconsAreDeliveredUpToTheLastRecord) {
  WriteContent(10);
  Start();
  ASSERT_TRUE(Loaded());
  std::vector<GameType> finished;
  auto connection = Game().OnGamefinished.connect([&](GameType t) { finished.push_back(t); });

  Save().SetIconNumber(3);
  ASSERT_TRUE(Deliver());
  auto icon = Game().CurrentLvlDataInfo();
  EXPECT_EQ(icon->IconName, "s3");
  EXPECT_NE(icon->Bn_Icon, nullptr);
  // Only the three result colors have a layer; the offered 20 is not among them.
  EXPECT_EQ(icon->ResultColors.Keys(), (std::vector<int>{3, 7, 12}));
  for (int c : {3, 7, 12}) EXPECT_NE(icon->ResultColors.Get(c), nullptr) << c;
  EXPECT_EQ(Game().CurrentLvlDataLenght(), 10);

  Save().SetIconNumber(10);
  ASSERT_TRUE(Deliver()) << "the last record is played too";
  EXPECT_EQ(Game().CurrentLvlDataInfo()->IconName, "s10");
  EXPECT_TRUE(finished.empty());

  engine::log::Capture capture;
  Save().SetIconNumber(11);
  EXPECT_FALSE(Deliver());
  EXPECT_EQ(finished, (std::vector<GameType>{GameType::DEFAULT}));
  EXPECT_TRUE(capture.contains("Game finished."));

  Save().SetIconNumber(12);
  EXPECT_FALSE(Deliver());
  EXPECT_TRUE(capture.contains_error("Icon number not correct for this game."));
  EXPECT_EQ(finished.size(), 1u);
  EXPECT_EQ(Game().CurrentLvlDataInfo()->IconName, "s10") << "nothing else changes";
}

// A story icon is built anew on every request, so its pressed colors belong to that build alone,
// while the list of offered colors is shared through a pointer and must not be changed. A
// challenge delivers the entry of its table itself, so presses stay in the table until they are
// reset.
TEST_F(LevelsTest, StoryBuildsAreIndependentAndChallengesShareTheirEntries) {
  WriteContent();
  Start();
  ASSERT_TRUE(Loaded());
  auto a = Levels().BuildAndGetLevelDataInfoByIndex(0),
       b = Levels().BuildAndGetLevelDataInfoByIndex(0);
  // -1 marks a color as pressed. In the second build the same place still holds 3.
  a->PressedColors[0] = -1;
  EXPECT_EQ(b->PressedColors[0], 3);
  EXPECT_EQ(a->AvailableColors, b->AvailableColors) << "the record's own array, shared";
  EXPECT_EQ((*a->AvailableColors)[0], 3);

  Game().SetCurrentGameType(GameType::XMAS);
  ASSERT_TRUE(Deliver());
  EXPECT_EQ(Game().CurrentLvlDataInfo(), Levels().LevelDatasXmasGameInfo.at(1));
  Game().CurrentLvlDataInfo()->PressedColors[1] = -1;
  // The reset copies the offered colors back over the pressed ones for the game type in play, here
  // the Christmas table.
  Levels().ResetCurrentLvlDataPressedColors();
  EXPECT_EQ(Game().CurrentLvlDataInfo()->PressedColors,
            *Game().CurrentLvlDataInfo()->AvailableColors);

  Game().SetCurrentGameType(GameType::DEFAULT);
  Levels().ResetCurrentLvlDataPressedColors();  // the story table is empty: nothing to do
  EXPECT_TRUE(Levels().CurrentLevelDatasInfo().empty());
}

// A saved order lists file positions: "2_3_1_" puts the file's second icon at place 1, its third
// at place 2 and its first at place 3. A challenge without a saved order has one drawn and stored
// during loading.
TEST_F(LevelsTest, ChallengeOrderIsDrawnSavedAndReapplied) {
  WriteContent();
  store->set_string("MotorSortedIcons", "2_3_1_");
  Start();
  ASSERT_TRUE(Loaded());
  const auto& motor = Levels().LevelDatasMotorGameInfo;
  ASSERT_EQ(motor.size(), 3u);
  EXPECT_EQ(motor.at(1)->IconName, "moto2");
  EXPECT_EQ(motor.at(2)->IconName, "moto3");
  EXPECT_EQ(motor.at(3)->IconName, "moto1");

  std::string drawn = store->get_string("XmasSortedIcons");
  // Three one-digit keys, each followed by a separator, make 6 characters.
  ASSERT_EQ(drawn.size(), 6u);
  for (const char* key : {"1_", "2_", "3_"}) EXPECT_NE(drawn.find(key), std::string::npos) << drawn;
  EXPECT_TRUE(Save().PlayerData().XmasSortedIcons.empty()) << "the record keeps its string";

  // Losing: the string is cleared and a new order drawn over the file order, which is what the
  // next start applies the saved string to.
  Game().SetCurrentGameType(GameType::MOTOR);
  // This clears the order of the current game type, so the type has to be set to the motor
  // challenge before it.
  Save().SetCurrentSortedIcons("");
  Levels().RenewChallengeIconsSort(GameType::MOTOR);
  const auto& renewed = Levels().LevelDatasMotorGameInfo;
  ASSERT_EQ(renewed.size(), 3u);
  std::string order = store->get_string("MotorSortedIcons");
  ASSERT_EQ(order.size(), 6u);
  std::set<std::string> names;
  for (int i = 0; i < 3; ++i) {
    // Key i stands at character 2 * i, as every key here has one digit: in "2_3_1_" place 1 reads
    // character 2, a 3. More than nine icons would need real splitting.
    int key = order[size_t(i) * 2] - '0';
    // The new order must apply to the file and not to the shuffled table. Otherwise the next
    // start, which applies the string to the file order, would give other icons at the same
    // numbers.
    EXPECT_EQ(renewed.at(i + 1)->IconName, Levels().MotorLevelDatas()[size_t(key) - 1].Frame)
        << "the new keys are positions in the file";
    names.insert(renewed.at(i + 1)->IconName);
  }
  EXPECT_EQ(names.size(), 3u) << "every icon once";
  auto before = Levels().LevelDatasXmasGameInfo;
  // The story has no order to draw, so asking for one must leave the challenge tables alone.
  Levels().RenewChallengeIconsSort(GameType::DEFAULT);
  EXPECT_EQ(Levels().LevelDatasXmasGameInfo, before);
}

// An order is kept only if it names each of the three icons exactly once; a missing final
// separator is tolerated, and the string is then left as it was. In all the other cases a new
// order is drawn and stored over the old one.
TEST_F(LevelsTest, SavedOrdersThatNoLongerFitAreRedrawn) {
  struct Case {
    const char* saved;
    bool kept;
  };
  const std::vector<Case> cases = {
      {"3_1_2_", true},  {"1_1_2_3_", false},  // a repeated key would play an icon twice
      {"1_2_", false},                         // the file gained a level
      {"1_2_9_", false},                       // a key the table lacks
      {"x_y_", false},   {"1_2_3", true},      // no final separator
  };
  engine::log::Capture capture;
  for (const Case& c : cases) {
    SCOPED_TRACE(c.saved);
    Tintwise::Core::LevelTable table;
    WriteContent();
    store->set_string("CandiesSortedIcons", c.saved);
    Start();
    ASSERT_TRUE(Loaded());
    std::string now = store->get_string("CandiesSortedIcons");
    EXPECT_EQ(now == c.saved, c.kept) << now;
    if (std::string(c.saved) == "1_1_2_3_") {
      // The error names the store key and the repeated icon, so the log tells which saved order
      // was dropped and why.
      EXPECT_TRUE(capture.contains_error("CandiesSortedIcons names icon 1 twice"));
    }
    // A set of names drops repeats, so 3 means that no icon was lost or doubled, whether the order
    // was kept or redrawn.
    std::set<std::string> names;
    for (auto& [k, info] : Levels().LevelDatasCandiesGameInfo) names.insert(info->IconName);
    EXPECT_EQ(names.size(), 3u) << "every level stays playable";
    // Tear down for the next case.
    scene->find("Managers")->destroy();
    world.tick();
  }
}

}  // namespace

namespace {

// The data folder may be a web address. The server knows just the story and the Christmas file, so
// the others fail, and those failures must not undo what was fetched.
TEST_F(LevelsTest, LevelFilesBehindAnAddressAreFetched) {
  testing_support::LoopbackHttpServer server;
  server.route("/data/game_data_pretty.json",
               {200, R"({"l":[{"Frame":"web1","ResultColors":[1],"AvailableColors":[1,2]},)"
                     R"({"Frame":"web2","ResultColors":[2],"AvailableColors":[1,2]}]})"});
  server.route("/data/game_data_pretty_xmas.json",
               {200, R"({"l":[{"Frame":"x1","ResultColors":[1],"AvailableColors":[1]}]})"});
  engine::log::Capture capture;
  // The address has to be in place before Start, as the managers take their data folder from here.
  folders.app_data = server.url("/data");
  Start();
  // The candies file is the last to be asked for, so its error marks the end of the load; Loaded
  // would never become true without that file.
  ASSERT_TRUE(testing_support::tick_until(
      world, [&] { return capture.contains_error(LevelsDataManager::CANDIES_FILE_NAME); }));
  ASSERT_EQ(Levels().LevelDatas().size(), 2u);
  EXPECT_EQ(Levels().LevelDatasXmasGameInfo.size(), 1u);
  EXPECT_EQ(Levels().LevelDatas()[1].Frame, "web2");
  EXPECT_TRUE(capture.contains_error(LevelsDataManager::MOTOR_FILE_NAME))
      << "a file the server does not have is an error naming it";
}

}  // namespace
