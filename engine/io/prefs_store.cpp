#include "engine/io/prefs_store.h"

#include <sqlite3.h>

#include <system_error>

#include "engine/core/log.h"

namespace engine {
namespace fs = std::filesystem;

namespace {

std::string sqlite_error(sqlite3* db, const char* what) {
  return std::string(what) + ": " + (db ? sqlite3_errmsg(db) : "out of memory");
}

bool exec(sqlite3* db, const char* sql, std::string* error) {
  char* message = nullptr;
  if (sqlite3_exec(db, sql, nullptr, nullptr, &message) == SQLITE_OK) return true;
  *error = std::string(sql) + ": " + (message ? message : sqlite3_errmsg(db));
  sqlite3_free(message);
  return false;
}

// The first column of the first row of `sql`, as text.
bool query_text(sqlite3* db, const char* sql, std::string* out, std::string* error) {
  sqlite3_stmt* stmt = nullptr;
  bool ok = sqlite3_prepare_v2(db, sql, -1, &stmt, nullptr) == SQLITE_OK &&
            sqlite3_step(stmt) == SQLITE_ROW;
  if (ok) {
    const unsigned char* text = sqlite3_column_text(stmt, 0);
    *out = text ? reinterpret_cast<const char*>(text) : "";
  } else {
    *error = sqlite_error(db, sql);
  }
  sqlite3_finalize(stmt);
  return ok;
}

}  // namespace

PrefsStore::PrefsStore(fs::path file, int busy_timeout_ms)
    : file_(std::move(file)), busy_timeout_ms_(busy_timeout_ms) {
  std::string error;
  if (open_file(&error) && load(&error)) return;
  int code = db_ ? sqlite3_errcode(db_) : SQLITE_CANTOPEN;
  if (code == SQLITE_BUSY || code == SQLITE_LOCKED) {
    // Another process holds the file (a second copy of the game): it is not broken, leave it.
    log::error("preferences store " + file_.string() + " is in use by another process (" + error +
               "); this run keeps its settings in memory only");
    close();
    values_.clear();
    return;
  }
  log::error("preferences store " + file_.string() + " is unreadable (" + error +
             "); keeping it aside and starting a fresh store");
  close();
  values_.clear();
  move_aside();
  if (open_file(&error) && load(&error)) return;
  log::error("cannot create a fresh preferences store at " + file_.string() + " (" + error +
             "); this run keeps its settings in memory only");
  close();
  values_.clear();
}

PrefsStore::~PrefsStore() {
  detach();
  commit();
  close();
}

bool PrefsStore::open_file(std::string* error) {
  const bool in_memory = file_ == kInMemory;
  std::error_code ec;
  if (!in_memory && file_.has_parent_path()) fs::create_directories(file_.parent_path(), ec);
  if (sqlite3_open_v2(file_.c_str(), &db_, SQLITE_OPEN_READWRITE | SQLITE_OPEN_CREATE, nullptr) !=
      SQLITE_OK) {
    *error = sqlite_error(db_, "open");
    return false;
  }
  sqlite3_busy_timeout(db_, busy_timeout_ms_);
  std::string mode;
  if (!query_text(db_, "PRAGMA journal_mode=WAL", &mode, error)) return false;
  if (mode != (in_memory ? "memory" : "wal")) {
    *error = "journal mode is " + mode + ", not wal";
    return false;
  }
  std::string check;
  if (!exec(db_, "PRAGMA synchronous=FULL", error) ||
      !exec(db_, "CREATE TABLE IF NOT EXISTS prefs (key TEXT PRIMARY KEY NOT NULL, value NOT NULL)",
            error) ||
      !query_text(db_, "PRAGMA quick_check", &check, error))
    return false;
  if (check != "ok") {
    *error = "integrity check: " + check;
    return false;
  }
  const char* upsert = "INSERT OR REPLACE INTO prefs (key, value) VALUES (?1, ?2)";
  const char* erase = "DELETE FROM prefs WHERE key = ?1";
  if (sqlite3_prepare_v2(db_, upsert, -1, &upsert_, nullptr) != SQLITE_OK ||
      sqlite3_prepare_v2(db_, erase, -1, &erase_, nullptr) != SQLITE_OK) {
    *error = sqlite_error(db_, "prepare");
    return false;
  }
  return true;
}

bool PrefsStore::load(std::string* error) {
  sqlite3_stmt* stmt = nullptr;
  if (sqlite3_prepare_v2(db_, "SELECT key, value FROM prefs", -1, &stmt, nullptr) != SQLITE_OK) {
    *error = sqlite_error(db_, "read");
    return false;
  }
  int rc;
  while ((rc = sqlite3_step(stmt)) == SQLITE_ROW) {
    std::string key = reinterpret_cast<const char*>(sqlite3_column_text(stmt, 0));
    if (sqlite3_column_type(stmt, 1) == SQLITE_INTEGER) {
      values_[key] = static_cast<long long>(sqlite3_column_int64(stmt, 1));
    } else {
      const unsigned char* text = sqlite3_column_text(stmt, 1);
      values_[key] = std::string(text ? reinterpret_cast<const char*>(text) : "");
    }
  }
  sqlite3_finalize(stmt);
  if (rc != SQLITE_DONE) {
    *error = sqlite_error(db_, "read");
    return false;
  }
  return true;
}

void PrefsStore::close() {
  sqlite3_finalize(upsert_);
  sqlite3_finalize(erase_);
  upsert_ = erase_ = nullptr;
  if (db_) sqlite3_close(db_);
  db_ = nullptr;
}

void PrefsStore::move_aside() {
  std::error_code ec;
  int n = 1;
  while (fs::exists(file_.string() + ".corrupt-" + std::to_string(n), ec)) ++n;
  std::string aside = file_.string() + ".corrupt-" + std::to_string(n);
  for (const char* suffix : {"", "-wal", "-shm"}) {
    fs::path from = file_.string() + suffix;
    if (!fs::exists(from, ec)) continue;
    fs::rename(from, aside + suffix, ec);
    if (ec) {
      log::error("cannot move " + from.string() + " aside: " + ec.message());
      fs::remove(from, ec);  // a fresh store must not reopen the broken file
    }
  }
  ++recovered_;
  log::error("the unreadable preferences store was kept as " + aside);
}

// ---- World
// ---------------------------------------------------------------------------------------

void PrefsStore::attach(World& world) {
  detach();
  world_ = &world;
  end_hook_ = world.add_hook(FramePhase::EndOfFrame, [this] { commit(); });
  shutdown_hook_ = world.add_hook(FramePhase::Shutdown, [this] {
    commit();
    detach();
  });
  world.set_service<PrefsStore>(this);
}

void PrefsStore::detach() {
  if (!world_) return;
  world_->remove_hook(end_hook_);
  world_->remove_hook(shutdown_hook_);
  if (world_->service<PrefsStore>() == this) world_->set_service<PrefsStore>(nullptr);
  world_ = nullptr;
}

// ---- Values
// ----------------------------------------------------------------------------------------

bool PrefsStore::has_key(const std::string& key) const {
  return values_.count(key) > 0;
}

long long PrefsStore::get_int(const std::string& key) const {
  auto it = values_.find(key);
  if (it == values_.end()) return 0;
  const long long* value = std::get_if<long long>(&it->second);
  return value ? *value : 0;
}

std::string PrefsStore::get_string(const std::string& key) const {
  auto it = values_.find(key);
  if (it == values_.end()) return {};
  const std::string* value = std::get_if<std::string>(&it->second);
  return value ? *value : std::string();
}

void PrefsStore::set(const std::string& key, Value value) {
  values_[key] = value;
  pending_[key] = std::move(value);
}

void PrefsStore::set_int(const std::string& key, long long value) {
  set(key, value);
}
void PrefsStore::set_string(const std::string& key, std::string value) {
  set(key, std::move(value));
}

void PrefsStore::delete_key(const std::string& key) {
  values_.erase(key);
  pending_[key] = std::nullopt;
}

void PrefsStore::delete_all() {
  values_.clear();
  pending_.clear();
  clear_all_ = true;
}

std::vector<PrefsStore::Entry> PrefsStore::entries() const {
  std::vector<Entry> out;
  out.reserve(values_.size());
  for (const auto& [key, value] : values_) out.push_back({key, value});
  return out;
}

// ---- Commit
// ------------------------------------------------------------------------------------------

bool PrefsStore::write_pending(std::string* error) {
  if (!exec(db_, "BEGIN IMMEDIATE", error)) return false;
  bool ok = !clear_all_ || exec(db_, "DELETE FROM prefs", error);
  for (auto it = pending_.begin(); ok && it != pending_.end(); ++it) {
    const auto& [key, value] = *it;
    sqlite3_stmt* stmt = value ? upsert_ : erase_;
    sqlite3_bind_text(stmt, 1, key.data(), int(key.size()), SQLITE_TRANSIENT);
    if (value) {
      if (const long long* number = std::get_if<long long>(&*value)) {
        sqlite3_bind_int64(stmt, 2, *number);
      } else {
        const std::string& text = std::get<std::string>(*value);
        sqlite3_bind_text(stmt, 2, text.data(), int(text.size()), SQLITE_TRANSIENT);
      }
    }
    ok = sqlite3_step(stmt) == SQLITE_DONE;
    if (!ok) *error = sqlite_error(db_, "write");
    sqlite3_reset(stmt);
    sqlite3_clear_bindings(stmt);
  }
  if (ok) ok = exec(db_, "COMMIT", error);
  if (!ok && !sqlite3_get_autocommit(db_)) {
    std::string ignored;
    exec(db_, "ROLLBACK", &ignored);
  }
  return ok;
}

bool PrefsStore::commit() {
  if (!has_pending()) return true;
  std::string error = "the store is not open";
  if (db_ && write_pending(&error)) {
    if (failed_commits_ > 0)
      log::info("preferences store: saved after " + std::to_string(failed_commits_) +
                " failed attempts");
    failed_commits_ = 0;
    pending_.clear();
    clear_all_ = false;
    return true;
  }
  // One line per failing streak, not one per frame; the writes stay pending for the next try.
  if (failed_commits_++ == 0)
    log::error("preferences store: cannot save " + std::to_string(pending_.size()) +
               " changes to " + file_.string() + " (" + error + "); retrying every frame");
  return false;
}

}  // namespace engine
