#include "engine/io/prefs_store.h"

#include <sqlite3.h>

#include <fcntl.h>
#include <unistd.h>

#include <algorithm>
#include <atomic>
#include <cctype>
#include <climits>
#include <condition_variable>
#include <cstdint>
#include <cstdio>
#include <cstring>
#include <mutex>
#include <system_error>
#include <thread>

#include "engine/core/log.h"
#include "engine/io/fault_injection.h"
#include "engine/io/file_write.h"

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

namespace {

// SQLite's own file calls, routed through the fault-injection seam so tests can make the disk
// full or a file unreadable for the store too. Installed once; without an armed fault each call
// costs one load.
using OpenCall = int (*)(const char*, int, int);
using WriteCall = ssize_t (*)(int, const void*, size_t);
using PwriteCall = ssize_t (*)(int, const void*, size_t, off64_t);
using TruncateCall = int (*)(int, off_t);
OpenCall real_open;
WriteCall real_write;
PwriteCall real_pwrite;
TruncateCall real_truncate;

int injected_for_fd(int fd) {
  if (!fault_injection::armed()) return 0;
  char name[4096];
  ssize_t n = ::readlink(("/proc/self/fd/" + std::to_string(fd)).c_str(), name, sizeof name - 1);
  if (n <= 0) return 0;
  return fault_injection::check(fault_injection::Op::Write, std::string(name, size_t(n)));
}

int seam_open(const char* file, int flags, int mode) {
  if (fault_injection::armed()) {
    std::error_code ec;
    const bool exists = fs::exists(file, ec);
    int injected = fault_injection::check(
        exists ? fault_injection::Op::Open : fault_injection::Op::Create, file);
    if (injected) {
      errno = injected;
      return -1;
    }
  }
  return real_open(file, flags, mode);
}
ssize_t seam_write(int fd, const void* bytes, size_t size) {
  if (int injected = injected_for_fd(fd)) return errno = injected, -1;
  return real_write(fd, bytes, size);
}
ssize_t seam_pwrite(int fd, const void* bytes, size_t size, off64_t at) {
  if (int injected = injected_for_fd(fd)) return errno = injected, -1;
  return real_pwrite(fd, bytes, size, at);
}
int seam_truncate(int fd, off_t size) {
  if (int injected = injected_for_fd(fd)) return errno = injected, -1;
  return real_truncate(fd, size);
}

void install_fault_seam() {
  static std::once_flag once;
  std::call_once(once, [] {
    sqlite3_vfs* vfs = sqlite3_vfs_find(nullptr);
    if (!vfs || vfs->iVersion < 3 || !vfs->xSetSystemCall) return;
    auto swap = [&](const char* name, auto& real, auto seam) {
      auto current =
          reinterpret_cast<std::remove_reference_t<decltype(real)>>(vfs->xGetSystemCall(vfs, name));
      if (!current) return;
      real = current;
      vfs->xSetSystemCall(vfs, name, reinterpret_cast<sqlite3_syscall_ptr>(seam));
    };
    swap("open", real_open, &seam_open);
    swap("write", real_write, &seam_write);
    swap("pwrite64", real_pwrite, &seam_pwrite);
    swap("ftruncate", real_truncate, &seam_truncate);
  });
}

// A failure that says the file itself is bad, as opposed to the disk, the permissions or
// another process being in the way. Only a bad file is ever moved aside.
bool is_damage(int code) {
  code &= 0xff;
  // SQLITE_ERROR comes from our own, known-good statements only when the schema is not ours
  // (a view, other columns).
  return code == SQLITE_CORRUPT || code == SQLITE_NOTADB || code == SQLITE_ERROR ||
         code == SQLITE_SCHEMA || code == SQLITE_MISMATCH || code == SQLITE_CONSTRAINT;
}

// A file name as an SQLite URI path.
std::string uri_of(const fs::path& file, const char* query) {
  std::string uri = "file:";
  for (unsigned char c : fs::absolute(file).string()) {
    if (std::isalnum(c) || std::strchr("/-_.~", c)) {
      uri += char(c);
    } else {
      char hex[4];
      std::snprintf(hex, sizeof hex, "%%%02X", c);
      uri += hex;
    }
  }
  return uri + "?" + query;
}

}  // namespace

