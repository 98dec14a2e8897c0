// RemoteConfigManager over the local remote configuration, served by a loopback HTTP server:
// the tuning fields it writes, what a bad source or bad value leaves behind, and the
// cross-promotion catalogue with its image downloads.
#include <gtest/gtest.h>

#include <atomic>
#include <fstream>
#include <map>
#include <random>

#include <nlohmann/json.hpp>

#include "engine/core/json.h"
#include "engine/io/url_opener.h"
#include "engine/media/image.h"
#include "services_fixture.h"
#include "support/image_bytes.h"
#include "support/loopback_http_server.h"

namespace {

using namespace Tintwise::Core;
using testing_support::LoopbackHttpServer;
using testing_support::tick_until;

// Starts the game against a configuration source chosen by the test, then checks what
// RemoteConfigManager left in the save manager's fields, the catalogue list and the log. Routes
// and settings must be in place before start_with or start_game, because start-up begins the
// fetch. wait_fetch then covers the tuning fields and wait_catalogue the later stage, which ends
// with myAction. A test that starts the game repeatedly calls restart before each run, so that
// counters and log lines belong to one case only.
class RemoteConfigManagerTest : public testing_support::ServicesTest {
 protected:
  // Serves `json` as the remote configuration and starts the game with remote use allowed
  // (unless `tune` says otherwise).
  void start_with(const std::string& json,
                  const std::function<void(PlayerSaveManager&)>& tune = {}) {
    server.route("/rc.json", {200, json, "application/json"});
    settings.remote_config = server.url("/rc.json");
    // The flag is set before tune runs, so a test can still switch remote use off again.
    start_game([&](PlayerSaveManager& p) {
      p.useRemoteConfig = true;
      if (tune) tune(p);
    });
    // Calls are counted rather than just noted, so that tests can prove there was exactly one. The
    // thread is recorded inside the call, the only place where it can be seen.
    action = remote->myAction.connect([this] {
      ++actions;
      actionOnMain = engine::on_main_thread();
    });
  }

  // Ends this run of the game and clears what the test heard from it.
  void restart() {
    // The run ends first, so that whatever it logs on its way out is cleared as well. Looping
    // tests call this before their first start too, when there is no run to end.
    end_run();
    actions = 0;
    actionOnMain = false;
    capture.clear();
  }

  bool requested(const std::string& path) const {
    for (const std::string& p : server.requested())
      if (p == path) return true;
    return false;
  }

  // Ticks until the configuration was fetched and its continuation had frames to run.
  void wait_fetch() {
    // Neither condition is enough alone: the worker is also idle before the fetch begins, and the
    // request is seen before its answer has been handled. A failed ASSERT in a helper like this
    // leaves only the helper, and the test body goes on.
    ASSERT_TRUE(tick_until(world, [&] { return requested("/rc.json") && worker->busy() == 0; }));
    frames(3);
  }

  // Ticks until the catalogue routine has called myAction (or the bound runs out).
  void wait_catalogue() {
    // Relies on the count being 0 at the start of the run, so a second run in the same test needs
    // restart first.
    ASSERT_TRUE(tick_until(world, [&] { return actions > 0; }));
    frames(3);
  }

  // PNG bytes of a w x h image; noisy pixels make the file big.
  std::string png(int w, int h, bool noisy = false) {
    engine::Image image(w, h, {30, 140, 220, 255});
    // Random pixels hardly compress, which is what makes the file big. The fixed seed gives the
    // same bytes in every run.
    if (noisy) {
      std::mt19937 random(7);
      for (auto& p : image.pixels)
        p = {uint8_t(random()), uint8_t(random()), uint8_t(random()), 255};
    }
    // The encoder writes to a path, so the bytes take a detour through a file. Each call
    // overwrites it, which is harmless because the caller gets its own copy of the bytes.
    auto path = user / "served.png";
    EXPECT_TRUE(engine::save_png(image, path));
    std::ifstream in(path, std::ios::binary);
    return {std::istreambuf_iterator<char>(in), std::istreambuf_iterator<char>()};
  }

  // Keeps the order in which the requests arrived, so a comparison with a list also checks the
  // sequence of the downloads.
  std::vector<std::string> image_requests() const {
    std::vector<std::string> out;
    for (const std::string& p : server.requested())
      if (p.rfind("/img/", 0) == 0) out.push_back(p);
    return out;
  }

