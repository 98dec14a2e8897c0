// Analytics kept on this machine: every event, user property and screen name is appended as one
// JSON line to a file in the user data folder, kept in memory for the state dump, and (when a
// collector address is set) posted in batches from a worker thread, never blocking a frame.
//
//   {"kind":"event","name":"levelEnd","time":12.5,"utc":"2024-05-01T10:00:00Z",
//    "params":[{"name":"userID","type":"text","value":""},
//              {"name":"missionLevel","type":"integer","value":12}, ...]}
//
// "time" is engine time (unscaled seconds), so a fixed-step run writes the same values each time.
// A file that cannot be written is reported once; the game goes on and the records stay in memory.
//
// With a collector, <file>.posted holds how many bytes of the file have reached it. Batches are
// posted on the web worker and the mark moves on only once the collector has taken one, so what
// a silent collector, a lost network or a quit left unsent is posted by the next run. (A file
// that rotates meanwhile starts its mark again from 0; what was unsent in <file>.1 is not sent.)
#pragma once

#include <atomic>
#include <deque>
#include <filesystem>
#include <memory>
#include <string>
#include <vector>

#include <nlohmann/json.hpp>

#include "engine/core/world.h"
#include "engine/io/file_write.h"
#include "engine/io/worker.h"
#include "engine/services/analytics.h"

namespace engine::services {

struct AnalyticsRecord {
  std::string kind;  // "event", "user_property" or "screen"
  std::string name;
  std::vector<EventParameter> parameters;  // events; a property's or screen's value as "value"
  double time = 0;

  nlohmann::json to_json() const;
};

struct LocalAnalyticsOptions {
  std::filesystem::path file;  // empty: no file
  std::string collector;       // http(s) address; empty: no posting
  int batch = 20;
  double post_timeout_seconds = 10;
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
  const std::deque<AnalyticsRecord>& records() const { return records_; }
  // The events among them, for the state dump.
  nlohmann::json dump() const;
  // Posts what is waiting now (also done when a batch fills up).
  void flush();

 private:
  void record(AnalyticsRecord record);
  void write_line(const std::string& line);
  // The lines of earlier runs that never reached the collector, queued to be posted first.
  void take_unsent_of_earlier_runs();
  std::filesystem::path posted_mark() const;

  World& world_;
  LocalAnalyticsOptions options_;
  Worker* worker_;
  AppendFile file_;
  bool file_failed_ = false;
  std::deque<AnalyticsRecord> records_;
  std::vector<std::string> unsent_;
  uint64_t unsent_end_ = 0;  // where the last unsent line ends in the file (0: not in it)
  // Set by the first batch of the run that did not get through: the mark stays before it.
  std::shared_ptr<std::atomic<bool>> post_failed_ = std::make_shared<std::atomic<bool>>(false);
};

// Posts `body` (a JSON array) to an http(s) address with libcurl; "" or the error text (with the
// address as log_address() gives it). Given up at once when `stop` is set.
std::string post_json(const std::string& url, const std::string& body, double timeout_seconds,
                      const std::atomic<bool>* stop = nullptr);

}  // namespace engine::services
