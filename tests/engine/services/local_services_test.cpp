// Settings precedence, the remote configuration source (file and loopback HTTP), the analytics
// lines and the local account's tokens.
#include <gtest/gtest.h>

#include <sys/stat.h>

#include <atomic>
#include <fstream>
#include <map>
#include <set>
#include <sstream>
#include <thread>

#include "engine/core/log.h"
#include "engine/io/file_read.h"
#include "engine/services/local_accounts.h"
#include "engine/services/local_analytics.h"
#include "engine/services/local_remote_config.h"
#include "engine/services/services_settings.h"
#include "support/frame_wait.h"
#include "support/loopback_http_server.h"
#include "support/temp_folder.h"
#include "support/world_fixture.h"

namespace {

using namespace engine::services;
using testing_support::LoopbackHttpServer;
using testing_support::tick_until;

// Each source is applied in turn to the same settings object and overwrites just the values it
// names. The fill rate goes from 0.25 (file) to 0.5 (environment) to 0.75 (command line), while
// the batch size of 3, set by the file alone, survives to the end.
TEST(ServicesSettings, FileThenEnvironmentThenCommandLine) {
  testing_support::TempFolder dir;
  // The unnamed stream is destroyed at the end of the statement, so the text is flushed and the
  // file closed before the loader opens it.
  std::ofstream(dir / "services.json")
      << R"({"ad_fill_rate": 0.25, "ad_video_seconds": "7", "analytics_batch": 3})";
  // The second path does not exist and must be passed over without losing what the first one gave.
  // The seconds are written as the string "7" and still have to arrive as a number.
  ServicesSettings s = load_services_settings({dir / "services.json", dir / "missing.json"});
  EXPECT_EQ(s.ad_fill_rate, 0.25);
  EXPECT_EQ(s.ad_video_seconds, 7);
  std::map<std::string, std::string> env = {{"TINTWISE_AD_FILL_RATE", "0.5"}};
  // The lookup answers null for a variable that is not set. Otherwise it hands out a pointer into
  // the map's own string, so the map has to stay alive and unchanged during the call.
  apply_services_environment(
      s, [&](const char* n) { return env.count(n) ? env[n].c_str() : nullptr; });
  EXPECT_EQ(s.ad_fill_rate, 0.5);
  // Both spellings are covered: a value in the next argument and a value after an equals sign.
  // Recognised options are removed together with their values, so five of the six entries' order
  // matters afterwards only for the three that stay.
  std::vector<std::string> args = {"--headless",      "--ad-fill-rate", "0.75",
                                   "--ad-app-id=abc", "--seed",         "3"};
  EXPECT_EQ(take_services_options(args, s), "");
  EXPECT_EQ(s.ad_fill_rate, 0.75);
  EXPECT_EQ(s.ad_app_id, "abc");
  EXPECT_EQ(args, (std::vector<std::string>{"--headless", "--seed", "3"}))
      << "the engine's options stay";
  EXPECT_EQ(s.analytics_batch, 3);
}

TEST(ServicesSettings, BadValuesAreRefusedWithTheReason) {
  struct Case {
    std::vector<std::string> args;
    std::string fragment;
  };
  for (const Case& c :
       {Case{{"--ad-fill-rate", "2"}, "from 0"}, Case{{"--ad-fill-rate", "x"}, "number"},
        Case{{"--ad-load-seconds"}, "needs a value"},
        Case{{"--signin-accepts", "maybe"}, "true or false"},
        Case{{"--analytics-file", "../outside.jsonl"}, "inside the user data folder"},
        Case{{"--analytics-file", "logs/../../outside.jsonl"}, "inside the user data folder"},
        Case{{"--analytics-file", "/tmp/outside.jsonl"}, "inside the user data folder"}}) {
    ServicesSettings s;
    std::vector<std::string> args = c.args;
    std::string why = take_services_options(args, s);
    EXPECT_NE(why.find(c.fragment), std::string::npos) << why;
    EXPECT_EQ(s.ad_fill_rate, ServicesSettings{}.ad_fill_rate);
    EXPECT_EQ(s.analytics_file, ServicesSettings{}.analytics_file);
  }
  engine::log::Capture capture;
  testing_support::TempFolder dir;
  std::ofstream(dir / "bad.json") << "{not json";
  load_services_settings({dir / "bad.json"});
  EXPECT_TRUE(capture.contains_error("not a JSON object"));
}

// The worker is declared here and the world in the base class, so the worker is destroyed first. A
// configuration made inside a test goes before both.
class RemoteConfigTest : public testing_support::WorldTest {
 protected:
  engine::Worker worker{world};
  testing_support::TempFolder dir;

