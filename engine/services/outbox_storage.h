// Where the analytics rows the collector has not taken yet wait, across quits, kills and days
// offline: an append-only file on the desktop, the browser's local storage on the web
// (outbox_storage_web.cpp). Main thread only. The caller keeps the rows in memory and tells the
// storage what changed; a row is settled (taken, or dropped past the caps) oldest first.
//
// The desktop's file holds one row per line and, after rows were settled, a line
// {"settled":N}: the N oldest rows still waiting are done. A torn last line (a kill mid-write)
// is skipped; a lost settled line only sends its rows again, which the ids deduplicate.
#pragma once

#include <cstdint>
#include <deque>
#include <filesystem>
#include <string>
#include <vector>

#include "engine/io/file_write.h"

namespace engine::services {

struct OutboxRow {
  std::string id;    // the row's UUID
  std::string line;  // the JSON line posted
  int64_t utc = 0;   // seconds since 1970, UTC: when it was recorded
  double time = 0;   // engine time when this run recorded it; 0 for an earlier run's
};

class OutboxStorage {
 public:
  // `file` is the desktop's file; on the web its name keys the rows in the browser's storage.
  explicit OutboxStorage(std::filesystem::path file);
  OutboxStorage(const OutboxStorage&) = delete;
  OutboxStorage& operator=(const OutboxStorage&) = delete;

  // The rows earlier runs left, oldest first, then the storage is ready for add(); false, with
  // `error`, when it cannot be used (the rows then stay in memory only).
  bool open(std::vector<OutboxRow>& rows, std::string* error);
  bool add(const OutboxRow& row, std::string* error);
  // `rows` were the oldest waiting; `left` is what still waits after them.
  bool settle(const std::vector<OutboxRow>& rows, const std::deque<OutboxRow>& left,
              std::string* error);

 private:
  bool rewrite(const std::deque<OutboxRow>& left, std::string* error);

  std::filesystem::path file_;
  AppendFile out_;
  uint64_t live_bytes_ = 0;  // the bytes of the rows still waiting
};

// The seconds since 1970 of a row's "utc" text ("2024-05-01 10:00:00"); 0 when it is not one
// (local_analytics.cpp).
int64_t outbox_utc_seconds(const std::string& text);
// The row a line of the outbox holds, read as LocalAnalytics writes them (the id first, then the
// utc); false for anything else. Reading only those two keeps a start with a full outbox short.
bool outbox_row_of_line(std::string line, OutboxRow& row);

}  // namespace engine::services
