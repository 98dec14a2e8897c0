// Analytics kept on this machine and delivered to a collector. Every event, user property and
// screen name is recorded with an id of its own (a random UUID), appended as one JSON line to a
// log in the user data folder, kept in memory for the state dump, and, when an insert address
// is set, posted in batches from the web worker as rows for the analytics database (one JSON
// line each: ClickHouse's `INSERT ... FORMAT JSONEachRow`, docs/services.md). The log's line:
//
//   {"id":"6f1c...","kind":"event","name":"levelEnd","time":12.5,"utc":"2024-05-01T10:00:00Z",
//    "params":[{"name":"userID","type":"text","value":""},
//              {"name":"missionLevel","type":"integer","value":12}, ...]}
//
// and the row posted for it:
//
//   {"id":"6f1c...","kind":"event","name":"levelEnd","user_id":"...","session_id":"...",
//    "version":"1.0.0","platform":"linux","utc":"2024-05-01 10:00:00","seq":41,
//    "params.name":["userID","missionLevel"],"params.type":["text","integer"],
//    "params.text":["",""],"params.integer":[0,12]}
//
// "time" is engine time (unscaled seconds), so a fixed-step run writes the same values each time.
// A log that cannot be written is reported once; the game goes on and the records stay in memory.
//
// Delivery is at least once. A row waits in the outbox (outbox_storage.h: a file, or the
// browser's storage) from the moment it is recorded until a batch holding it was answered with
// HTTP 2xx; a refused post, a lost network, a quit or a kill leaves it there, and it is posted
// again, oldest first, while the game runs (after 5 s, then twice as long each time up to 5 min,
// each wait drawn within a quarter of that) and by the next run. A resent row keeps its id, so
// the database counts it once. One batch is in flight at a time; a batch is posted when it is
// full or when its oldest row has waited `flush_seconds`. Past kOutboxMaxRows rows, or rows
// older than kOutboxMaxAgeSeconds, the oldest are dropped with a log line. A failing streak is
// one error line, its end one information line.
#pragma once

#include <atomic>
#include <deque>
#include <filesystem>
#include <memory>
#include <random>
#include <string>
#include <vector>

#include <nlohmann/json.hpp>

#include "engine/core/world.h"
#include "engine/io/file_write.h"
#include "engine/io/worker.h"
#include "engine/services/analytics.h"
#include "engine/services/outbox_storage.h"

namespace engine::services {

struct AnalyticsRecord {
  std::string kind;  // "event", "user_property" or "screen"
  std::string name;
  std::vector<EventParameter> parameters;  // events; a property's or screen's value as "value"
  double time = 0;
  std::string id;  // a random UUID

  // The log's form, without the id (the state dump repeats from run to run).
  nlohmann::json to_json() const;
};

struct LocalAnalyticsOptions {
  std::filesystem::path file;    // the log; empty: none
  std::string collector;         // the insert address, http(s); empty: no posting
  std::filesystem::path outbox;  // where unsent rows wait between runs; empty: in memory only
  int batch = 20;
  double flush_seconds = 30;  // a batch not full is posted once its oldest row is this old
  double post_timeout_seconds = 10;
  // HTTP basic authentication for the insert address; the password is never logged or written.
  std::string collector_user, collector_password;
  // What every row says of where it came from.
  std::string user_id, version, platform;
};

class LocalAnalytics final : public Analytics {
 public:
  // `worker` is needed only for posting; it must outlive this object or stop first.
  LocalAnalytics(World& world, LocalAnalyticsOptions options, Worker* worker = nullptr);
  ~LocalAnalytics() override;

  void set_user_property(const std::string& name, const std::string& value) override;
  void set_current_screen(const std::string& screen_name, const std::string& screen_class) override;
  void log_event(const std::string& name, const std::vector<EventParameter>& parameters) override;

  // The run's latest records, at most kKeptRecords: the file has them all, and memory stays flat
  // however long a session lasts.
  static constexpr size_t kKeptRecords = 2000;
  // The file moves to <file>.1 past this size.
  static constexpr uint64_t kRotateFileAt = 16 * 1024 * 1024;
  // The outbox's caps: some 14 hours of play, about 3.5 MB on disk or in the browser.
  static constexpr size_t kOutboxMaxRows = 5000;
  static constexpr int64_t kOutboxMaxAgeSeconds = 30 * 24 * 3600;
  static constexpr double kFirstRetrySeconds = 5, kLongestRetrySeconds = 300;

  const std::deque<AnalyticsRecord>& records() const { return records_; }
  // The events among them, for the state dump.
  nlohmann::json dump() const;
  // Rows recorded (this run or earlier) that the collector has not taken yet.
  size_t unsent() const { return outbox_.size(); }
  // Posts what waits now, without waiting for a full batch (a retry still waits its turn).
  void flush();
  const std::string& session_id() const { return session_id_; }

 private:
  struct Posted;
  void record(AnalyticsRecord record);
  void write_line(const std::string& line);
  std::string row_line(const AnalyticsRecord& r, const std::string& utc) const;
  void open_outbox();
  // Each frame: drops what is past the caps, then posts the next batch when one is due.
  void pump();
  void drop_past_caps();
  void settle(size_t rows);
  void posted(size_t rows, const std::string& why);

  World& world_;
  LocalAnalyticsOptions options_;
  Worker* worker_;
  AppendFile file_;
  bool file_failed_ = false;
  std::deque<AnalyticsRecord> records_;
  std::string session_id_;
  uint64_t seq_ = 0;

  std::deque<OutboxRow> outbox_;
  std::unique_ptr<OutboxStorage> storage_;  // null: the rows live in memory only
  World::HookToken hook_ = 0;
  size_t in_flight_ = 0;  // the oldest rows, posted and not answered yet
  bool flush_ = false;    // post the next batch even if it is not full
  double retry_at_ = 0;   // engine time before which nothing is posted again
  double retry_wait_ = kFirstRetrySeconds;
  bool failing_ = false;  // a failing streak: logged once
  size_t dropped_ = 0;    // rows dropped past the caps, not reported yet
  std::minstd_rand jitter_;
  std::shared_ptr<LocalAnalytics*>
      self_;  // cleared at destruction: answers arriving later are dropped
};

// A new random (version 4) UUID in its text form.
std::string random_uuid();

// Posts `body` to an http(s) address with libcurl, with `headers` ("Name: value" lines); "" or
// the error text (with the address as UrlOpener::for_log gives it). Given up at once when
// `stop` is set. Any answer but 2xx is an error.
std::string post_body(const std::string& url, const std::string& body,
                      const std::vector<std::string>& headers, double timeout_seconds,
                      const std::atomic<bool>* stop = nullptr);

}  // namespace engine::services
