#include "engine/io/prefs_store.h"

#include <sqlite3.h>

#include <fcntl.h>
#include <sys/stat.h>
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
#include "engine/io/prefs_store_journal.h"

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
    if (sqlite3_open_v2(file_.c_str(), &db, SQLITE_OPEN_READWRITE | SQLITE_OPEN_NOFOLLOW,
                        nullptr) != SQLITE_OK ||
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
    if (!injected && exists && (flags & (O_WRONLY | O_RDWR)))
      injected = fault_injection::check(fault_injection::Op::OpenToWrite, file);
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

// The store's mark in SQLite's header (PRAGMA application_id): "Tint".
constexpr uint32_t kApplicationId = 0x54696e74;

std::string hex_id(uint32_t id) {
  char text[16];
  std::snprintf(text, sizeof text, "0x%08x", id);
  return text;
}

enum class Kind { Missing, Link, Folder, Special, Regular };

// What is at `path`, a link not followed.
Kind kind_of(const fs::path& path, uintmax_t* size = nullptr) {
  struct stat st {};
  if (::lstat(path.c_str(), &st) != 0) return Kind::Missing;
  if (size) *size = uintmax_t(st.st_size);
  if (S_ISLNK(st.st_mode)) return Kind::Link;
  if (S_ISDIR(st.st_mode)) return Kind::Folder;
  return S_ISREG(st.st_mode) ? Kind::Regular : Kind::Special;
}

// The application id in a database file's header, read without SQLite (which would replay a
// journal first); nothing when the file cannot be read or is no database.
std::optional<uint32_t> header_application_id(const fs::path& file) {
  if (fault_injection::check(fault_injection::Op::Open, file)) return std::nullopt;
  const int fd = ::open(file.c_str(), O_RDONLY | O_NOFOLLOW | O_CLOEXEC);
  if (fd < 0) return std::nullopt;
  unsigned char header[100];
  const ssize_t n = ::pread(fd, header, sizeof header, 0);
  ::close(fd);
  if (n != ssize_t(sizeof header) || std::memcmp(header, "SQLite format 3", 16) != 0)
    return std::nullopt;
  return uint32_t(header[68]) << 24 | uint32_t(header[69]) << 16 | uint32_t(header[70]) << 8 |
         uint32_t(header[71]);
}

// Whether this process may write to `file` (a file left read-only, or another user's, may not).
bool writable(const fs::path& file) {
  if (fault_injection::check(fault_injection::Op::OpenToWrite, file)) return false;
  const int fd = ::open(file.c_str(), O_RDWR | O_NOFOLLOW | O_CLOEXEC);
  if (fd >= 0) ::close(fd);
  return fd >= 0 || (errno != EACCES && errno != EPERM && errno != EROFS);
}

bool remove_file(const fs::path& file) {
  return !fault_injection::check(fault_injection::Op::Rename, file) && ::unlink(file.c_str()) == 0;
}

enum class Shape { Empty, Ours, OtherPrefs, Foreign };

// What the schema holds: nothing (a new file), exactly the store's table (keyed by `key`) and
// its index, a `prefs` of another make, or only things of another application's. `found` lists
// what is there, for the log. Nothing when the schema cannot be read.
std::optional<Shape> shape_of(sqlite3* db, std::string* found) {
  sqlite3_stmt* stmt = nullptr;
  const char* objects = "SELECT type, name FROM sqlite_master ORDER BY name";
  if (sqlite3_prepare_v2(db, objects, -1, &stmt, nullptr) != SQLITE_OK) return std::nullopt;
  std::set<std::string> names;
  bool prefs = false;
  int rc;
  while ((rc = sqlite3_step(stmt)) == SQLITE_ROW) {
    const auto* type = reinterpret_cast<const char*>(sqlite3_column_text(stmt, 0));
    const auto* name = reinterpret_cast<const char*>(sqlite3_column_text(stmt, 1));
    const std::string object = std::string(type ? type : "?") + " " + (name ? name : "?");
    if (names.size() < 8) *found += (found->empty() ? "" : ", ") + object;
    names.insert(object);
    prefs = prefs || (name && std::string(name) == "prefs");
  }
  sqlite3_finalize(stmt);
  if (rc != SQLITE_DONE) return std::nullopt;
  if (names.empty()) return Shape::Empty;
  if (!prefs) return Shape::Foreign;
  if (names != std::set<std::string>{"table prefs", "index sqlite_autoindex_prefs_1"})
    return Shape::OtherPrefs;
  // Two columns, `key` the whole primary key: what makes INSERT OR REPLACE replace a key's row
  // instead of adding one more at every save.
  std::vector<std::pair<std::string, int>> columns;
  if (sqlite3_prepare_v2(db, "PRAGMA table_info(prefs)", -1, &stmt, nullptr) != SQLITE_OK)
    return std::nullopt;
  while (sqlite3_step(stmt) == SQLITE_ROW) {
    const auto* name = reinterpret_cast<const char*>(sqlite3_column_text(stmt, 1));
    columns.emplace_back(name ? name : "", sqlite3_column_int(stmt, 5));
  }
  sqlite3_finalize(stmt);
  const std::vector<std::pair<std::string, int>> ours = {{"key", 1}, {"value", 0}};
  if (columns == ours) return Shape::Ours;
  *found = "a prefs table with the columns";
  for (const auto& [name, key] : columns) *found += " " + name + (key ? " (key)" : "");
  return Shape::OtherPrefs;
}

// Whether a connection sees the game's store: its mark (or none, with exactly the store's
// table: a store from before the mark) and pages SQLite can read. Nothing when it cannot tell
// (the file is busy or cannot be opened).
std::optional<bool> sees_the_store(sqlite3* db) {
  std::string id, check, found, ignored;
  if (!query_text(db, "PRAGMA application_id", &id, &ignored) ||
      !query_text(db, "PRAGMA quick_check", &check, &ignored)) {
    if (is_damage(sqlite3_extended_errcode(db))) return false;
    return std::nullopt;
  }
  const long long mark = std::strtoll(id.c_str(), nullptr, 10);
  std::optional<Shape> shape = shape_of(db, &found);
  if (!shape) return std::nullopt;
  return check == "ok" && *shape == Shape::Ours && (mark == 0 || mark == kApplicationId);
}

}  // namespace