  LoopbackHttpServer server;
  engine::log::Capture capture;
  int actions = 0;
  engine::Connection action;
  bool actionOnMain = false;
};

// ---- Tuning fields -----------------------------------------------------------------------------

TEST_F(RemoteConfigManagerTest, DefaultsAreTheFieldsAtStartInKeyOrder) {
  // These five values are set by the test so that the list below has to come from the fields as
  // they are at start: xmasStartingIcon must be reported as 7, for instance.
  start_with("{}", [](PlayerSaveManager& p) {
    p.testIconNumbers = false;
    p.xmasStartingIcon = 7;
    p.testLifes = true;
    p.rouletteInitialWaitingTime = 33;
    p.iconAmountToShowAd = 4;
  });
  using engine::services::ConfigDefault;
  const std::vector<std::pair<std::string, ConfigDefault>> expected = {
      {"testIconNumbers", false},    {"mainGameStartingIcon", 1},
      {"xmasStartingIcon", 7},       {"motorStartingIcon", 1},
      {"usaSportsStartingIcon", 1},  {"candiesStartingIcon", 1},
      {"testLifes", true},           {"testInitLifes", 0},
      {"testPowerUps", false},       {"testHammerAmount", 2},
      {"testPaintbrushAmount", 2},   {"testChallenges", false},
      {"testTutorial", false},       {"testIcons", true},
      {"startingChallengeLifes", 5}, {"rouletteInitialWaitingTime", 33},
      {"useWaitPerLevel", false},    {"iconAmountToShowAd", 4},
  };
  // Comparing whole vectors checks keys, values and order at once.
  EXPECT_EQ(remote->ConfigValues(), expected);
  // An empty remote document: every field keeps its value.
  wait_fetch();
  EXPECT_EQ(save->xmasStartingIcon, 7);
  EXPECT_TRUE(save->testLifes);
  EXPECT_EQ(save->rouletteInitialWaitingTime, 33);
  EXPECT_EQ(save->iconAmountToShowAd, 4);
  EXPECT_TRUE(capture.errors().empty()) << capture.errors().front();
}

TEST_F(RemoteConfigManagerTest, DeveloperModeIsHandedToTheServiceOnlyWhenSet) {
  for (bool developer : {false, true}) {
    SCOPED_TRACE(developer);
    restart();
    // The hook stays in the fixture after this loop step, hence the capture by value. It has to be
    // set before start_with, which starts the game.
    tuneRemote = [developer](RemoteConfigManager& r) { r.isDeveloperMode = developer; };
    start_with("{}");
    EXPECT_EQ(services->remote_config().developer_mode(), developer);
  }
}

TEST_F(RemoteConfigManagerTest, EveryRemoteKeyLandsInItsField) {
  // The developer switches are on or off in the local settings; the server's contrary values
  // are refused, each with a line.
  start_with(R"({
    "testIconNumbers": false, "mainGameStartingIcon": 11, "xmasStartingIcon": 12,
    "motorStartingIcon": 13, "usaSportsStartingIcon": "14", "candiesStartingIcon": 15,
    "testLifes": false, "testInitLifes": 3, "testPowerUps": "false", "testHammerAmount": 9,
    "testPaintbrushAmount": 8, "testChallenges": true, "testTutorial": true, "testIcons": false,
    "startingChallengeLifes": 6, "rouletteInitialWaitingTime": 45, "useWaitPerLevel": true,
    "iconAmountToShowAd": 5,
    "useRemoteConfig": false, "rouletteWaitingTimeLevels": [99, 98]
  })",
             [](PlayerSaveManager& p) {
               // Every local value here contradicts the document above, so a field that took the
               // server's value cannot be mistaken for one that kept its own.
               p.rouletteWaitingTimeLevels = {10, 20};
               p.testIconNumbers = p.testLifes = p.testPowerUps = p.testIcons = true;
               p.testChallenges = p.testTutorial = false;
             });
  const int livesBefore = save->PlayerData().DefaultGameLifes;
  // If the record already held 3 lives, the check at the end would pass without the remote value
  // ever arriving.
  ASSERT_NE(livesBefore, 3);
  wait_fetch();
  struct Flag {
    const char* key;
    bool PlayerSaveManager::*field;
    bool value;
  };
  const Flag flags[] = {
      {"testIconNumbers", &PlayerSaveManager::testIconNumbers, true},
      {"testLifes", &PlayerSaveManager::testLifes, true},
      {"testPowerUps", &PlayerSaveManager::testPowerUps, true},
      {"testChallenges", &PlayerSaveManager::testChallenges, false},
      {"testTutorial", &PlayerSaveManager::testTutorial, false},
      {"testIcons", &PlayerSaveManager::testIcons, true},
      {"useWaitPerLevel", &PlayerSaveManager::useWaitPerLevel, true},
  };
  for (const Flag& f : flags) {
    EXPECT_EQ(save->*f.field, f.value) << f.key;
    // In this table the prefix separates the six developer switches, which keep their local value
    // and log a line, from useWaitPerLevel, which the server may change. Numbers such as
    // testInitLifes share the prefix but are accepted, so they are in the table below.
    const bool developer = std::string(f.key).starts_with("test");
    EXPECT_EQ(capture.contains_error(std::string("developer switch ") + f.key), developer) << f.key;
  }
  struct Number {
    const char* key;
    int PlayerSaveManager::*field;
    int value;
  };
  // The server sends usaSportsStartingIcon as the text "14", so this table also covers a number
  // written as a string.
  const Number numbers[] = {
      {"mainGameStartingIcon", &PlayerSaveManager::mainGameStartingIcon, 11},
      {"xmasStartingIcon", &PlayerSaveManager::xmasStartingIcon, 12},
      {"motorStartingIcon", &PlayerSaveManager::motorStartingIcon, 13},
      {"usaSportsStartingIcon", &PlayerSaveManager::usaSportsStartingIcon, 14},
      {"candiesStartingIcon", &PlayerSaveManager::candiesStartingIcon, 15},
      {"testInitLifes", &PlayerSaveManager::testInitLifes, 3},
      {"testHammerAmount", &PlayerSaveManager::testHammerAmount, 9},
      {"testPaintbrushAmount", &PlayerSaveManager::testPaintbrushAmount, 8},
      {"startingChallengeLifes", &PlayerSaveManager::startingChallengeLifes, 6},
      {"rouletteInitialWaitingTime", &PlayerSaveManager::rouletteInitialWaitingTime, 45},
      {"iconAmountToShowAd", &PlayerSaveManager::iconAmountToShowAd, 5},
  };
  for (const Number& n : numbers) EXPECT_EQ(save->*n.field, n.value) << n.key;
  EXPECT_TRUE(save->useRemoteConfig) << "not a remote key";
  EXPECT_EQ(save->rouletteWaitingTimeLevels, (std::vector<int>{10, 20})) << "not a remote key";
  // SetDataValues ran afterwards: the record shows the remote test values.
  EXPECT_EQ(save->PlayerData().DefaultGameLifes, 3);
  // The record uses other names than the configuration: mainGameStartingIcon 11 becomes
  // IconNumber, and testHammerAmount 9 becomes EraserAmount.
  EXPECT_EQ(save->PlayerData().IconNumber, 11);
  EXPECT_EQ(save->PlayerData().EraserAmount, 9);
  EXPECT_EQ(save->PlayerData().PaintbrushAmount, 8);
}

