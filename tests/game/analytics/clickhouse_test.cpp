// The analytics in a real ClickHouse (tests/support/clickhouse_server.h): the schema and the
// queries of docs/services.md, created and run as they stand there, against stories played
// through the game binary. Skipped, with a line saying so, where no server binary is given.
#include <gtest/gtest.h>

#include <algorithm>
#include <fstream>
#include <map>
#include <memory>
#include <mutex>
#include <sstream>
#include <string>
#include <thread>
#include <vector>

#include <nlohmann/json.hpp>

#include "engine/io/file_read.h"
#include "engine/io/worker.h"
#include "engine/services/local_analytics.h"
#include "support/clickhouse_server.h"
#include "support/frame_wait.h"
#include "support/scoped_env.h"
#include "support/scripted_player.h"

namespace {

using nlohmann::json;
using testing_support::ClickHouseServer;
using testing_support::ScopedEnv;

std::vector<json> JsonLines(const std::string& text) {
  std::vector<json> out;
  std::istringstream in(text);
  for (std::string line; std::getline(in, line);)
    if (!line.empty()) out.push_back(json::parse(line));
  return out;
}

// The ```sql blocks of docs/services.md: the CREATE statements, and the queries by the words
// before the colon of their first comment line.
struct DocsSql {
  std::vector<std::string> schema;
  std::map<std::string, std::string> queries;
};

DocsSql ReadDocsSql() {
  DocsSql out;
  const std::string text =
      engine::read_file(std::string(TINTWISE_SOURCE_DIR) + "/docs/services.md").value_or("");
  for (size_t at = 0; (at = text.find("\n```sql\n", at)) != std::string::npos;) {
    const size_t begin = at + 8, end = text.find("\n```", begin);
    const std::string sql = text.substr(begin, end - begin);
    at = end;
    if (sql.starts_with("CREATE")) {
      out.schema.push_back(sql);
    } else if (sql.starts_with("-- ")) {
      out.queries[sql.substr(3, sql.find(':') - 3)] = sql;
    }
  }
  return out;
}

// A player's story: the tutorial, then icons won with the right colors read from the dump.
const char* const kTutorial =
    "until IntroPhrase/NextStepButton interactable 10\nwait 1\npress NextStepButton\n"
    "until Bart/Palette/6 interactable 5\npress Bart/Palette/6\n"
    "until LivesTip/NextStepButton interactable 5\nkey Enter\n"
    "until PowerUpsTip/NextStepButton interactable 5\nkey Enter\n"
    "until PlayButton interactable 5\nwait 1\npress PlayButton\nwait 2.5\n";

bool Placed(const json& icon, int color) {
  const auto& pressed = icon["pressedColors"];
  return std::find(pressed.begin(), pressed.end(), color) == pressed.end();
}

// Icon `n` of the run (from 1): the second with a wrong press first, the third helped by the
// hammer, the fourth by the paintbrush.
void WinIcon(app_test::ScriptedPlayer& player, int n) {
  json icon = player.Game()["icon"];
  ASSERT_TRUE(icon.is_object());
  if (n == 2)
    for (int color : icon["candidates"]) {
      const auto& result = icon["resultColors"];
      if (std::find(result.begin(), result.end(), color) == result.end()) {
        player.Do("press Palette/" + std::to_string(color) + "\nwait 0.7\n");
        break;
      }
    }
  if (n == 3) player.Do("key H\nwait 0.2\n");
  if (n == 4) player.Do("key P\nwait 0.8\n");
  const std::string name = icon["name"];
  icon = player.Game()["icon"];
  if (icon["name"] == name)
    for (int color : icon["resultColors"])
      if (!Placed(icon, color))
        player.Do("press Palette/" + std::to_string(color) + "\nwait 0.6\n");
  player.Do("wait 0.8\npress NextButton\nwait 0.5\n");
}

// Plays on until the outbox is empty; false if it never empties.
bool Delivered(app_test::ScriptedPlayer& player) {
  for (int i = 0; i < 80; ++i) {
    const json dump = player.Dump();
    if (dump["sections"]["analyticsOutbox"]["unsent"] == 0) return true;
    player.Do("wait 5\n");
  }
  return false;
}

// A 64-bit integer as the server writes it in JSON: quoted.
int64_t Int(const json& v) {
  return v.is_string() ? std::stoll(v.get<std::string>()) : v.get<int64_t>();
}

// Stands between the game and the server, one connection at a time: it answers 500 itself, or
// passes the request on and cuts the server's reply short (the rows were inserted, the game
// cannot know), or passes it on and back, as its list of turns says; "pass" once the list ends.
class FaultyProxy {
 public:
  FaultyProxy(ClickHouseServer& server, std::vector<std::string> turns)
      : server_(server), turns_(std::move(turns)) {
    fd_ = socket(AF_INET, SOCK_STREAM, 0);
    sockaddr_in addr{};
    addr.sin_family = AF_INET;
    addr.sin_addr.s_addr = htonl(INADDR_LOOPBACK);
    socklen_t len = sizeof addr;
    bind(fd_, reinterpret_cast<sockaddr*>(&addr), sizeof addr);
    listen(fd_, 8);
    getsockname(fd_, reinterpret_cast<sockaddr*>(&addr), &len);
    port_ = ntohs(addr.sin_port);
    thread_ = std::thread([this] {
      for (int conn; (conn = accept(fd_, nullptr, nullptr)) >= 0; close(conn)) Serve(conn);
    });
  }
  ~FaultyProxy() {
    shutdown(fd_, SHUT_RDWR);
    close(fd_);
    thread_.join();
  }
  std::string insert_address() const {
    const std::string real = server_.insert_address();
    return "http://127.0.0.1:" + std::to_string(port_) + real.substr(real.find("/?"));
  }
  std::vector<std::string> served() const {
    std::lock_guard lock(mutex_);
    return served_;
  }