  // Sets the defaults the tests compare against, starts a fetch and ticks the world until it ends.
  // The operation may have ended in failure; checking that is left to the caller.
  std::shared_ptr<engine::AsyncOperation> fetch(LocalRemoteConfig& config) {
    config.set_defaults({{"flag", false}, {"count", 4}, {"name", std::string("x")}});
    auto op = config.fetch(0);
    EXPECT_FALSE(op->is_done()) << "a fetch never finishes inside the call";
    // An EXPECT and not an ASSERT, since a fatal assertion returns without a value and this helper
    // has one to return.
    EXPECT_TRUE(tick_until(world, [&] { return op->is_done(); }));
    return op;
  }
};

TEST_F(RemoteConfigTest, FileValuesReplaceDefaultsOnlyOnceActivated) {
  std::ofstream(dir / "rc.json") << R"({"flag": true, "count": "12", "json": {"z": 0, "a": [1]}})";
  LocalRemoteConfig config(world, worker, {(dir / "rc.json").string(), false, 5});
  auto op = fetch(config);
  ASSERT_FALSE(op->failed()) << op->error();
  // The fetch has already succeeded here, yet the default 4 is still served. The fetched 12 shows
  // up only after activate().
  EXPECT_EQ(config.get_value("count").text, "4");
  EXPECT_TRUE(config.activate());
  EXPECT_TRUE(config.get_value("flag").as_bool());
  EXPECT_EQ(config.get_value("count").text, "12");
  EXPECT_EQ(config.get_value("name").text, "x") << "a key without a remote value keeps its default";
  // The file names "z" before "a". A parser that sorts its keys would give {"a":[1],"z":0} and
  // fail here.
  EXPECT_EQ(config.get_value("json").text, R"({"z":0,"a":[1]})")
      << "inline objects keep their order";
  // This key is neither in the file nor among the defaults, so the value comes from the third
  // source, Static.
  EXPECT_EQ(config.get_value("absent").source, ConfigValue::Source::Static);
}

// Runs one fetch per source and compares success and message. With an empty expected error the
// operation must not fail, and the text search then passes by itself, because an empty string is
// found in any text.
TEST_F(RemoteConfigTest, FailuresSayWhatToFix) {
  testing_support::LoopbackHttpServer server;
  server.route("/rc.json", {200, R"({"count": 9})"});
  server.route("/broken.json", {200, "{oops"});
  server.route("/down", {503, "busy"});
  std::ofstream(dir / "list.json") << "[1, 2]";
  struct Case {
    std::string source;
    bool optional;
    std::string error;  // "" means success
  };
  // The absent file appears twice: marked optional it counts as a success, otherwise as an error.
  // The list file holds valid JSON and is refused for its shape, unlike the broken reply, which
  // does not parse.
  const Case cases[] = {
      {server.url("/rc.json"), false, ""},
      {(dir / "absent.json").string(), true, ""},
      {(dir / "absent.json").string(), false, "no such file"},
      {server.url("/broken.json"), false, "not valid JSON"},
      {server.url("/down"), false, "503"},
      {(dir / "list.json").string(), false, "must be a JSON object"},
  };
  for (const Case& c : cases) {
    // A new configuration for each case keeps values fetched earlier from hiding a later failure.
    LocalRemoteConfig config(world, worker, {c.source, c.optional, 5});
    auto op = fetch(config);
    EXPECT_EQ(op->failed(), !c.error.empty()) << c.source << ": " << op->error();
    EXPECT_NE(op->error().find(c.error), std::string::npos) << op->error();
  }
}

// The operation is shared, so it can still be asked for its result after the service is gone. Both
// sources hold a good value, so the destroyed service is the one reason left for the failure.
TEST_F(RemoteConfigTest, AFetchThatOutlivesTheServiceOnlyFails) {
  testing_support::LoopbackHttpServer server;
  server.route("/rc.json", {200, R"({"count": 9})"});
  std::ofstream(dir / "rc.json") << R"({"count": 9})";
  for (const std::string& source : {server.url("/rc.json"), (dir / "rc.json").string()}) {
    // Kept on the heap so that the test can destroy it at a chosen moment, before the fixture's
    // worker.
    auto config = std::make_unique<LocalRemoteConfig>(world, worker,
                                                      LocalRemoteConfigOptions{source, false, 5});
    auto op = config->fetch(0);
    config.reset();  // the run ends while the fetch is on the worker
    ASSERT_TRUE(tick_until(world, [&] { return op->is_done(); })) << source;
    EXPECT_TRUE(op->failed()) << source;
    EXPECT_NE(op->error().find("shut down"), std::string::npos) << op->error();
  }
}

LocalAnalyticsOptions LogOnly(const std::filesystem::path& file) {
  LocalAnalyticsOptions o;
  o.file = file;
  return o;
}

TEST(LocalAnalytics, WritesTypedOrderedLinesAndReportsAnUnwritableFileOnce) {
  testing_support::TempFolder dir;
  engine::World world(std::make_unique<engine::FixedStepClock>(0.5));
  world.tick();
  LocalAnalytics analytics(world, LogOnly(dir / "a.jsonl"));
  analytics.log_event("levelEnd", {EventParameter::text("userID", "u"),
                                   EventParameter::integer("missionLevel", -3)});
  analytics.set_user_property("hearts", "5");
  std::ifstream in(dir / "a.jsonl");
  std::string line, second;
  std::getline(in, line);
  std::getline(in, second);
  auto json = nlohmann::json::parse(line);
  EXPECT_EQ(json["name"], "levelEnd");
  EXPECT_EQ(json["time"], 0.5);
  EXPECT_EQ(json["params"][0],
            (nlohmann::json{{"name", "userID"}, {"type", "text"}, {"value", "u"}}));
  EXPECT_EQ(json["params"][1],
            (nlohmann::json{{"name", "missionLevel"}, {"type", "integer"}, {"value", -3}}));
  const std::string id = json["id"];
  EXPECT_EQ(id.size(), 36u);
  EXPECT_EQ(id[14], '4') << "a random (version 4) UUID: " << id;
  EXPECT_NE(nlohmann::json::parse(second)["id"], id);
  EXPECT_EQ(analytics.dump().size(), 1u) << "the dump lists events only";

  engine::log::Capture capture;
  LocalAnalytics broken(world, LogOnly(dir / "no-such-dir" / "a.jsonl"));
  broken.log_event("a", {});
  broken.log_event("b", {});
  EXPECT_EQ(capture.errors().size(), 1u);
  EXPECT_EQ(broken.records().size(), 2u);
}

// Memory stays flat over a long session: the oldest records make room, the file keeps them all.
TEST(LocalAnalytics, KeepsOnlyTheLatestRecordsInMemory) {
  testing_support::TempFolder dir;
  engine::World world(std::make_unique<engine::FixedStepClock>(0.1));
  LocalAnalytics analytics(world, LogOnly(dir / "a.jsonl"));
  const size_t extra = 25;
  for (size_t i = 0; i < LocalAnalytics::kKeptRecords + extra; ++i)
    analytics.log_event("e" + std::to_string(i), {});
  ASSERT_EQ(analytics.records().size(), LocalAnalytics::kKeptRecords);
  EXPECT_EQ(analytics.records().front().name, "e" + std::to_string(extra));
  EXPECT_EQ(analytics.dump().back()["name"],
            "e" + std::to_string(LocalAnalytics::kKeptRecords + extra - 1));
  std::ifstream file(dir / "a.jsonl");
  size_t lines = 0;
  for (std::string line; std::getline(file, line);) ++lines;
  EXPECT_EQ(lines, LocalAnalytics::kKeptRecords + extra);
}

// The rows posted, in the order they arrived (a resent row appears again).
std::vector<nlohmann::json> PostedRows(const testing_support::LoopbackHttpServer& server) {
  std::vector<nlohmann::json> rows;
  for (const auto& request : server.received()) {
    std::istringstream body(request.body);
    for (std::string line; std::getline(body, line);) rows.push_back(nlohmann::json::parse(line));
  }
  return rows;
}

class AnalyticsDelivery : public ::testing::Test {
 protected:
  LocalAnalyticsOptions Options(const std::string& route, int batch = 2) {
    LocalAnalyticsOptions o;
    o.file = dir / "a.jsonl";
    o.collector = server.url(route);
    o.outbox = dir / "outbox.jsonl";
    o.batch = batch;
    o.user_id = "player-1";
    o.version = "9.9.9";
    o.platform = "test";
    return o;
  }
  bool Drained(LocalAnalytics& analytics) {
    return tick_until(world, [&] { return analytics.unsent() == 0 && worker.busy() == 0; });
  }
  testing_support::LoopbackHttpServer server;
  testing_support::TempFolder dir;
  engine::World world{std::make_unique<engine::FixedStepClock>(0.5)};
  engine::Worker worker{world};
};

// A full batch goes at once, one not full once its oldest row has waited; each row is a
// JSON line with the record's id, where it came from, and its typed, ordered parameters.
TEST_F(AnalyticsDelivery, PostsFullBatchesAtOnceAndTheRestOnceTheyHaveWaited) {
  server.route("/insert", {200, ""});
  LocalAnalytics analytics(world, Options("/insert"), &worker);
  analytics.log_event("levelEnd", {EventParameter::text("missionType", "STORY"),
                                   EventParameter::integer("missionLevel", 13)});
  analytics.set_current_screen("storyGame", "");
  ASSERT_TRUE(Drained(analytics));
  analytics.set_user_property("hearts", "4");
  world.tick();
  world.tick();
  ASSERT_TRUE(tick_until(world, [&] { return worker.busy() == 0; }));
  EXPECT_EQ(server.received().size(), 1u) << "a batch not full waits";
  ASSERT_TRUE(Drained(analytics)) << "and goes once its oldest row is 30 s old";
  EXPECT_GE(world.time().unscaled_time(), 30);

  const auto rows = PostedRows(server);
  ASSERT_EQ(rows.size(), 3u);
  std::ifstream log(dir / "a.jsonl");
  std::string line;
  std::getline(log, line);
  EXPECT_EQ(rows[0]["id"], nlohmann::json::parse(line)["id"]) << "the log's id is the row's";
  EXPECT_EQ(rows[0]["kind"], "event");
  EXPECT_EQ(rows[0]["name"], "levelEnd");
  EXPECT_EQ(rows[0]["user_id"], "player-1");
  EXPECT_EQ(rows[0]["version"], "9.9.9");
  EXPECT_EQ(rows[0]["session_id"], analytics.session_id());
  EXPECT_EQ(rows[0]["params.name"], nlohmann::json({"missionType", "missionLevel"}));
  EXPECT_EQ(rows[0]["params.type"], nlohmann::json({"text", "integer"}));
  EXPECT_EQ(rows[0]["params.text"], nlohmann::json({"STORY", ""}));
  EXPECT_EQ(rows[0]["params.integer"], nlohmann::json({0, 13}));
  EXPECT_EQ(rows[1]["kind"], "screen");
  EXPECT_EQ(rows[2]["kind"], "user_property");
  EXPECT_EQ(rows[2]["params.text"], nlohmann::json({"4"}));
  EXPECT_EQ(rows[2]["seq"], 3);
  LocalAnalytics next(world, Options("/insert"), &worker);
  EXPECT_EQ(next.unsent(), 0u) << "the outbox knows what was taken";
}

// A refused post and a reply cut short keep their batch, which is posted again after a wait
// that grows; the streak is one error line (without the password), its end one information line.
TEST_F(AnalyticsDelivery, AFailingStreakKeepsEveryRowAndIsLoggedOnce) {
  for (const auto& refusal :
       {LoopbackHttpServer::Response(500, "no"), LoopbackHttpServer::Response::cut()}) {
    SCOPED_TRACE(refusal.status);
    testing_support::LoopbackHttpServer collector;
    collector.route("/insert", refusal);
    LocalAnalyticsOptions o = Options("/insert");
    o.collector = collector.url("/insert");
    o.outbox = dir / ("outbox" + std::to_string(refusal.cut_short) + ".jsonl");
    o.collector_user = "game";
    o.collector_password = "pa55word";
    engine::log::Capture capture;
    LocalAnalytics analytics(world, o, &worker);
    for (int i = 0; i < 4; ++i) analytics.log_event("e" + std::to_string(i), {});
    ASSERT_TRUE(tick_until(world, [&] { return collector.received().size() >= 3; }));
    const double failing_since = world.time().unscaled_time();
    collector.route("/insert", {204, ""});
    ASSERT_TRUE(Drained(analytics));
    EXPECT_GE(world.time().unscaled_time() - failing_since, 0.75 * 5)
        << "the next try waited its turn";

    ASSERT_EQ(capture.errors().size(), 1u) << "one line for the streak";
    const std::string line = capture.errors()[0];
    EXPECT_NE(line.find(refusal.cut_short ? "" : "HTTP status 500"), std::string::npos) << line;
    EXPECT_EQ(line.find("pa55word"), std::string::npos) << line;
    size_t back = 0;
    for (const std::string& info : capture.infos())
      back += info.find("takes batches again") != std::string::npos;
    EXPECT_EQ(back, 1u);

    std::set<std::string> ids;
    for (const auto& row : PostedRows(collector)) ids.insert(row["id"].get<std::string>());
    EXPECT_EQ(ids.size(), 4u) << "every row arrived";
    const auto head = collector.received().front().head;
    EXPECT_NE(head.find("Authorization: Basic Z2FtZTpwYTU1d29yZA=="), std::string::npos) << head;
  }
}

// What a run could not post waits in the outbox file and goes first in the next run; a line
// torn by a kill is skipped, and rows past the age cap are dropped with a line.
TEST_F(AnalyticsDelivery, WhatARunLeftUnsentIsPostedByTheNextOne) {
  server.route("/down", {503, "down"});
  std::vector<std::string> ids;
  {
    engine::log::Capture quiet;
    LocalAnalytics analytics(world, Options("/down", 1), &worker);
    for (int i = 0; i < 3; ++i) analytics.log_event("e" + std::to_string(i), {});
    ASSERT_TRUE(tick_until(world, [&] { return !server.received().empty(); }));
    for (const auto& r : analytics.records()) ids.push_back(r.id);
  }
  const std::string left = engine::read_file(dir / "outbox.jsonl").value_or("");
  std::ofstream(dir / "outbox.jsonl")
      << R"({"id":"00000000-0000-4000-8000-000000000000","kind":"event","name":"old",)"
      << R"("utc":"2001-01-01 00:00:00"})"
      << "\n"
      << left << R"({"id":"torn","kind":"ev)";
  server.route("/insert", {200, ""});
  engine::log::Capture capture;
  LocalAnalytics next(world, Options("/insert", 20), &worker);
  EXPECT_EQ(next.unsent(), 3u) << "the old row dropped, the torn one skipped";
  ASSERT_TRUE(Drained(next));
  const auto rows = PostedRows(server);
  std::vector<std::string> posted;
  for (const auto& row : rows)
    if (row["name"] != "old") posted.push_back(row["id"]);
  EXPECT_EQ(std::vector<std::string>(posted.end() - 3, posted.end()), ids) << "oldest first";
  bool dropped = false;
  for (const std::string& e : capture.errors()) dropped |= e.find("dropped") != std::string::npos;
  EXPECT_TRUE(dropped);
}