PrefsStore::PrefsStore(fs::path file, int busy_timeout_ms)
    : file_(std::move(file)), busy_timeout_ms_(busy_timeout_ms) {
  install_fault_seam();
  made_index_ = file_ != kInMemory && kind_of(file_.string() + "-shm") == Kind::Missing;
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
    case Opened::NotOurs:
      replace_foreign(error);
      return;
  }
}

PrefsStore::Opened PrefsStore::open_and_load(std::string* error) {
  damaged_ = not_ours_ = false;
  if (file_ != kInMemory)
    if (std::optional<Opened> found = inspect(error)) return *found;
  if (open_file(error) && load(error)) return Opened::Yes;
  if (not_ours_) return Opened::NotOurs;
  return damaged_ || (db_ && is_damage(sqlite3_extended_errcode(db_))) ? Opened::Damaged
                                                                       : Opened::Unavailable;
}

// A look at the files before SQLite opens them: SQLite would write through a link, replay
// whatever journal it finds next to the file and adopt any database. Nothing when the file may
// be opened; the outcome otherwise. The store's companions need no other process to be
// looking at them: one copy of the game runs on a folder (FolderLock).
std::optional<PrefsStore::Opened> PrefsStore::inspect(std::string* error) {
  clear_companions();
  uintmax_t size = 0;
  switch (kind_of(file_, &size)) {
    case Kind::Missing:
      return std::nullopt;
    case Kind::Folder:
      *error = "a folder, not a database file";
      return Opened::Damaged;
    case Kind::Link: {
      std::error_code ec;
      *error = "a link to " + fs::read_symlink(file_, ec).string() +
               "; the game never writes through a link";
      return Opened::NotOurs;
    }
    case Kind::Special:
      *error = "not a regular file";
      return Opened::NotOurs;
    case Kind::Regular:
      break;
  }
  uintmax_t journal = 0;
  const fs::path wal = file_.string() + "-wal";
  if (kind_of(wal, &journal) != Kind::Regular) journal = 0;
  if (size == 0 && journal == 0) {
    *error = "an empty file (0 bytes)";
    return Opened::Damaged;
  }
  const std::optional<uint32_t> mark = header_application_id(file_);
  if (mark && *mark != 0 && *mark != kApplicationId) {
    *error = "another application's database (application_id " + hex_id(*mark) + ")";
    return Opened::NotOurs;
  }
  if (journal > 0) set_aside_foreign_journal();
  return std::nullopt;
}