PrefsStore::PrefsStore(fs::path file, int busy_timeout_ms)
    : file_(std::move(file)), busy_timeout_ms_(busy_timeout_ms) {
  install_fault_seam();
  std::string error;
  switch (open_and_load(&error)) {
    case Opened::Yes:
      return;
    case Opened::Unavailable:
      run_in_memory(error);
      return;
    case Opened::Damaged:
      recover(error);
      return;
  }
}

PrefsStore::Opened PrefsStore::open_and_load(std::string* error) {
  std::error_code ec;
  if (file_ != kInMemory && fs::is_directory(file_, ec)) {
    *error = "a folder, not a database file";
    return Opened::Damaged;
  }
  damaged_ = false;
  if (open_file(error) && load(error)) return Opened::Yes;
  return damaged_ || (db_ && is_damage(sqlite3_extended_errcode(db_))) ? Opened::Damaged
                                                                       : Opened::Unavailable;
}

// The disk is full, a permission is missing or another copy of the game holds the file: none
// of that says the file is bad, and it may clear by the next run. The file is left exactly as it
// is; this run reads what it can from it and keeps its changes in memory.
void PrefsStore::run_in_memory(const std::string& error) {
  const int code = db_ ? sqlite3_extended_errcode(db_) & 0xff : SQLITE_CANTOPEN;
  close();
  values_.clear();
  load_read_only();
  const std::string why = code == SQLITE_BUSY || code == SQLITE_LOCKED
                              ? " is in use by another process ("
                              : " cannot be used (";
  log::error("preferences store " + file_.string() + why + error +
             "); it is left as it is and this run keeps its settings in memory only (" +
             std::to_string(values_.size()) + " read from it)");
}

// A read-only look at the file, for a run that cannot write to it.
void PrefsStore::load_read_only() {
  for (const char* query : {"mode=ro", "immutable=1"}) {
    sqlite3* db = nullptr;
    const int flags = SQLITE_OPEN_READONLY | SQLITE_OPEN_URI;
    if (sqlite3_open_v2(uri_of(file_, query).c_str(), &db, flags, nullptr) == SQLITE_OK) {
      std::swap(db, db_);
      std::string ignored;
      const bool read = load(&ignored);
      std::swap(db, db_);
      sqlite3_close(db);
      if (read) return;
    } else {
      sqlite3_close(db);
    }
    values_.clear();
  }
}

namespace {

// Reads rows in rowid order from `from` on until the end (true) or a damaged page (false);
// `next` is left just past the last row read.
template <class Take>
bool read_rowids_from(sqlite3_stmt* stmt, sqlite3_int64 from, sqlite3_int64& next, Take take) {
  sqlite3_reset(stmt);
  sqlite3_bind_int64(stmt, 1, from);
  int rc;
  while ((rc = sqlite3_step(stmt)) == SQLITE_ROW) {
    next = sqlite3_column_int64(stmt, 2);
    take(stmt);
    if (next == INT64_MAX) return true;
    ++next;
  }
  return rc == SQLITE_DONE;
}

// Whether a lookup from `from` on gets past the page that held it: lookups descend from the
// root, so every one below the damaged page's last rowid fails and every one above it succeeds
// (until the next damage).
bool reaches(sqlite3_stmt* stmt, sqlite3_int64 from) {
  sqlite3_reset(stmt);
  sqlite3_bind_int64(stmt, 1, from);
  const int rc = sqlite3_step(stmt);
  return rc == SQLITE_ROW || rc == SQLITE_DONE;
}

// The first rowid past the damage met at `stuck`, found by doubling the step and then halving
// the gap; nothing when no rowid past it can be read. Offsets from `stuck` are unsigned, so the
// whole range of rowids fits.
std::optional<sqlite3_int64> past_damage(sqlite3_stmt* stmt, sqlite3_int64 stuck) {
  const uint64_t room = uint64_t(INT64_MAX) - uint64_t(stuck);
  auto at = [stuck](uint64_t offset) { return sqlite3_int64(uint64_t(stuck) + offset); };
  uint64_t bad = 0, good = 0, step = 1;
  while (!good) {
    if (bad == room) return std::nullopt;
    const uint64_t probe = bad + std::min(step, room - bad);
    if (reaches(stmt, at(probe)))
      good = probe;
    else
      bad = probe;
    if (step < (uint64_t(1) << 62)) step *= 2;
  }
  while (good - bad > 1) {
    const uint64_t mid = bad + (good - bad) / 2;
    (reaches(stmt, at(mid)) ? good : bad) = mid;
  }
  return at(good);
}

}  // namespace