// An outbox that cannot be read (a FIFO, a file far too large) is set aside, and a new one
// keeps this run's rows.
TEST_F(AnalyticsDelivery, AnOutboxThatCannotBeReadIsSetAsideAndANewOneStarts) {
  ASSERT_EQ(mkfifo((dir / "outbox.jsonl").c_str(), 0600), 0);
  server.route("/down", LoopbackHttpServer::Response(500, "no"));
  engine::log::Capture capture;
  {
    LocalAnalytics analytics(world, Options("/down", 10), &worker);
    analytics.log_event("e", {});
    ASSERT_EQ(capture.errors().size(), 1u);
    EXPECT_NE(capture.errors()[0].find("kept as outbox.jsonl.corrupt-1"), std::string::npos)
        << capture.errors()[0];
  }
  LocalAnalytics next(world, Options("/down", 10), &worker);
  EXPECT_EQ(next.unsent(), 1u);
}

// The count cap: the outbox keeps the newest rows, and its file does not grow without end.
TEST_F(AnalyticsDelivery, TheOutboxKeepsTheNewestRowsUpToItsCap) {
  server.route("/down", LoopbackHttpServer::Response(500, "no"));
  engine::log::Capture quiet;
  LocalAnalytics analytics(world, Options("/down", 10000), &worker);
  const size_t extra = 7;
  for (size_t i = 0; i < LocalAnalytics::kOutboxMaxRows + extra; ++i)
    analytics.log_event("e" + std::to_string(i), {});
  world.tick();
  EXPECT_EQ(analytics.unsent(), LocalAnalytics::kOutboxMaxRows);
  LocalAnalytics again(world, Options("/down", 10000), &worker);
  EXPECT_EQ(again.unsent(), LocalAnalytics::kOutboxMaxRows);
  const std::string first = engine::read_file(dir / "outbox.jsonl").value_or("");
  EXPECT_NE(first.find("\"name\":\"e" + std::to_string(extra) + "\""), std::string::npos);
  EXPECT_EQ(first.find("\"name\":\"e" + std::to_string(extra - 1) + "\""), std::string::npos);
}