// The store's journal and its index: a link in their place (SQLite would write through it) or
// anything but a file is removed; an index this process cannot write (left read-only by a run
// that could only read the store) would fail every save of the run, and is made anew: it holds
// nothing the journal does not.
void PrefsStore::clear_companions() {
  for (const char* suffix : {"-wal", "-shm"}) {
    const fs::path companion = file_.string() + suffix;
    const Kind kind = kind_of(companion);
    if (kind == Kind::Link || kind == Kind::Special) {
      if (remove_file(companion))
        log::error("preferences store: " + companion.string() +
                   " was a link or a special file, not the store's own; it was removed unread");
    } else if (kind == Kind::Regular && std::string(suffix) == "-shm" && !writable(companion)) {
      if (remove_file(companion))
        log::info("preferences store: " + companion.string() +
                  " could not be written (left read-only by an earlier run); it was made anew");
    }
  }
}

// A journal next to the store that is another database's: replayed, it would put that
// database's pages over the store's. Read with the journal the store is no longer the game's,
// read without it it is: the journal is kept aside, not replayed. A journal of the store's own
// always reads back as the store, so it is never taken for another's.
void PrefsStore::set_aside_foreign_journal() {
  auto sees = [this](const char* query) -> std::optional<bool> {
    sqlite3* db = nullptr;
    std::optional<bool> seen;
    if (sqlite3_open_v2(uri_of(file_, query).c_str(), &db, SQLITE_OPEN_READONLY | SQLITE_OPEN_URI,
                        nullptr) == SQLITE_OK)
      seen = sees_the_store(db);
    sqlite3_close(db);
    return seen;
  };
  if (sees("mode=ro") != false || sees("immutable=1") != true) return;
  const fs::path wal = file_.string() + "-wal";
  std::string move_error;
  std::optional<fs::path> aside = set_aside(wal, &move_error, {}, "not-ours");
  if (!aside) {
    log::error("preferences store: the journal " + wal.string() +
               " belongs to another database and cannot be moved aside (" + move_error + ")");
    return;
  }
  ++recovered_;
  remove_file(file_.string() + "-shm");  // the index of that journal
  log::error("preferences store: the journal " + wal.string() +
             " belongs to another database; it was kept as " + aside->string() +
             " and not replayed over the store");
}

// A file that is not the game's store (another application's database, a link, a special
// file) holds none of the game's progress: it is moved aside untouched, with its journal, and a
// fresh store takes its place.
void PrefsStore::replace_foreign(const std::string& error) {
  close();
  values_.clear();
  const std::string found =
      "preferences store " + file_.string() + " is not the game's (" + error + ")";
  std::string move_error;
  std::optional<fs::path> aside = set_aside(file_, &move_error, {"-wal", "-shm"}, "not-ours");
  if (!aside) {
    log::error(found + " and cannot be moved aside (" + move_error +
               "); it is left as it is and this run keeps its settings in memory only");
    return;
  }
  ++recovered_;
  std::string fresh_error;
  if (open_and_load(&fresh_error) != Opened::Yes) {
    close();
    values_.clear();
    log::error(found + "; it was kept as " + aside->string() +
               ", but no fresh store can be made (" + fresh_error +
               "); this run keeps its settings in memory only");
    return;
  }
  log::error(found + "; it was kept as " + aside->string() +
             ", untouched, and a fresh store was made in its place");
}