 private:
  void Serve(int conn) {
    std::string in;
    char buffer[65536];
    size_t head = std::string::npos, length = 0;
    while (head == std::string::npos || in.size() < head + 4 + length) {
      ssize_t n = recv(conn, buffer, sizeof buffer, 0);
      if (n <= 0) return;
      in.append(buffer, size_t(n));
      if (head == std::string::npos && (head = in.find("\r\n\r\n")) != std::string::npos) {
        std::string lower = in.substr(0, head);
        for (char& c : lower) c = char(std::tolower(static_cast<unsigned char>(c)));
        const size_t at = lower.find("content-length: ");
        length = at == std::string::npos ? 0 : std::stoul(lower.substr(at + 16));
      }
    }
    const size_t start = in.find(' ') + 1;
    const std::string target = in.substr(start, in.find(' ', start) - start);
    std::string turn = "pass";
    {
      std::lock_guard lock(mutex_);
      if (served_.size() < turns_.size()) turn = turns_[served_.size()];
      served_.push_back(turn);
    }
    std::string reply = "HTTP/1.1 500 Internal Server Error\r\nContent-Length: 4\r\n\r\nbusy";
    if (turn != "500") {
      auto answer = server_.request("POST", target, in.substr(head + 4));
      const int status = answer ? answer->first : 502;
      reply = "HTTP/1.1 " + std::to_string(status) + " Answer\r\nContent-Length: 1000\r\n\r\n";
      if (turn == "pass") reply += std::string(1000, ' ');
    }
    send(conn, reply.data(), reply.size(), MSG_NOSIGNAL);
  }