TEST_F(RemoteConfigManagerTest, ValuesAreAppliedOnTheMainThreadInALaterFrame) {
  // testLifes is switched on locally because the server is not allowed to change a developer
  // switch.
  start_with(R"({"useWaitPerLevel": true, "testInitLifes": 3})",
             [](PlayerSaveManager& p) { p.testLifes = true; });
  // Nothing is applied inside the start-up call itself.
  EXPECT_FALSE(save->useWaitPerLevel);
  // At this point the worker has finished, but the values may still be waiting in the main
  // thread's queue. The second wait gives them the frames they need.
  ASSERT_TRUE(tick_until(world, [&] { return requested("/rc.json") && worker->busy() == 0; }));
  // The fetch's result reaches the main thread through its queue: the record changes during a
  // frame (the thread sanitizer run sees any write from elsewhere).
  ASSERT_TRUE(tick_until(
      world, [&] { return save->PlayerData().DefaultGameLifes == 3; }, 10));
  EXPECT_TRUE(save->useWaitPerLevel);
}

// A broken or hostile server must not start a player with 0 (or -2147483648) lives: a bad
// value keeps the field's default, with a short error line.
TEST_F(RemoteConfigManagerTest, ABadValueKeepsTheDefault) {
  struct Case {
    const char* key;
    const char* remote;  // JSON value of the key
    int expected;        // the field afterwards (flags: 0 or 1)
    bool error;
  };
  // The cases sit on both sides of each limit: 604800 is taken and 604801 refused, 100 starting
  // lives are taken and 101 refused. A fraction is refused rather than cut, so 12.5 leaves 2 and
  // not 12. Text may have a plus sign or surrounding spaces.
  const Case cases[] = {
      {"testHammerAmount", R"("abc")", 2, true},
      {"testHammerAmount", R"("12.5")", 2, true},
      {"testHammerAmount", "12.5", 2, true},
      {"testHammerAmount", R"("")", 2, true},
      {"testHammerAmount", "3000000000", 2, true},
      {"testHammerAmount", "true", 2, true},
      {"testHammerAmount", "[1]", 2, true},
      {"testHammerAmount", R"({"a": 1})", 2, true},
      {"testHammerAmount", R"("-4")", 2, true},
      {"testHammerAmount", "1001", 2, true},
      {"testHammerAmount", "7", 7, false},
      {"testHammerAmount", R"("+6")", 6, false},
      {"testHammerAmount", R"(" 8 ")", 8, false},
      {"testHammerAmount", "0", 0, false},
      {"testInitLifes", "-2147483648", 5, true},
      {"testInitLifes", "101", 5, true},
      {"testInitLifes", "100", 100, false},
      {"startingChallengeLifes", "0", 5, true},
      {"mainGameStartingIcon", "0", 1, true},
      {"rouletteInitialWaitingTime", "-1", 300, true},
      {"rouletteInitialWaitingTime", "604801", 300, true},
      {"rouletteInitialWaitingTime", "604800", 604800, false},
      {"useWaitPerLevel", "5", 1, true},
      {"useWaitPerLevel", R"("maybe")", 1, true},
      {"useWaitPerLevel", "[false]", 1, true},
      {"useWaitPerLevel", "false", 0, false},
      {"useWaitPerLevel", R"("off")", 0, false},
  };
  using P = PlayerSaveManager;
  // Lookups use at(), which throws for an unknown key, so a new numeric case above needs its field
  // added here. The one flag is read separately because its member is a bool.
  const std::map<std::string, int P::*> numbers = {
      {"testHammerAmount", &P::testHammerAmount},
      {"testInitLifes", &P::testInitLifes},
      {"startingChallengeLifes", &P::startingChallengeLifes},
      {"mainGameStartingIcon", &P::mainGameStartingIcon},
      {"rouletteInitialWaitingTime", &P::rouletteInitialWaitingTime},
  };
  for (const Case& c : cases) {
    SCOPED_TRACE(std::string(c.key) + ": " + c.remote);
    restart();
    // These local values are the defaults that a refused remote value must leave in place. The
    // flag starts as true, so a refusal reads as 1 and cannot be confused with a value that was
    // turned into false.
    start_with(std::string("{\"") + c.key + "\": " + c.remote + "}", [](PlayerSaveManager& p) {
      p.testInitLifes = 5;
      p.rouletteInitialWaitingTime = 300;
      p.useWaitPerLevel = true;
    });
    wait_fetch();
    const int value = std::string(c.key) == "useWaitPerLevel" ? int(save->useWaitPerLevel)
                                                              : save->*numbers.at(c.key);
    EXPECT_EQ(value, c.expected);
    EXPECT_EQ(save->testPaintbrushAmount, 2) << "a key without a remote value keeps its default";
    // Checked in both directions: a refused value must be named in an error line, and an accepted
    // one must not be.
    EXPECT_EQ(capture.contains_error(c.key), c.error);
  }
}

