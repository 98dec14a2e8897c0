// Files in the store's place that are not the game's store: another application's database, a
// link to one, another database's journal, a table of another make, an empty file, a journal
// index left read-only. None is adopted or written through; the progress that is the game's is
// kept, and what is lost is said.
#include <gtest/gtest.h>
#include <sqlite3.h>
#include <sys/stat.h>

#include <filesystem>
#include <fstream>
#include <functional>
#include <map>
#include <memory>
#include <string>

#include "engine/core/log.h"
#include "engine/io/data_folder.h"
#include "engine/io/fault_injection.h"
#include "engine/io/prefs_store.h"
#include "support/temp_folder.h"

using engine::PrefsStore;
namespace fs = std::filesystem;

namespace {

constexpr long long kOurMark = 0x54696e74;

// Runs `statements` on `file` with a connection of its own (closed at the end, which folds its
// journal in), in WAL mode when asked.
void run_sql(const fs::path& file, const std::string& statements, bool wal = false) {
  sqlite3* db = nullptr;
  ASSERT_EQ(sqlite3_open(file.c_str(), &db), SQLITE_OK);
  char* message = nullptr;
  const std::string all = (wal ? "PRAGMA journal_mode=WAL;" : "") + statements;
  EXPECT_EQ(sqlite3_exec(db, all.c_str(), nullptr, nullptr, &message), SQLITE_OK)
      << (message ? message : "");
  sqlite3_free(message);
  sqlite3_close(db);
}

long long query_number(const fs::path& file, const char* sql) {
  sqlite3* db = nullptr;
  long long out = -1;
  if (sqlite3_open_v2(file.c_str(), &db, SQLITE_OPEN_READONLY, nullptr) == SQLITE_OK) {
    sqlite3_stmt* stmt = nullptr;
    if (sqlite3_prepare_v2(db, sql, -1, &stmt, nullptr) == SQLITE_OK &&
        sqlite3_step(stmt) == SQLITE_ROW)
      out = sqlite3_column_int64(stmt, 0);
    sqlite3_finalize(stmt);
  }
  sqlite3_close(db);
  return out;
}

// Every entry below `folder` (links as links) with a digest of its bytes.
std::map<std::string, std::string> folder_state(const fs::path& folder) {
  std::map<std::string, std::string> out;
  for (const auto& entry : fs::directory_iterator(folder)) {
    const std::string name = entry.path().filename().string();
    if (entry.is_symlink()) {
      out[name] = "-> " + fs::read_symlink(entry.path()).string();
      continue;
    }
    if (!entry.is_regular_file()) {
      out[name] = "<not a file>";  // never read: a FIFO would wait for a writer
      continue;
    }
    const std::string bytes = engine::read_file(entry.path()).value_or("?");
    out[name] =
        std::to_string(bytes.size()) + ":" + std::to_string(std::hash<std::string>{}(bytes));
  }
  return out;
}

class ForeignStore : public testing::Test {
 protected:
  testing_support::TempFolder folder;
  testing_support::TempFolder elsewhere;  // another application's folder
  fs::path file = folder / "prefs.sqlite";