// Every row SQLite can still reach, on a connection of its own (the one that found the damage
// may hold a schema it could not load). Rows are read in rowid order; at a damaged page the walk
// finds the first rowid past it and goes on from there, so the rows after the damage come back
// too. A table without rowids (a view) is read with a plain scan, as far as it goes.
std::vector<PrefsStore::Entry> PrefsStore::salvage() {
  std::vector<Entry> rows;
  sqlite3* db = nullptr;
  sqlite3_stmt* stmt = nullptr;
  std::string ignored;
  auto take = [&](sqlite3_stmt* row) {
    if (std::optional<Entry> entry = read_row(row)) rows.push_back(std::move(*entry));
  };
  // writable_schema lets SQLite read a file shorter than its header says, as far as it goes.
  if (sqlite3_open_v2(file_.c_str(), &db, SQLITE_OPEN_READWRITE, nullptr) != SQLITE_OK ||
      !exec(db, "PRAGMA writable_schema=ON", &ignored)) {
    sqlite3_close(db);
    return rows;
  }
  const char* walk = "SELECT key, value, rowid FROM prefs WHERE rowid >= ?1 ORDER BY rowid";
  std::string type;
  query_text(db, "SELECT type FROM sqlite_master WHERE name = 'prefs'", &type, &ignored);
  if (type == "table" && sqlite3_prepare_v2(db, walk, -1, &stmt, nullptr) == SQLITE_OK) {
    sqlite3_int64 next = INT64_MIN;
    while (!read_rowids_from(stmt, next, next, take)) {
      std::optional<sqlite3_int64> past = past_damage(stmt, next);
      if (!past) break;
      next = *past;
    }
  } else if (sqlite3_prepare_v2(db, "SELECT key, value FROM prefs", -1, &stmt, nullptr) ==
             SQLITE_OK) {
    while (sqlite3_step(stmt) == SQLITE_ROW) take(stmt);
  }
  sqlite3_finalize(stmt);
  sqlite3_close(db);
  return rows;
}

// A damaged file: what can still be read is saved into a fresh store, and the file is kept
// aside (with its journal) for inspection. A file that cannot be moved stays where it is and
// this run keeps the rows it read in memory.
void PrefsStore::recover(const std::string& error) {
  close();
  std::vector<Entry> rows = salvage();
  values_.clear();
  std::string move_error;
  std::optional<fs::path> aside = set_aside(file_, &move_error, {"-wal", "-shm"});
  const std::string damaged = "preferences store " + file_.string() + " is unreadable (" + error +
                              "); " + std::to_string(rows.size()) + " settings could be read";
  if (!aside) {
    log::error(damaged + ", but it cannot be moved aside (" + move_error +
               "); it is left as it is and this run keeps its settings in memory only");
    for (Entry& row : rows) values_[row.key] = std::move(row.value);
    return;
  }
  ++recovered_;
  std::string fresh_error;
  if (open_and_load(&fresh_error) != Opened::Yes) {
    close();
    values_.clear();
    log::error(damaged + " and it was kept as " + aside->string() +
               ", but no fresh store can be made (" + fresh_error +
               "); this run keeps its settings in memory only");
  } else {
    log::error(damaged + " and were saved into a fresh store; the unreadable file was kept as " +
               aside->string());
  }
  for (Entry& row : rows) set(row.key, std::move(row.value));
  commit();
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
  // The file is checked before anything is written to it, so a file that is not ours is set
  // aside exactly as it was found.
  std::string check;
  if (!query_text(db_, "PRAGMA quick_check", &check, error)) return false;
  if (check != "ok") {
    *error = "integrity check: " + check;
    damaged_ = true;
    return false;
  }
  if (!exec(db_, "CREATE TABLE IF NOT EXISTS prefs (key TEXT PRIMARY KEY NOT NULL, value NOT NULL)",
            error))
    return false;
  const char* upsert = "INSERT OR REPLACE INTO prefs (key, value) VALUES (?1, ?2)";
  const char* erase = "DELETE FROM prefs WHERE key = ?1";
  if (sqlite3_prepare_v2(db_, upsert, -1, &upsert_, nullptr) != SQLITE_OK ||
      sqlite3_prepare_v2(db_, erase, -1, &erase_, nullptr) != SQLITE_OK) {
    *error = sqlite_error(db_, "prepare");
    return false;
  }
  std::string mode;
  if (!query_text(db_, "PRAGMA journal_mode=WAL", &mode, error)) return false;
  if (mode != (in_memory ? "memory" : "wal")) {
    *error = "journal mode is " + mode + ", not wal";
    return false;
  }
  if (!exec(db_, "PRAGMA synchronous=NORMAL", error)) return false;
  // Replaces SQLite's checkpoint inside the commit, which would fsync on the main thread.
  if (!in_memory) sqlite3_wal_hook(db_, &PrefsStore::on_wal_commit, this);
  return true;
}