  ClickHouseServer& server_;
  std::vector<std::string> turns_;
  int fd_ = -1, port_ = 0;
  mutable std::mutex mutex_;
  std::vector<std::string> served_;
  std::thread thread_;
};

class ClickHouse : public ::testing::Test {
 protected:
  void SetUp() override {
    if (!TINTWISE_HAS_CONTENT) GTEST_SKIP() << "this build does not make the data folder";
    if (ClickHouseServer::binary().empty()) GTEST_SKIP() << ClickHouseServer::kSkipLine;
    db = std::make_unique<ClickHouseServer>(folder.path());
  }
  void StartWithSchema() {
    std::string error;
    ASSERT_TRUE(db->start(&error)) << error;
    ASSERT_FALSE(docs.schema.empty());
    for (const std::string& statement : docs.schema)
      ASSERT_TRUE(db->query(statement, &error)) << error << "\n" << statement;
  }
  std::vector<json> Rows(const std::string& sql) {
    std::string error;
    auto text = db->query(sql + "\nFORMAT JSONEachRow", &error);
    EXPECT_TRUE(text) << error << "\n" << sql;
    return JsonLines(text.value_or(""));
  }
  // The log's records of `kind`, by id.
  std::map<std::string, json> Logged(const std::string& kind) {
    std::map<std::string, json> out;
    for (const json& line :
         JsonLines(engine::read_file(user.path() / "analytics.jsonl").value_or("")))
      if (line["kind"] == kind) out[line["id"]] = line;
    return out;
  }
  // The database holds exactly the log's events, once each, with their names and parameters
  // in order, and its user properties and screens.
  void ExpectTheLogsRecords(size_t at_least) {
    const auto logged = Logged("event");
    ASSERT_GE(logged.size(), at_least);
    const auto rows = Rows(
        "SELECT toString(id) AS id, name, params.name AS n, params.type AS t, params.text AS x, "
        "params.integer AS i FROM tintwise.events FINAL");
    EXPECT_EQ(rows.size(), logged.size());
    for (const json& row : rows) {
      auto it = logged.find(row["id"]);
      ASSERT_NE(it, logged.end()) << row.dump();
      EXPECT_EQ(row["name"], it->second["name"]);
      json params = json::array();
      for (size_t p = 0; p < row["n"].size(); ++p) {
        const bool text = row["t"][p] == "text";
        params.push_back({{"name", row["n"][p]},
                          {"type", row["t"][p]},
                          {"value", text ? row["x"][p] : json(Int(row["i"][p]))}});
      }
      EXPECT_EQ(params, it->second["params"]) << row["name"];
    }
    EXPECT_EQ(Int(Rows("SELECT uniqExact(id) AS n FROM tintwise.events")[0]["n"]),
              int64_t(logged.size()));
    for (const auto& [kind, table] :
         {std::pair{"user_property", "user_properties"}, std::pair{"screen", "screens"}})
      EXPECT_EQ(
          Int(Rows("SELECT count() AS n FROM tintwise." + std::string(table) + " FINAL")[0]["n"]),
          int64_t(Logged(kind).size()))
          << table;
  }

