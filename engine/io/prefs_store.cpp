#include "engine/io/prefs_store.h"

#include <sqlite3.h>

#include <atomic>
#include <condition_variable>
#include <mutex>
#include <system_error>
#include <thread>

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

// Log pages after which the log is folded back into the file (SQLite's own default).
constexpr int kCheckpointPages = 1000;

}  // namespace

// ---- Checkpoints ---------------------------------------------------------------------------

// Runs checkpoints when asked, on its own thread and connection. Passive checkpoints never take
// the write lock, so the main thread's commits go on meanwhile.
class PrefsStore::Checkpointer {
 public:
  Checkpointer(fs::path file, std::mutex& writes, const std::atomic<int>& log_pages)
      : file_(std::move(file)),
        writes_(writes),
        log_pages_(log_pages),
        thread_([this] { run(); }) {}
  // Lets a checkpoint under way finish, then closes the connection.
  ~Checkpointer() {
    {
      std::lock_guard lock(mutex_);
      stopping_ = true;
    }
    wake_.notify_one();
    thread_.join();
  }
  Checkpointer(const Checkpointer&) = delete;
  Checkpointer& operator=(const Checkpointer&) = delete;

  void request() {
    {
      std::lock_guard lock(mutex_);
      requested_ = true;
    }
    wake_.notify_one();
  }

 private:
  void run() {
    sqlite3* db = nullptr;
    std::string error;
    if (sqlite3_open_v2(file_.c_str(), &db, SQLITE_OPEN_READWRITE, nullptr) != SQLITE_OK ||
        !exec(db, "PRAGMA synchronous=NORMAL", &error)) {
      log::error("preferences store: cannot open " + file_.string() + " to checkpoint it (" +
                 (error.empty() ? sqlite_error(db, "open") : error) +
                 "); its journal is folded in when the game closes");
      sqlite3_close(db);
      return;
    }
    sqlite3_wal_autocheckpoint(db, 0);  // never inside restart_log's commit, under writes_
    std::unique_lock lock(mutex_);
    for (;;) {
      wake_.wait(lock, [this] { return requested_ || stopping_; });
      if (stopping_) break;
      requested_ = false;
      lock.unlock();
      checkpoint(db);
      lock.lock();
    }
    lock.unlock();
    sqlite3_close(db);
  }

  void checkpoint(sqlite3* db) {
    int in_log = 0, folded = 0;
    const int rc =
        sqlite3_wal_checkpoint_v2(db, nullptr, SQLITE_CHECKPOINT_PASSIVE, &in_log, &folded);
    if (rc == SQLITE_BUSY) return;  // a commit was under way; the next one asks again
    if (rc != SQLITE_OK) {
      // One line per failing streak; the next commit asks again.
      if (failures_++ == 0)
        log::error("preferences store: checkpoint of " + file_.string() + " failed (" +
                   sqlite_error(db, "checkpoint") + "); retrying after the next commits");
      return;
    }
    failures_ = 0;
    if (in_log > 0 && folded == in_log) restart_log(db, in_log);
  }

  // The first commit into a folded log starts it anew, and SQLite syncs the new log header
  // then: make that commit here, with a write that changes nothing, so the sync is not the
  // main thread's. Skipped while the main thread commits, or when it has committed since the
  // checkpoint (the log is no longer all folded); it then restarts the log itself.
  void restart_log(sqlite3* db, int folded) {
    std::unique_lock writing(writes_, std::try_to_lock);
    if (!writing || log_pages_.load() != folded) return;
    std::string version, error;
    bool ok = exec(db, "BEGIN IMMEDIATE", &error) &&
              query_text(db, "PRAGMA user_version", &version, &error) &&
              exec(db, ("PRAGMA user_version=" + version).c_str(), &error) &&
              exec(db, "COMMIT", &error);
    if (!ok && !sqlite3_get_autocommit(db)) exec(db, "ROLLBACK", &error);
  }

  const fs::path file_;
  std::mutex& writes_;                 // held by whoever writes to the store in this process
  const std::atomic<int>& log_pages_;  // the log's length after the main thread's last commit
  std::mutex mutex_;
  std::condition_variable wake_;
  bool requested_ = false, stopping_ = false;
  int failures_ = 0;
  std::thread thread_;  // last: starts once the members above exist
};

int PrefsStore::on_wal_commit(void* store, sqlite3*, const char*, int pages) {
  auto* self = static_cast<PrefsStore*>(store);
  self->log_pages_.store(pages);
  if (pages < kCheckpointPages) return SQLITE_OK;
  if (!self->checkpointer_)
    self->checkpointer_ =
        std::make_unique<Checkpointer>(self->file_, self->writes_, self->log_pages_);
  self->checkpointer_->request();
  return SQLITE_OK;
}

// ---- Opening -------------------------------------------------------------------------------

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
  if (!exec(db_, "PRAGMA synchronous=NORMAL", error) ||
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
  // Replaces SQLite's checkpoint inside the commit, which would fsync on the main thread.
  if (!in_memory) sqlite3_wal_hook(db_, &PrefsStore::on_wal_commit, this);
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
  checkpointer_.reset();  // its connection goes first, so closing ours folds in the whole log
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
  std::unique_lock writing(writes_);
  const bool written = db_ && write_pending(&error);
  writing.unlock();
  if (written) {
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