TEST_F(RemoteConfigManagerTest, WithoutRemoteUseNothingIsAppliedAndNoCatalogue) {
  server.route("/img/a.png", {200, png(4, 4), "image/png"});
  // The values and the catalogue are well formed and the image is really served, so
  // useRemoteConfig is the only thing that can keep them out.
  start_with(R"({"testLifes": true, "testInitLifes": 3, "xmasStartingIcon": 9,
                 "CrossPromotionJson": {"g": [{"name": "A", "imageURL": ")" +
                 server.url("/img/a.png") + R"(", "appURL": "https://a.example"}]}})",
             [](PlayerSaveManager& p) { p.useRemoteConfig = false; });
  const int lives = save->PlayerData().DefaultGameLifes;
  // The configuration is still requested with remote use off. Only applying it is skipped, which
  // is why this wait can succeed.
  wait_fetch();
  // The expectations below are about things that must not happen, so the game gets extra frames in
  // which they could.
  frames(30);
  EXPECT_FALSE(save->testLifes);
  EXPECT_EQ(save->xmasStartingIcon, 1);
  EXPECT_EQ(save->PlayerData().DefaultGameLifes, lives) << "SetDataValues is not called";
  EXPECT_TRUE(remote->allCrossPromotiondata.empty());
  EXPECT_FALSE(remote->crossPromotionLoaded);
  EXPECT_EQ(actions, 0);
  EXPECT_TRUE(image_requests().empty());
}