  void save_progress() {
    PrefsStore store(file);
    store.set_int("Level", 7);
    store.set_string("XmasSortedIcons", "3,1,2");
    ASSERT_TRUE(store.commit());
  }
  static void expect_progress(const PrefsStore& store) {
    EXPECT_EQ(store.get_int("Level"), 7);
    EXPECT_EQ(store.get_string("XmasSortedIcons"), "3,1,2");
  }
  // A store that works and bears the game's mark: a value saved now is there at the next start.
  void expect_a_working_store() {
    {
      PrefsStore store(file);
      EXPECT_TRUE(store.is_open());
      store.set_int("After", 1);
    }
    engine::log::Capture capture;
    PrefsStore again(file);
    EXPECT_EQ(again.get_int("After"), 1);
    EXPECT_EQ(capture.errors(), std::vector<std::string>());
    EXPECT_EQ(query_number(file, "PRAGMA application_id"), kOurMark);
  }
};

struct Foreign {
  const char* name;
  // Makes another application's database in `elsewhere` and puts it, or a link to it, in the
  // store's place.
  std::function<void(const fs::path& file, const fs::path& elsewhere)> plant;
};

const Foreign kForeign[] = {
    {"linked_to_another_database",
     [](const fs::path& f, const fs::path& e) {
       run_sql(e / "notes.db", "CREATE TABLE notes (x); INSERT INTO notes VALUES ('mine');", true);
       fs::remove(f);
       fs::create_symlink(e / "notes.db", f);
     }},
    {"linked_to_a_store_of_the_game",
     [](const fs::path& f, const fs::path& e) {
       { PrefsStore(e / "prefs.sqlite").set_int("Level", 3); }
       fs::remove(f);
       fs::create_symlink(e / "prefs.sqlite", f);
     }},
    {"replaced_by_a_marked_database",
     [](const fs::path& f, const fs::path&) {
       fs::remove(f);
       run_sql(f,
               "PRAGMA application_id=4660; CREATE TABLE prefs (key TEXT PRIMARY KEY, value);"
               "INSERT INTO prefs VALUES ('Level', 99);");
     }},
    {"replaced_by_a_fifo",  // opened, it would wait for a writer for good
     [](const fs::path& f, const fs::path&) {
       fs::remove(f);
       ASSERT_EQ(::mkfifo(f.c_str(), 0600), 0);
     }},
    {"replaced_by_an_unmarked_database",
     [](const fs::path& f, const fs::path&) {
       fs::remove(f);
       run_sql(f, "CREATE TABLE notes (x); INSERT INTO notes VALUES ('mine');", true);
     }},
};

void PrintTo(const Foreign& foreign, std::ostream* out) {
  *out << foreign.name;
}

class NotTheGames : public ForeignStore, public testing::WithParamInterface<Foreign> {};

// The file is moved aside exactly as it was, whatever it points to is left exactly as it was
// (no table added, no journal mode changed, no journal made next to it), and a fresh store of
// the game's takes its place.
TEST_P(NotTheGames, IsSetAsideUntouchedAndNeverWrittenThrough) {
  save_progress();
  GetParam().plant(file, elsewhere.path());
  const auto theirs = folder_state(elsewhere.path());
  const auto planted = folder_state(folder.path()).at("prefs.sqlite");
  engine::log::Capture capture;
  {
    PrefsStore store(file);
    EXPECT_TRUE(store.is_open());
    EXPECT_EQ(store.recovered_files(), 1);
    EXPECT_FALSE(store.has_key("Level")) << "nothing of the other file is adopted";
    EXPECT_TRUE(capture.contains_error("is not the game's"));
    EXPECT_TRUE(capture.contains_error("kept as " + file.string() + ".not-ours-1"));
  }
  EXPECT_EQ(folder_state(elsewhere.path()), theirs) << "the other application's files changed";
  EXPECT_EQ(folder_state(folder.path()).at("prefs.sqlite.not-ours-1"), planted);
  EXPECT_FALSE(fs::is_symlink(file));
  expect_a_working_store();
}

INSTANTIATE_TEST_SUITE_P(Files, NotTheGames, testing::ValuesIn(kForeign),
                         [](const auto& info) { return std::string(info.param.name); });

// Another database's journal next to the store is kept aside, never replayed over it; the
// store's own journal, left by a run that ended before folding it in, is replayed.
TEST_F(ForeignStore, AnotherDatabasesJournalIsNotReplayedOverTheStore) {
  save_progress();
  const fs::path notes = elsewhere / "notes.db";
  // A journal holding that database's schema page and a table's pages, never folded in.
  sqlite3* other = nullptr;
  ASSERT_EQ(sqlite3_open(notes.c_str(), &other), SQLITE_OK);
  ASSERT_EQ(sqlite3_exec(other,
                         "PRAGMA journal_mode=WAL; PRAGMA wal_autocheckpoint=0;"
                         "CREATE TABLE notes (x); INSERT INTO notes VALUES (randomblob(9000));",
                         nullptr, nullptr, nullptr),
            SQLITE_OK);
  fs::copy_file(notes.string() + "-wal", file.string() + "-wal");
  sqlite3_close(other);

  engine::log::Capture capture;
  {
    PrefsStore store(file);
    expect_progress(store);
    EXPECT_TRUE(capture.contains_error("journal " + file.string() + "-wal belongs to another"));
    EXPECT_TRUE(fs::exists(file.string() + "-wal.not-ours-1"));
  }
  expect_a_working_store();
  expect_progress(PrefsStore(file));
}

TEST_F(ForeignStore, TheStoresOwnJournalIsReplayed) {
  save_progress();
  // A copy of the store and its journal taken while a writer still holds them: what a killed
  // game leaves.
  sqlite3* writer = nullptr;
  ASSERT_EQ(sqlite3_open(file.c_str(), &writer), SQLITE_OK);
  ASSERT_EQ(sqlite3_exec(writer,
                         "PRAGMA wal_autocheckpoint=0; UPDATE prefs SET value = 8 WHERE key = "
                         "'Level';",
                         nullptr, nullptr, nullptr),
            SQLITE_OK);
  const fs::path copy = elsewhere / "prefs.sqlite";
  fs::copy_file(file, copy);
  fs::copy_file(file.string() + "-wal", copy.string() + "-wal");
  sqlite3_close(writer);

  engine::log::Capture capture;
  PrefsStore store(copy);
  EXPECT_EQ(store.get_int("Level"), 8);
  EXPECT_EQ(store.recovered_files(), 0);
  EXPECT_EQ(capture.errors(), std::vector<std::string>());
}

// A store made before the store bore its mark is the game's: opened as it is, and marked.
TEST_F(ForeignStore, AnUnmarkedStoreOfTheGamesOwnMakeIsOpenedAndMarked) {
  run_sql(file,
          "CREATE TABLE prefs (key TEXT PRIMARY KEY NOT NULL, value NOT NULL);"
          "INSERT INTO prefs VALUES ('Level', 7), ('XmasSortedIcons', '3,1,2');",
          true);
  engine::log::Capture capture;
  {
    PrefsStore store(file);
    expect_progress(store);
    EXPECT_EQ(store.recovered_files(), 0);
    EXPECT_EQ(capture.errors(), std::vector<std::string>());
  }
  EXPECT_EQ(query_number(file, "PRAGMA application_id"), kOurMark);
}

// A `prefs` table without its key would take one more row per key at every save: it is set
// aside like a damaged store, its rows (the last of each key) saved into a fresh one that
// stays the size it should.
TEST_F(ForeignStore, APrefsTableWithoutItsKeyIsSetAsideAndStopsGrowing) {
  std::string rows;
  for (int i = 0; i < 28; ++i)
    rows += std::string(rows.empty() ? "" : ",") + "('key" + std::to_string(i) + "', 0)";
  run_sql(file, "CREATE TABLE prefs (key TEXT, value); INSERT INTO prefs VALUES " + rows +
                    "; INSERT INTO prefs VALUES ('key0', 5);");
  engine::log::Capture capture;
  for (int icon = 1; icon <= 6; ++icon) {
    PrefsStore store(file);
    EXPECT_EQ(store.get_int("key0"), icon == 1 ? 5 : icon - 1);
    for (int i = 0; i < 28; ++i) store.set_int("key" + std::to_string(i), icon);
  }
  EXPECT_TRUE(capture.contains_error("kept as " + file.string() + ".corrupt-1"));
  EXPECT_EQ(capture.errors().size(), 1u) << "said once, at the first start";
  EXPECT_EQ(query_number(file, "SELECT count(*) FROM prefs"), 28);
}

// A store cut to nothing has lost the progress it held: that is said, not passed over as a
// first start.
TEST_F(ForeignStore, AnEmptyStoreIsRefusedWithAnErrorLine) {
  save_progress();
  fs::resize_file(file, 0);
  engine::log::Capture capture;
  {
    PrefsStore store(file);
    EXPECT_TRUE(capture.contains_error("an empty file (0 bytes)"));
    EXPECT_TRUE(fs::exists(file.string() + ".corrupt-1"));
  }
  expect_a_working_store();
}

// A journal index left behind read-only (a run that could only read the store) would fail
// every save of every later run: it is made anew, and the run saves.
TEST_F(ForeignStore, AReadOnlyJournalIndexLeftBehindDoesNotStopTheSaves) {
  save_progress();
  const fs::path index = file.string() + "-shm";
  std::ofstream(index, std::ios::binary) << std::string(32768, '\0');
  engine::log::Capture capture;
  {
    engine::fault_injection::Scoped read_only(index, engine::fault_injection::Fault::ReadOnlyFile);
    PrefsStore store(file);
    expect_progress(store);
    store.set_int("Level", 8);
    EXPECT_TRUE(store.commit());
  }
  EXPECT_EQ(capture.errors(), std::vector<std::string>());
  EXPECT_EQ(PrefsStore(file).get_int("Level"), 8);
}

// Changes still unsaved when the store closes after failed commits are gone: the line says how
// many, and which.
TEST_F(ForeignStore, ChangesLostAtTheEndAreCountedAndNamed) {
  save_progress();
  engine::log::Capture capture;
  {
    auto store = std::make_unique<PrefsStore>(file);
    engine::fault_injection::Scoped full(folder.path(), engine::fault_injection::Fault::FullDisk);
    store->set_int("Level", 8);
    store->set_int("Hammers", 2);
    store->delete_key("XmasSortedIcons");
    EXPECT_FALSE(store->commit());
    store.reset();  // the last commit, on the full disk
  }
  EXPECT_TRUE(capture.contains_error(
      "3 changes could not be saved to " + file.string() +
      " after 2 failed attempts and are lost: Hammers, Level, XmasSortedIcons (deleted)"))
      << testing::PrintToString(capture.errors());
  expect_progress(PrefsStore(file));
}

}  // namespace
