// The key-value preferences store: string keys, integer or text values, in one SQLite file
// (WAL journal, synchronous=NORMAL).
//
// Reads come from an in-memory copy, so they see writes at once. Writes are collected and
// committed as one transaction at the end of the frame (and at shutdown), so a killed process
// loses at most the frame in flight and never leaves half of a frame's writes on disk:
//
//   PrefsStore store(folders.user_data / "prefs.sqlite");
//   store.attach(world);                 // commits each frame; world.service<PrefsStore>()
//   store.set_int("Lifes", 4);           // store.get_int("Lifes") == 4 right away
//
// A commit only appends the frame's pages to the write-ahead log, with no fsync: the log is in
// the operating system's hands once written, so it survives the process being killed; only a
// power cut may roll back the last commits, never half of one. The syncs happen on a thread of
// the store's own, with its own connection: folding the log back into the file (a checkpoint)
// and starting the folded log anew. A commit waits for that thread only if it comes while the
// log is being started anew (one small sync). Closing the store folds in and syncs everything.
//
// The store bears the game's mark in SQLite's header (application_id "Tint"); a store from
// before the mark, holding exactly the store's table, is marked when opened. Before SQLite opens
// anything, the file and its journal are looked at as they are:
// - not the game's (another application's database, a link, a special file): moved aside
//   untouched as <file>.not-ours-<n>, never written through, and a fresh store made;
// - a journal (-wal) that would turn the store into another database when replayed: kept aside
//   as <file>-wal.not-ours-<n>, never replayed; a link or special file in the place of the
//   journal or its index is removed; an index (-shm) this process cannot write is made anew.
//   Nothing else has them open: one copy of the game runs on a folder (folder_lock.h).
// Opening then tells a damaged file from one that cannot be used right now:
// - damaged (not a database, an empty file, a failed integrity check, a schema not ours such as
//   a view or a `prefs` table without its key): every
//   row SQLite can still reach, before and after damaged pages, is saved into a fresh store, and
//   the file is moved aside as
//   <file>.corrupt-<n> (with its -wal and -shm) for inspection;
// - anything else (a full disk, a file or folder the game may not read or write, another
//   process holding it): the file is left exactly as it is, and this run keeps its settings in
//   memory, starting from what a read-only look at the file finds. A store that opens but could
//   not take a write is found here, at the start, not by the saves of the run.
// A commit never waits on the main thread for another connection's lock: it fails (logged once
// per streak) and its writes stay pending, retried next frame. Changes still pending when the
// store closes are lost: the line counts and names them. Main thread only.
#pragma once

#include <atomic>
#include <climits>
#include <filesystem>
#include <map>
#include <memory>
#include <mutex>
#include <optional>
#include <set>
#include <string>
#include <variant>
#include <vector>

#include "engine/core/world.h"

struct sqlite3;
struct sqlite3_stmt;

namespace engine {

class PrefsStore {
 public:
  using Value = std::variant<long long, std::string>;
  struct Entry {
    std::string key;
    Value value;
  };

  // Opens (or creates) the store; recovers from a broken file as described above.
  // `busy_timeout_ms`: how long a commit waits for another connection's lock before failing;
  // none by default, since commits run on the main thread.
  explicit PrefsStore(std::filesystem::path file, int busy_timeout_ms = 0);
  // A store that lives in memory for this run only (benchmarks, a game started without a
  // writable user folder).
  static constexpr const char* kInMemory = ":memory:";
  ~PrefsStore();  // commits what is pending
  PrefsStore(const PrefsStore&) = delete;
  PrefsStore& operator=(const PrefsStore&) = delete;

  // Commits at every EndOfFrame and at Shutdown, and registers as world.service<PrefsStore>().
  void attach(World& world);
  void detach();

  bool has_key(const std::string& key) const;
  // Nothing when absent, or holding text or a number outside min..max (the last two logged,
  // once per key).
  std::optional<long long> find_int(const std::string& key, long long min = LLONG_MIN,
                                    long long max = LLONG_MAX) const;
  std::optional<std::string> find_string(const std::string& key) const;
  // An absent key, or one holding text, reads 0 (the latter logged once).
  long long get_int(const std::string& key) const;
  void set_int(const std::string& key, long long value);
  // An absent key, or one holding an integer, reads "" (the latter logged once).
  std::string get_string(const std::string& key) const;
  void set_string(const std::string& key, std::string value);
  void delete_key(const std::string& key);
  void delete_all();
  // Every entry, sorted by key (the state dump).
  std::vector<Entry> entries() const;

  // Writes the pending changes in one transaction. False (logged, changes kept) on failure.
  bool commit();
  bool has_pending() const { return clear_all_ || !pending_.empty(); }

  const std::filesystem::path& file() const { return file_; }
  // False when not even a fresh store could be made; values then live in memory only.
  bool is_open() const { return db_ != nullptr; }
  // How many damaged or foreign files (a journal included) were moved aside when opening (0
  // normally).
  int recovered_files() const { return recovered_; }

 private:
  class Checkpointer;
  static int on_wal_commit(void* store, sqlite3* db, const char* name, int pages);
  enum class Opened { Yes, Damaged, NotOurs, Unavailable };
  Opened open_and_load(std::string* error);
  std::optional<Opened> inspect(std::string* error);
  void clear_companions();
  void set_aside_foreign_journal();
  void replace_foreign(const std::string& error);
  bool open_file(std::string* error);
  bool claim(std::string* error);
  void report_lost() const;
  bool load(std::string* error);
  std::optional<Entry> read_row(sqlite3_stmt* stmt);
  void load_read_only();
  std::vector<Entry> salvage();
  void run_in_memory(const std::string& error);
  void recover(const std::string& error);
  void report_once(const std::string& key, const std::string& why) const;
  void close();
  void set(const std::string& key, Value value);
  bool write_pending(std::string* error);

  std::filesystem::path file_;
  int busy_timeout_ms_;
  sqlite3* db_ = nullptr;
  sqlite3_stmt* upsert_ = nullptr;
  sqlite3_stmt* erase_ = nullptr;
  std::map<std::string, Value> values_;
  std::map<std::string, std::optional<Value>> pending_;  // nullopt: delete the key
  bool clear_all_ = false;
  int failed_commits_ = 0;
  int recovered_ = 0;
  bool damaged_ = false;                    // the last open found the file itself bad
  bool not_ours_ = false;                   // the last open found another application's file
  bool made_index_ = false;                 // no journal index (-shm) was there before this run
  mutable std::set<std::string> reported_;  // keys whose wrong value was logged
  std::mutex writes_;  // this process's writers: commits here, the checkpointer's log restart
  std::atomic<int> log_pages_{0};               // the log's length after the last commit here
  std::unique_ptr<Checkpointer> checkpointer_;  // started when the log first needs folding
  World* world_ = nullptr;
  World::HookToken end_hook_ = 0, shutdown_hook_ = 0;
};

}  // namespace engine