// ---- Bad sources
// ---------------------------------------------------------------------------------

TEST_F(RemoteConfigManagerTest, ABadSourceLogsAnErrorAndKeepsTheDefaults) {
  // Starting and stopping a server yields an address with a port that was valid a moment ago,
  // which is a dependable way to get a refused connection.
  LoopbackHttpServer closed;
  const std::string unreachable = closed.url("/rc.json");
  closed.stop();  // nothing listens on that port any more
  struct Case {
    const char* name;
    // A function rather than a string, so that a case can add its route at the moment its address
    // is needed.
    std::function<std::string()> source;
    std::string error;  // a fragment of the error line
  };
  const Case cases[] = {
      {"malformed JSON",
       [&] {
         server.route("/bad", {200, R"({"testLifes": tr)"});
         return server.url("/bad");
       },
       "not valid JSON"},
      {"not an object",
       [&] {
         server.route("/list", {200, "[1, 2]"});
         return server.url("/list");
       },
       "JSON object"},
      {"HTTP error",
       [&] {
         server.route("/down", {503, "busy"});
         return server.url("/down");
       },
       "503"},
      {"unreachable", [&] { return unreachable; }, "127.0.0.1"},
      {"missing file", [&] { return (user / "absent.json").string(); }, "no such file"},
      {"unsupported scheme", [] { return std::string("ftp://example.com/rc.json"); },
       "the scheme 'ftp' is not supported"},
  };
  for (const Case& c : cases) {
    SCOPED_TRACE(c.name);
    restart();
    settings.remote_config = c.source();
    // 4 differs from the built-in 2, so the check below shows that the local value was kept and
    // not reset.
    start_game([](PlayerSaveManager& p) {
      p.useRemoteConfig = true;
      p.testHammerAmount = 4;
    });
    action = remote->myAction.connect([this] { ++actions; });
    const int lives = save->PlayerData().DefaultGameLifes;
    // Waits for the error line and not for a request, because the missing file and the unsupported
    // scheme never reach the server.
    ASSERT_TRUE(tick_until(world, [&] { return capture.contains_error(c.error); }))
        << (capture.errors().empty() ? "no error line" : capture.errors().front());
    frames(5);
    EXPECT_TRUE(capture.contains_error("Remote configuration fetch failed"));
    EXPECT_EQ(save->testHammerAmount, 4);
    EXPECT_TRUE(save->testTutorial == false && save->testIcons);
    EXPECT_EQ(save->PlayerData().DefaultGameLifes, lives);
    EXPECT_FALSE(remote->crossPromotionLoaded);
    EXPECT_EQ(actions, 0);
  }
}

// ---- Catalogue
// -------------------------------------------------------------------------------------

// The catalogue text either as a JSON string or written inline as an object.
std::string catalogue_member(const std::string& catalogue, bool inline_object) {
  // Wrapping the text in a JSON value and dumping it adds the quotes and escapes the inner ones,
  // so {"g": []} is sent as "{\"g\": []}".
  return "\"CrossPromotionJson\": " +
         (inline_object ? catalogue : nlohmann::json(catalogue).dump());
}

// Runs each of its tests twice: with false the catalogue is sent as text inside a JSON string,
// with true as a nested object.
class CatalogueTest : public RemoteConfigManagerTest, public ::testing::WithParamInterface<bool> {};