  app_test::TempDir user;
  testing_support::TempFolder folder;
  std::unique_ptr<ClickHouseServer> db;
  DocsSql docs = ReadDocsSql();
};

// Twelve icons, a mistake, both power-ups, the rate-us prompt and the shop's video, then the
// publisher's queries.
TEST_F(ClickHouse, TwelveIconsReachTheDatabaseAsTheLogHasThemAndTheQueriesCountThem) {
  StartWithSchema();
  ScopedEnv address("TINTWISE_ANALYTICS_COLLECTOR", db->insert_address().c_str());
  ScopedEnv flush("TINTWISE_ANALYTICS_FLUSH_SECONDS", "2");
  {
    app_test::ScriptedPlayer player(user, /*seed=*/11);
    player.Do(kTutorial);
    for (int n = 1; n <= 12; ++n) {  // the thirteenth brings the rate-us prompt
      SCOPED_TRACE("icon " + std::to_string(n));
      WinIcon(player, n);
    }
    player.Do(
        "press ClaimButton\nwait 1\npress DoneButton\nwait 1\npress NotNowButton\nwait 1\n"
        "press BackButton\nuntil MainMenuCanvas/ShopButton interactable 5\nwait 1\n"
        "press MainMenuCanvas/ShopButton\nuntil ShopCanvas/VideoButton interactable 10\nwait 1\n"
        "press VideoButton\nwait 5.5\nuntil HouseVideo/Close interactable 5\npress Close\n"
        "wait 0.5\n");
    ASSERT_TRUE(Delivered(player));
    EXPECT_EQ(player.Dump()["errors"], json::array());
    player.Quit();
  }
  ExpectTheLogsRecords(30);

  std::vector<std::string> names;
  for (const auto& [name, sql] : docs.queries) names.push_back(name);
  EXPECT_EQ(names, (std::vector<std::string>{"Daily players", "Icons won per story level",
                                             "Tutorial funnel", "Videos watched per reward",
                                             "Where lives run out"}));
  const auto daily = Rows(docs.queries["Daily players"]);
  ASSERT_EQ(daily.size(), 1u);
  EXPECT_EQ(Int(daily[0]["players"]), 1);
  EXPECT_EQ(Int(daily[0]["sessions"]), 1);
  EXPECT_EQ(Int(daily[0]["events"]), int64_t(Logged("event").size()));

  std::vector<int64_t> steps;
  for (const auto& [id, e] : Logged("event"))
    if (e["name"] == "ftueLandMark")
      for (const json& p : e["params"])
        if (p["name"] == "ftueStepNumber") steps.push_back(p["value"]);
  std::sort(steps.begin(), steps.end());
  ASSERT_FALSE(steps.empty());
  const auto funnel = Rows(docs.queries["Tutorial funnel"]);
  ASSERT_EQ(funnel.size(), steps.size());
  for (size_t i = 0; i < steps.size(); ++i) {
    EXPECT_EQ(Int(funnel[i]["step"]), steps[i]);
    EXPECT_EQ(Int(funnel[i]["players"]), 1);
    EXPECT_NE(funnel[i]["step_name"], "");
  }

  const auto won = Rows(docs.queries["Icons won per story level"]);
  ASSERT_EQ(won.size(), 2u) << "ten icons a level";
  EXPECT_EQ(Int(won[0]["level"]), 0);
  EXPECT_EQ(Int(won[0]["icons_won"]), 10);
  EXPECT_EQ(Int(won[1]["level"]), 1);
  EXPECT_EQ(Int(won[1]["icons_won"]), 2);

  const auto lives = Rows(docs.queries["Where lives run out"]);
  ASSERT_EQ(lives.size(), 1u) << "the one wrong press";
  EXPECT_EQ(lives[0]["mission"], "STORY");
  EXPECT_EQ(Int(lives[0]["icon"]), 2);
  EXPECT_EQ(Int(lives[0]["lives_lost"]), 1);
  EXPECT_EQ(Int(lives[0]["ran_out"]), 0);

  const auto videos = Rows(docs.queries["Videos watched per reward"]);
  ASSERT_EQ(videos.size(), 1u);
  EXPECT_EQ(videos[0]["screen"], "shop");
  EXPECT_EQ(videos[0]["reward"], "hearts");
  EXPECT_EQ(Int(videos[0]["times"]), 1);
}

// The server is down for the first half of a story and started in the middle: nothing is lost,
// and after deduplication nothing is doubled.
TEST_F(ClickHouse, AServerDownForHalfTheRunLosesNothingAndDoublesNothing) {
  ScopedEnv address("TINTWISE_ANALYTICS_COLLECTOR", db->insert_address().c_str());
  ScopedEnv flush("TINTWISE_ANALYTICS_FLUSH_SECONDS", "2");
  app_test::ScriptedPlayer player(user, /*seed=*/11);
  player.Do(kTutorial);
  for (int n = 1; n <= 3; ++n) WinIcon(player, n);
  json dump = player.Dump();
  EXPECT_GT(dump["sections"]["analyticsOutbox"]["unsent"].get<int>(), 20);
  size_t failures = 0;
  for (const json& line : dump["errors"])
    failures += line.get<std::string>().find("posting a batch failed") != std::string::npos;
  EXPECT_EQ(failures, 1u) << dump["errors"].dump() << ": one line for the streak";

  StartWithSchema();
  for (int n = 4; n <= 6; ++n) WinIcon(player, n);
  ASSERT_TRUE(Delivered(player));
  player.Quit();
  ExpectTheLogsRecords(20);
}

// The game quits with records unsent (the server is down); the next start sends them first.
TEST_F(ClickHouse, WhatAQuitLeftUnsentTheNextStartSends) {
  ScopedEnv address("TINTWISE_ANALYTICS_COLLECTOR", db->insert_address().c_str());
  size_t unsent = 0;
  {
    app_test::ScriptedPlayer player(user, /*seed=*/11);
    player.Do(kTutorial);
    unsent = player.Dump()["sections"]["analyticsOutbox"]["unsent"];
    player.Quit();
  }
  EXPECT_GT(unsent, 5u);
  StartWithSchema();
  app_test::ScriptedPlayer again(user, /*seed=*/11);
  ASSERT_TRUE(Delivered(again));
  again.Quit();
  ExpectTheLogsRecords(4);  // the tutorial's steps
  const auto runs = Rows("SELECT uniqExact(session_id) AS sessions FROM tintwise.screens");
  EXPECT_EQ(Int(runs[0]["sessions"]), 2) << "both runs' screens";
}

// A 500, and replies cut short after the server took the rows: every batch is posted again until
// a reply comes whole, nothing is lost, and the rows doubled by the cut replies are counted
// once, then merged away.
TEST_F(ClickHouse, RefusedAndCutRepliesAreRetriedAndTheirDoublesCountOnce) {
  StartWithSchema();
  std::string error;
  // Held back here, ClickHouse's own merges would take the doubles away at any moment.
  ASSERT_TRUE(db->query("SYSTEM STOP MERGES tintwise.events", &error)) << error;
  FaultyProxy proxy(*db, {"500", "cut", "pass", "cut", "cut", "pass"});
  engine::World world(std::make_unique<engine::FixedStepClock>(1.0));
  engine::Worker worker(world);
  engine::services::LocalAnalyticsOptions options;
  options.collector = proxy.insert_address();
  options.outbox = folder.path() / "outbox.jsonl";
  options.batch = 5;
  options.user_id = "player";
  engine::log::Capture quiet;
  engine::services::LocalAnalytics analytics(world, options, &worker);
  for (int i = 0; i < 20; ++i)
    analytics.log_event("levelEnd", {engine::services::EventParameter::integer("missionLevel", i)});
  ASSERT_TRUE(testing_support::tick_until(
      world, [&] { return analytics.unsent() == 0 && worker.busy() == 0; }));
  EXPECT_EQ(proxy.served().size(), 8u) << "four batches, four refusals";
  EXPECT_EQ(Int(Rows("SELECT uniqExact(id) AS n FROM tintwise.events")[0]["n"]), 20);
  EXPECT_EQ(Int(Rows("SELECT count() AS n FROM tintwise.events")[0]["n"]), 35)
      << "the three cut batches arrived twice";
  EXPECT_EQ(Int(Rows("SELECT count() AS n FROM tintwise.events FINAL")[0]["n"]), 20);
  ASSERT_TRUE(db->query("SYSTEM START MERGES tintwise.events", &error)) << error;
  ASSERT_TRUE(db->query("OPTIMIZE TABLE tintwise.events FINAL", &error)) << error;
  EXPECT_EQ(Int(Rows("SELECT count() AS n FROM tintwise.events")[0]["n"]), 20);
}

// The insert address with a user and password (basic authentication): a wrong password is
// refused (401), logged without the password, and its rows wait for the right one.
TEST_F(ClickHouse, ABasicPasswordIsSentAndAWrongOneKeepsTheRowsWaiting) {
  db = std::make_unique<ClickHouseServer>(folder.path(), "pa55word");
  StartWithSchema();
  engine::World world(std::make_unique<engine::FixedStepClock>(1.0));
  engine::Worker worker(world);
  engine::services::LocalAnalyticsOptions options;
  options.collector = db->insert_address();
  options.outbox = folder.path() / "outbox.jsonl";
  options.batch = 2;
  options.collector_user = "game";
  engine::log::Capture capture;
  for (const std::string password : {"wrong-one", "pa55word"}) {
    options.collector_password = password;
    engine::services::LocalAnalytics analytics(world, options, &worker);
    if (password == "wrong-one") {
      analytics.log_event("levelStart", {});
      analytics.log_event("levelEnd", {});
      ASSERT_TRUE(testing_support::tick_until(world, [&] { return !capture.errors().empty(); }));
      ASSERT_TRUE(testing_support::tick_until(world, [&] { return worker.busy() == 0; }));
      EXPECT_EQ(analytics.unsent(), 2u);
    } else {
      ASSERT_TRUE(testing_support::tick_until(
          world, [&] { return analytics.unsent() == 0 && worker.busy() == 0; }));
    }
  }
  ASSERT_EQ(capture.errors().size(), 1u);
  EXPECT_NE(capture.errors()[0].find("HTTP status 401"), std::string::npos) << capture.errors()[0];
  for (const auto& line : capture.lines())
    EXPECT_EQ(line.text.find("pa55word"), std::string::npos) << line.text;
  EXPECT_EQ(Int(Rows("SELECT count() AS n FROM tintwise.events")[0]["n"]), 2);
}

}  // namespace