// One row as an entry; nothing, with an error line, for a row no key or value can come from
// (a NULL key written by another program).
std::optional<PrefsStore::Entry> PrefsStore::read_row(sqlite3_stmt* stmt) {
  const auto* key = reinterpret_cast<const char*>(sqlite3_column_text(stmt, 0));
  const int type = sqlite3_column_type(stmt, 1);
  if (!key || type == SQLITE_NULL) {
    log::error("preferences store " + file_.string() + ": skipped a row with " +
               (key ? "no value for the key " + std::string(key) : std::string("no key")));
    return std::nullopt;
  }
  if (type == SQLITE_INTEGER)
    return Entry{key, static_cast<long long>(sqlite3_column_int64(stmt, 1))};
  const unsigned char* text = sqlite3_column_text(stmt, 1);
  return Entry{key, std::string(text ? reinterpret_cast<const char*>(text) : "")};
}

bool PrefsStore::load(std::string* error) {
  sqlite3_stmt* stmt = nullptr;
  if (sqlite3_prepare_v2(db_, "SELECT key, value FROM prefs", -1, &stmt, nullptr) != SQLITE_OK) {
    *error = sqlite_error(db_, "read");
    return false;
  }
  int rc;
  while ((rc = sqlite3_step(stmt)) == SQLITE_ROW)
    if (std::optional<Entry> row = read_row(stmt)) values_[row->key] = std::move(row->value);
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

// A value of the wrong type or range is a file edited by hand or a key reused by mistake:
// said once per key, so a per-frame read does not flood the log.
void PrefsStore::report_once(const std::string& key, const std::string& why) const {
  if (!reported_.insert(key).second) return;
  log::error("preferences store: the key " + key + " " + why + "; its default is used");
}

std::optional<long long> PrefsStore::find_int(const std::string& key, long long min,
                                              long long max) const {
  auto it = values_.find(key);
  if (it == values_.end()) return std::nullopt;
  const long long* value = std::get_if<long long>(&it->second);
  if (!value) {
    report_once(key, "holds text where a whole number belongs");
    return std::nullopt;
  }
  if (*value < min || *value > max) {
    report_once(key, "holds " + std::to_string(*value) + ", outside " + std::to_string(min) + ".." +
                         std::to_string(max));
    return std::nullopt;
  }
  return *value;
}

std::optional<std::string> PrefsStore::find_string(const std::string& key) const {
  auto it = values_.find(key);
  if (it == values_.end()) return std::nullopt;
  const std::string* value = std::get_if<std::string>(&it->second);
  if (!value) {
    report_once(key, "holds a number where text belongs");
    return std::nullopt;
  }
  return *value;
}

long long PrefsStore::get_int(const std::string& key) const {
  return find_int(key).value_or(0);
}

std::string PrefsStore::get_string(const std::string& key) const {
  return find_string(key).value_or(std::string());
}

void PrefsStore::set(const std::string& key, Value value) {
  reported_.erase(key);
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