TEST_P(CatalogueTest, BuiltInDocumentOrderWithFailedImagesKeptWithoutSprite) {
  // Both limits are kept small so that little images can exceed them. They must be set before
  // start_with.
  settings.catalogue_image_max_bytes = 4096;
  settings.catalogue_image_max_side = 32;
  server.route("/img/good.png", {200, png(8, 6), "image/png"});
  server.route("/img/wide.png", {200, png(40, 4), "image/png"});
  // This image breaks both limits: 48 is more than 32, and 48 x 48 random pixels hold 6912 bytes
  // of colour. The error expected below names the bytes, so the size of the file is judged before
  // its dimensions.
  server.route("/img/heavy.png", {200, png(48, 48, /*noisy=*/true), "image/png"});
  server.route("/img/page.png", {200, "<html>not an image</html>", "text/html"});
  server.route("/img/last.png", {200, png(5, 5), "image/png"});
  // "/img/gone.png" is not routed: 404. A file of this machine is no web address.
  ASSERT_TRUE(engine::save_png(engine::Image(4, 4, {1, 2, 3, 255}), user / "local.png"));
  const std::string localImage = "file://" + (user / "local.png").string();
  // Builds one catalogue entry. A file: address is used as it is, any other name becomes an
  // address on the test server, and an empty name leaves imageURL out.
  auto entry = [&](const std::string& name, const std::string& image) {
    std::string e =
        "{\"name\": \"" + name + "\", \"appURL\": \"https://store.example/" + name + "\"";
    std::string address = image.rfind("file:", 0) == 0 ? image : server.url("/img/" + image);
    if (!image.empty()) e += ", \"imageURL\": \"" + address + "\"";
    return e + "}";
  };
  // Group names in reverse alphabetical order: the document's order is what counts.
  const std::string catalogue =
      "{\"zeta\": [" + entry("Z0", "good.png") + "," + entry("Z1", "gone.png") + "," +
      entry("Z2", "") + "], \"alpha\": [" + entry("A0", "page.png") + "," +
      entry("A1", "wide.png") + "," + entry("A2", "heavy.png") + "], \"mid\": [" +
      entry("M0", "last.png") + "," + entry("F0", localImage) + "]}";
  start_with("{" + catalogue_member(catalogue, GetParam()) + "}");
  wait_catalogue();

  std::vector<std::string> names;
  // Entries whose image failed are still expected in the list, so positions match the document and
  // the indices below stay fixed.
  for (const auto& e : remote->allCrossPromotiondata) names.push_back(e.data.name);
  EXPECT_EQ(names, (std::vector<std::string>{"Z0", "Z1", "Z2", "A0", "A1", "A2", "M0", "F0"}));
  // A shorter list must end the test here, since the lines below index up to 7.
  ASSERT_EQ(remote->allCrossPromotiondata.size(), 8u);
  const auto& all = remote->allCrossPromotiondata;
  EXPECT_EQ(all[0].data.appURL, "https://store.example/Z0");
  EXPECT_EQ(all[0].data.imageURL, server.url("/img/good.png"));
  ASSERT_TRUE(all[0].sprite);
  EXPECT_EQ(all[0].sprite->width, 8);
  EXPECT_EQ(all[0].sprite->height, 6);
  EXPECT_FALSE(all[1].sprite) << "404";
  EXPECT_FALSE(all[2].sprite) << "no imageURL";
  EXPECT_TRUE(all[2].data.imageURL.empty());
  EXPECT_FALSE(all[3].sprite) << "not an image";
  EXPECT_FALSE(all[4].sprite) << "wider than the limit";
  EXPECT_FALSE(all[5].sprite) << "more bytes than the limit";
  ASSERT_TRUE(all[6].sprite) << "downloads go on after failures";
  EXPECT_EQ(all[6].sprite->width, 5);
  EXPECT_FALSE(all[7].sprite) << "not an http(s) address";
  EXPECT_TRUE(capture.contains_error("local.png is not an http(s) address"));

  // One download per entry with an image, one after the other, in catalogue order.
  EXPECT_EQ(image_requests(),
            (std::vector<std::string>{"/img/good.png", "/img/gone.png", "/img/page.png",
                                      "/img/wide.png", "/img/heavy.png", "/img/last.png"}));
  EXPECT_TRUE(capture.contains_error("gone.png"));
  EXPECT_TRUE(capture.contains_error("page.png"));
  EXPECT_TRUE(capture.contains_error("wide.png"));
  EXPECT_TRUE(capture.contains_error("larger than 4096 bytes"));

  // The log numbers the entries within their group.
  std::vector<std::string> logged;
  // Both conditions are needed: the prefix finds the catalogue lines, and "].name: " keeps just
  // the one with the name for each entry.
  for (const std::string& line : capture.infos())
    if (line.rfind("allCrossPromotionData[", 0) == 0 && line.find("].name: ") != std::string::npos)
      logged.push_back(line);
  EXPECT_EQ(logged, (std::vector<std::string>{
                        "allCrossPromotionData[0].name: Z0", "allCrossPromotionData[1].name: Z1",
                        "allCrossPromotionData[2].name: Z2", "allCrossPromotionData[0].name: A0",
                        "allCrossPromotionData[1].name: A1", "allCrossPromotionData[2].name: A2",
                        "allCrossPromotionData[0].name: M0", "allCrossPromotionData[1].name: F0"}));

  EXPECT_TRUE(remote->crossPromotionLoaded);
  EXPECT_EQ(actions, 1);
  EXPECT_TRUE(actionOnMain);
  // A second call could only come in a later frame, so the count is checked again after 60 more.
  frames(60);
  EXPECT_EQ(actions, 1) << "myAction is called once";
}