// Accounts made in one test share this folder, which is how a later account finds what an earlier
// one saved.
class AccountTest : public testing_support::WorldTest {
 protected:
  testing_support::TempFolder dir;
  // A template because the operations differ in their result type. The ASSERT leaves only this
  // helper, so the calling test goes on after a timeout.
  template <class Op>
  void wait(const Op& op) {
    ASSERT_TRUE(tick_until(
        world, [&] { return op->is_done(); }, 10));
  }
};

// Follows one player through sign-in, a restart and a sign-out, with the folder as the only link
// between the account objects.
TEST_F(AccountTest, StableIdAndOneTimeServerCodes) {
  std::string id;
  uint64_t signedInAt = 0;
  {
    // The inner scope ends this account before the next one opens the same folder, as a restart of
    // the game would.
    LocalAccount account(world, {dir.path(), "", true});
    id = account.user_id();
    account.configure(true, false);
    // Atomic because the callback writes them on another thread while the test reads them here.
    std::atomic<bool> result{false};
    std::atomic<std::thread::id> answeredOn{};
    account.authenticate([&](bool ok) {
      result = ok;
      answeredOn = std::this_thread::get_id();
    });
    frames(1);
    ASSERT_TRUE(result);
    EXPECT_NE(answeredOn.load(), std::this_thread::get_id())
        << "from the account's own thread, never inside the call";
    std::string code = account.server_auth_code();
    EXPECT_FALSE(code.empty());
    auto first = account.sign_in_with_credential(account.credential_from_server_code(code));
    wait(first);
    ASSERT_FALSE(first->failed()) << first->error();
    EXPECT_EQ(first->value().user_id, id);
    signedInAt = first->value().last_sign_in_ms;
    auto again = account.sign_in_with_credential(account.credential_from_server_code(code));
    wait(again);
    EXPECT_TRUE(again->failed()) << "a server code is good once";
  }
  LocalAccount reopened(world, {dir.path(), "", true});
  EXPECT_EQ(reopened.user_id(), id);
  EXPECT_TRUE(reopened.is_authenticated()) << "the player stayed signed in";
  // Restoring must give back the saved sign-in, including its original time, and not make a new
  // one.
  auto restored = reopened.restore_sign_in();
  wait(restored);
  ASSERT_FALSE(restored->failed()) << restored->error();
  EXPECT_EQ(restored->value().user_id, id);
  EXPECT_EQ(restored->value().last_sign_in_ms, signedInAt) << "the time of the sign-in itself";

  reopened.sign_out();
  // The signed-out account is still alive at this point, so the sign-out has to be on disk already
  // and cannot wait for its destructor.
  LocalAccount signedOut(world, {dir.path(), "", true});
  auto nobody = signedOut.restore_sign_in();
  wait(nobody);
  EXPECT_TRUE(nobody->failed()) << "nothing to restore after a sign-out";
}

TEST_F(AccountTest, CustomTokensMustHaveBeenIssued) {
  LocalAccount account(world, {dir.path(), "", true});
  auto anon = account.sign_in_anonymously();
  wait(anon);
  auto token = account.request_token(anon->value(), false);
  wait(token);
  // An empty token would be found at position 0 of any text and would make the last check fail for
  // the wrong reason.
  ASSERT_FALSE(token->value().empty());
  // Both sign-ins are started before either is waited for, so the refusal of one must not spill
  // over into the other.
  auto good = account.sign_in_with_custom_token(token->value());
  auto bad = account.sign_in_with_custom_token("made-up");
  wait(good);
  wait(bad);
  EXPECT_FALSE(good->failed());
  EXPECT_EQ(good->value().user_id, anon->value().user_id);
  EXPECT_TRUE(bad->failed());
  std::ifstream in(dir / "account.json");
  std::string text((std::istreambuf_iterator<char>(in)), {});
  EXPECT_EQ(text.find(token->value()), std::string::npos) << "only hashes of tokens are kept";
}

}  // namespace