// The disk is full, a permission is missing or another copy of the game holds the file: none
// of that says the file is bad, and it may clear by the next run. The file is left exactly as it
// is; this run reads what it can from it and keeps its changes in memory.
void PrefsStore::run_in_memory(const std::string& error) {
  const int code = db_ ? sqlite3_extended_errcode(db_) & 0xff : SQLITE_CANTOPEN;
  close();
  values_.clear();
  load_read_only();
  const bool busy = code == SQLITE_BUSY || code == SQLITE_LOCKED;
  // The journal index SQLite made for this run's looks, unless another process shares it now.
  uintmax_t journal = 0;
  if (made_index_ && !busy &&
      (kind_of(file_.string() + "-wal", &journal) == Kind::Missing || journal == 0))
    remove_file(file_.string() + "-shm");
  const std::string why = busy ? " is in use by another process (" : " cannot be used (";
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
  if (sqlite3_open_v2(file_.c_str(), &db, SQLITE_OPEN_READWRITE | SQLITE_OPEN_NOFOLLOW, nullptr) !=
          SQLITE_OK ||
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
  if (!commit()) report_lost();
  close();
}

// The last commit failed: what this run changed and could not save is gone with it. Said with
// the keys, so a player's report tells what was lost.
void PrefsStore::report_lost() const {
  constexpr size_t kNamed = 40;
  std::string keys;
  size_t named = 0;
  for (const auto& [key, value] : pending_) {
    if (named++ == kNamed) break;
    keys += (keys.empty() ? "" : ", ") + key + (value ? "" : " (deleted)");
  }
  if (pending_.size() > kNamed)
    keys += " and " + std::to_string(pending_.size() - kNamed) + " more";
  log::error("preferences store: " + std::to_string(pending_.size()) + " changes" +
             (clear_all_ ? " and the deletion of every setting" : "") + " could not be saved to " +
             file_.string() + " after " + std::to_string(failed_commits_) +
             " failed attempts and are lost" + (keys.empty() ? "" : ": " + keys));
}

bool PrefsStore::open_file(std::string* error) {
  const bool in_memory = file_ == kInMemory;
  std::error_code ec;
  if (!in_memory && file_.has_parent_path()) fs::create_directories(file_.parent_path(), ec);
  const int flags = SQLITE_OPEN_READWRITE | SQLITE_OPEN_CREATE | SQLITE_OPEN_NOFOLLOW;
  if (sqlite3_open_v2(file_.c_str(), &db_, flags, nullptr) != SQLITE_OK) {
    *error = sqlite_error(db_, "open");
    return false;
  }
  sqlite3_busy_timeout(db_, busy_timeout_ms_);
  // Before the first read, which would map the log's index of a store left in WAL mode.
  const bool own_index = !in_memory && !prefs_store_journal::folds_on_thread();
  if (own_index && !exec(db_, "PRAGMA locking_mode=EXCLUSIVE", error)) return false;
  // The file is checked before anything is written to it, so a file that is not ours is set
  // aside exactly as it was found.
  std::string check;
  if (!query_text(db_, "PRAGMA quick_check", &check, error)) return false;
  if (check != "ok") {
    *error = "integrity check: " + check;
    damaged_ = true;
    return false;
  }
  if (!in_memory && !claim(error)) return false;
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
  // Replaces SQLite's checkpoint inside the commit, which would fsync on the main thread; where
  // a sync costs nothing, SQLite's own is kept.
  if (own_index)
    sqlite3_wal_autocheckpoint(db_, kCheckpointPages);
  else if (!in_memory)
    sqlite3_wal_hook(db_, &PrefsStore::on_wal_commit, this);
  // A store that opens but cannot take a write (a read-only file or journal, another connection
  // writing) would fail every save of the run and lose them at the end: found now, the run keeps
  // its settings in memory and says so at its start.
  if (in_memory) return true;
  if (sqlite3_db_readonly(db_, "main") == 1) {
    *error = "the file may only be read";
    return false;
  }
  return exec(db_, "BEGIN IMMEDIATE", error) && exec(db_, "ROLLBACK", error);
}

// Before anything is written: the file must be the game's store, marked as such, or a store
// from before the mark (exactly the store's table), or new; it is then marked. Another
// application's database is not adopted, and a `prefs` table of another make (one without its
// key, where every save would add rows) is treated as damage.
bool PrefsStore::claim(std::string* error) {
  std::string id, found;
  if (!query_text(db_, "PRAGMA application_id", &id, error)) return false;
  const long long mark = std::strtoll(id.c_str(), nullptr, 10);
  if (mark != 0 && mark != kApplicationId) {
    *error = "another application's database (application_id " + hex_id(uint32_t(mark)) + ")";
    not_ours_ = true;
    return false;
  }
  const std::optional<Shape> shape = shape_of(db_, &found);
  if (!shape) {
    *error = sqlite_error(db_, "read the schema");
    return false;
  }
  if (*shape == Shape::Foreign) {
    *error = "another application's database, holding " + found;
    not_ours_ = true;
    return false;
  }
  if (*shape == Shape::OtherPrefs) {
    *error = "a schema not the store's: " + found;
    damaged_ = true;
    return false;
  }
  if (mark == kApplicationId) return true;
  return exec(db_, ("PRAGMA application_id=" + std::to_string(kApplicationId)).c_str(), error);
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