INSTANTIATE_TEST_SUITE_P(AsTextAndInline, CatalogueTest, ::testing::Bool(),
                         [](const auto& info) { return info.param ? "Inline" : "AsText"; });

// A big reply (thousands of keys nested within the depth cap, a catalogue of thousands of
// entries as text) is parsed on the worker, from an address as from a file: the main thread only
// takes the parsed values, so no frame stalls on it.
TEST_F(RemoteConfigManagerTest, ABigReplyIsParsedOffTheMainThread) {
  // Each filler value is 81 characters long, so 5000 of them add more than 400,000 characters to
  // the reply. Parsing that much during a frame would be noticeable.
  const std::string nested = std::string(40, '[') + "1" + std::string(40, ']');
  std::string catalogue = "{\"g\": [";
  // The entries have no imageURL, so the catalogue is complete without a single download and the
  // test measures parsing alone.
  for (int i = 0; i < 3000; ++i)
    catalogue += std::string(i ? "," : "") + "{\"name\": \"N" + std::to_string(i) +
                 "\", \"appURL\": \"https://a.example\"}";
  catalogue += "]}";
  std::string reply = "{\"testInitLifes\": 3, " + catalogue_member(catalogue, false);
  for (int i = 0; i < 5000; ++i) reply += ", \"filler" + std::to_string(i) + "\": " + nested;
  reply += "}";
  std::ofstream(user / "big.json", std::ios::binary) << reply;
  server.route("/big.json", {200, reply, "application/json"});
  // The same bytes come once over HTTP and once from a file, since both ways of reading must leave
  // the parsing to the worker.
  for (const std::string& source : {server.url("/big.json"), (user / "big.json").string()}) {
    SCOPED_TRACE(source);
    restart();
    settings.remote_config = source;
    start_game([](PlayerSaveManager& p) { p.useRemoteConfig = true; });
    action = remote->myAction.connect([this] { ++actions; });
    // The counter keeps adding up, and start-up may parse JSON of its own on the main thread. Only
    // the difference from here on belongs to the reply.
    const size_t parsedOnMain = engine::json_bytes_parsed_on_main_thread();
    wait_catalogue();
    EXPECT_EQ(save->testInitLifes, 3);
    ASSERT_EQ(remote->allCrossPromotiondata.size(), 3000u);
    EXPECT_EQ(remote->allCrossPromotiondata[2999].data.name, "N2999");
    EXPECT_EQ(engine::json_bytes_parsed_on_main_thread() - parsedOnMain, 0u);
  }
}

TEST_F(RemoteConfigManagerTest, MyActionComesOnceAfterTheLastDownloadEvenIfAllFail) {
  // Neither image has a route, so both downloads fail. The second must still be tried after the
  // first, and the action must still come.
  start_with("{" +
             catalogue_member(
                 "{\"g\": [{\"name\": \"A\", \"imageURL\": \"" + server.url("/img/x.png") +
                     "\", \"appURL\": \"https://a.example\"}, {\"name\": \"B\", \"imageURL\": \"" +
                     server.url("/img/y.png") + "\", \"appURL\": \"https://b.example\"}]}",
                 false) +
             "}");
  wait_catalogue();
  EXPECT_EQ(image_requests(), (std::vector<std::string>{"/img/x.png", "/img/y.png"}));
  EXPECT_EQ(remote->allCrossPromotiondata.size(), 2u);
  for (const auto& e : remote->allCrossPromotiondata) EXPECT_FALSE(e.sprite);
  EXPECT_TRUE(remote->crossPromotionLoaded);
  frames(30);
  EXPECT_EQ(actions, 1);
}

TEST_F(RemoteConfigManagerTest, AnImageWhoseHeaderClaimsTooManyPixelsIsNeverDecoded) {
  settings.catalogue_image_max_side = 64;
  // The file is tiny but its header claims 40000 x 40000 pixels. At four bytes a pixel, decoding
  // it would take 6.4 GB, so the size has to be judged from the header.
  server.route("/img/huge.png",
               {200, testing_support::with_claimed_png_size(png(2, 2), 40000, 40000), "image/png"});
  server.route("/img/edge.png", {200, png(64, 64), "image/png"});
  auto entry = [&](const char* name, const char* image) {
    return std::string("{\"name\": \"") + name + "\", \"imageURL\": \"" + server.url(image) +
           "\", \"appURL\": \"https://a.example\"}";
  };
  start_with("{" +
             catalogue_member("{\"g\": [" + entry("Huge", "/img/huge.png") + "," +
                                  entry("Edge", "/img/edge.png") + "]}",
                              false) +
             "}");
  wait_catalogue();
  ASSERT_EQ(remote->allCrossPromotiondata.size(), 2u);
  EXPECT_FALSE(remote->allCrossPromotiondata[0].sprite);
  ASSERT_TRUE(remote->allCrossPromotiondata[1].sprite) << "a side of exactly the limit is taken";
  EXPECT_EQ(remote->allCrossPromotiondata[1].sprite->width, 64);
  // The message repeats the claimed dimensions, which shows that they were read from the header
  // and compared with the limit.
  EXPECT_TRUE(capture.contains_error(
      "huge.png: the image is 40000x40000 pixels, larger than 64 a side; it is not decoded"));
  EXPECT_EQ(actions, 1);
}

TEST_F(RemoteConfigManagerTest, NoCatalogueFromAnEmptyOrMalformedText) {
  struct Case {
    const char* name;
    std::string member;  // "" leaves the key out
    bool error;
  };
  // An absent or empty catalogue is normal and stays silent. Text that is cut off, or a group or
  // entry of the wrong kind, costs the whole catalogue and logs an error.
  const Case cases[] = {
      {"absent", "", false},
      {"empty text", catalogue_member("", false), false},
      {"malformed", catalogue_member("{\"g\": [{\"name\": ", false), true},
      {"group not an array", catalogue_member(R"({"g": {"name": "A"}})", false), true},
      {"entry not an object", catalogue_member(R"({"g": ["A"]})", false), true},
  };
  for (const Case& c : cases) {
    SCOPED_TRACE(c.name);
    restart();
    start_with("{\"testHammerAmount\": 6" + (c.member.empty() ? "" : ", " + c.member) + "}");
    // The built-in amount is 2, so a 6 proves that the rest of the configuration is applied even
    // when the catalogue beside it is broken.
    ASSERT_TRUE(tick_until(world, [&] { return save->testHammerAmount == 6; }));
    // The catalogue is parsed on the worker after the values are in.
    ASSERT_TRUE(tick_until(world, [&] { return worker->busy() == 0; }));
    frames(30);
    EXPECT_TRUE(remote->allCrossPromotiondata.empty());
    EXPECT_FALSE(remote->crossPromotionLoaded);
    EXPECT_EQ(actions, 0);
    // The first letter is left out so that the fragment matches the word with a capital or a small
    // c.
    EXPECT_EQ(capture.contains_error("atalogue"), c.error);
  }
}

TEST_F(RemoteConfigManagerTest, OnlyWebAddressesAreOpened) {
  start_with("{}");
  std::vector<std::string> opened;
  auto* opener = world.service<engine::UrlOpener>();
  ASSERT_NE(opener, nullptr);
  // The handler receives the addresses in place of a browser, so the test can count what would
  // have been opened.
  opener->set_handler([&](const std::string& url) { opened.push_back(url); });
  struct Case {
    const char* url;
    bool opens;
  };
  const Case cases[] = {
      {"https://store.example/app?id=1", true},
      {"http://store.example/app", true},
      {"HTTPS://store.example/app", true},
      {"market://details?id=com.example", false},
      {"javascript:alert(1)", false},
      {"file:///etc/passwd", false},
      {"intent://x#Intent;end", false},
      {"https://", false},
      {"", false},
  };
  for (const Case& c : cases) {
    capture.clear();
    opened.clear();
    // The return value, the handler and the log have to agree: an accepted address gives true, one
    // call and no error, and a refused one gives false, no call and an error line.
    EXPECT_EQ(RemoteConfigManager::OpenAppURL(world, {"Game", "", c.url}), c.opens) << c.url;
    EXPECT_EQ(opened.size(), c.opens ? 1u : 0u) << c.url;
    EXPECT_EQ(capture.errors().empty(), c.opens) << c.url;
  }
}

}  // namespace
