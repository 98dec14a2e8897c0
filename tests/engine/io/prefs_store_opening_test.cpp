// Opening a store that is damaged, or that cannot be used right now: each case has one outcome.
// Damaged files are set aside with every row still readable saved into a fresh store;
// everything else leaves the file exactly as it was and runs in memory for that run.
#include <gtest/gtest.h>
#include <sqlite3.h>

#include <chrono>
#include <climits>
#include <filesystem>
#include <fstream>
#include <functional>
#include <map>
#include <set>

#include "engine/core/log.h"
#include "engine/io/data_folder.h"
#include "engine/io/fault_injection.h"
#include "engine/io/prefs_store.h"
#include "support/temp_folder.h"
#include "support/world_fixture.h"

using engine::PrefsStore;
using engine::fault_injection::Fault;
namespace fs = std::filesystem;

namespace {

// At about 50 bytes a row these fill several 4096-byte pages, so cutting one page off the file
// still leaves rows to read.
constexpr int kKeys = 400;

std::string key_of(int i) {
  return "key" + std::to_string(i);
}
// The number is part of the value, value-7 and thirty v for key7, so a value salvaged under the
// wrong key is noticed.
std::string value_of(int i) {
  return "value-" + std::to_string(i) + std::string(30, 'v');
}

// Closes its connection before returning, so no lock or open handle is left when the store opens
// the file. A failed ASSERT leaves only this helper, not the test that called it.
void sql(const fs::path& file, const std::string& statements) {
  sqlite3* db = nullptr;
  ASSERT_EQ(sqlite3_open(file.c_str(), &db), SQLITE_OK);
  char* message = nullptr;
  EXPECT_EQ(sqlite3_exec(db, statements.c_str(), nullptr, nullptr, &message), SQLITE_OK)
      << (message ? message : "");
  sqlite3_free(message);
  sqlite3_close(db);
}

// The page holding the root of `index_name`, as SQLite numbers pages (from 1).
int root_page(const fs::path& file, const char* index_name) {
  sqlite3* db = nullptr;
  sqlite3_open(file.c_str(), &db);
  sqlite3_stmt* stmt = nullptr;
  sqlite3_prepare_v2(db, "SELECT rootpage FROM sqlite_master WHERE name = ?1", -1, &stmt, nullptr);
  sqlite3_bind_text(stmt, 1, index_name, -1, SQLITE_STATIC);
  // Zero stands for a name that is not there; SQLite counts pages from 1, so it cannot be mistaken
  // for a page.
  int page = sqlite3_step(stmt) == SQLITE_ROW ? sqlite3_column_int(stmt, 0) : 0;
  sqlite3_finalize(stmt);
  sqlite3_close(db);
  return page;
}

// Opening for both reading and writing keeps the other bytes; writing alone would empty the file
// first. The stream closes on return, so the store sees the change.
void overwrite(const fs::path& file, long offset, const std::string& bytes) {
  std::fstream f(file, std::ios::binary | std::ios::in | std::ios::out);
  f.seekp(offset);
  f << bytes;
}

enum class Outcome { Opened, InMemoryUntouched, SetAside };

struct Case {
  const char* name;
  std::function<void(const fs::path& file)> damage;  // applied to a store of kKeys keys
  Outcome outcome;
  int readable;  // keys key0.. that must come through; -1: some
};

const Case kDamages[] = {
    {"garbage",
     [](const fs::path& f) {
       std::ofstream(f, std::ios::binary | std::ios::trunc) << std::string(5000, 'Z');
     },
     Outcome::SetAside, 0},
    {"bad_header", [](const fs::path& f) { overwrite(f, 0, "not a database header!"); },
     Outcome::SetAside, 0},
    {"folder",
     [](const fs::path& f) {
       fs::remove(f);
       fs::create_directory(f);
     },
     Outcome::SetAside, 0},
    {"truncated", [](const fs::path& f) { fs::resize_file(f, fs::file_size(f) - 4096); },
     Outcome::SetAside, -1},
    {"index_page_damaged",
     [](const fs::path& f) {
       int page = root_page(f, "sqlite_autoindex_prefs_1");
       ASSERT_GT(page, 1);
       // Page 3 would start at 2 * 4096 = 8192: the write goes from 8200 up to 12200, past the
       // page's first 8 bytes and short of the next page at 12288. Only the index is hit, so all
       // the rows can still be read from the table.
       overwrite(f, long(page - 1) * 4096 + 8, std::string(4000, '\xee'));
     },
     Outcome::SetAside, kKeys},
    {"null_key",
     [](const fs::path& f) {
       fs::remove(f);
       // SQLite takes NULL in a TEXT primary key unless NOT NULL is declared, so this table is
       // accepted as the store and just the keyless row is passed over.
       sql(f,
           "CREATE TABLE prefs (key TEXT PRIMARY KEY, value NOT NULL);"
           "INSERT INTO prefs VALUES ('key0', 'value-0" +
               std::string(30, 'v') + "'), (NULL, 5);");
     },
     Outcome::Opened, 1},
    {"another_schema",
     [](const fs::path& f) {
       fs::remove(f);
       sql(f, "CREATE TABLE prefs (name TEXT, amount INTEGER); INSERT INTO prefs VALUES ('a', 1);");
     },
     Outcome::SetAside, 0},
    {"view_instead_of_the_table",
     [](const fs::path& f) {
       fs::remove(f);
       // A view has the right columns and can be read, but it cannot take rows, so the store is
       // replaced and both keys are carried over.
       sql(f, "CREATE TABLE old (k TEXT, v); INSERT INTO old VALUES ('key0', 'value-0" +
                  std::string(30, 'v') + "'), ('key1', 'value-1" + std::string(30, 'v') +
                  "');"
                  "CREATE VIEW prefs AS SELECT k AS key, v AS value FROM old;");
     },
     Outcome::SetAside, 2},
};

// Conditions made by the fault-injection seam (the suite runs as root too, where permissions do
// not stop anything), on a healthy store.
struct Condition {
  const char* name;
  Fault fault;
  bool reads_keys;  // whether this run still sees the stored keys
};

// The store does not count as open under any of these; what differs is whether the stored keys can
// still be read into memory.
const Condition kConditions[] = {
    {"unreadable", Fault::Unreadable, false},
    {"read_only_folder", Fault::ReadOnlyFolder, true},
    {"full_disk", Fault::FullDisk, true},
    // Opens, but cannot take a write: found at the start, not at the end of the run.
    {"read_only_file", Fault::ReadOnlyFile, true},
};

// Shared ground for the damage, condition and salvage tests: a store in a temporary folder, a way
// to fill it and ways to compare what came of it. The world comes from the base class and drives
// the test that saves by frames.
class StoreOpening : public testing_support::WorldTest {
 protected:
  testing_support::TempFolder folder;
  fs::path file = folder / "prefs.sqlite";

  // Level is 7 on disk after this; tests write 8 to tell a change of their own run from what was
  // saved.
  void fill() {
    PrefsStore store(file);
    for (int i = 0; i < kKeys; ++i) store.set_string(key_of(i), value_of(i));
    store.set_int("Level", 7);
    ASSERT_TRUE(store.commit());
  }  // closing folds the journal into the file

  // Every file in the folder with its size and a digest of its bytes (a folder as a marker).
  // The empty journal files SQLite makes when it opens a store do not count.
  std::map<std::string, std::string> snapshot() const {
    std::map<std::string, std::string> out;
    for (const auto& entry : fs::directory_iterator(folder.path())) {
      const std::string name = entry.path().filename().string();
      if (entry.is_directory()) {
        out[name] = "<folder>";
        continue;
      }
      std::string bytes = engine::read_file(entry.path()).value_or("?");
      if (bytes.empty() && (name.ends_with("-wal") || name.ends_with("-shm"))) continue;
      out[name] =
          std::to_string(bytes.size()) + ":" + std::to_string(std::hash<std::string>{}(bytes));
    }
    return out;
  }

  // A missing key is only left out of the count, and the caller decides how many there should be;
  // a key that is there with another value fails the test here.
  static int readable_keys(const PrefsStore& store) {
    int n = 0;
    for (int i = 0; i < kKeys; ++i) {
      if (!store.has_key(key_of(i))) continue;
      EXPECT_EQ(store.get_string(key_of(i)), value_of(i)) << "a salvaged value changed";
      ++n;
    }
    return n;
  }
};

class StoreDamage : public StoreOpening, public testing::WithParamInterface<Case> {};

// Fills, closes and damages a store, then opens it twice: the first opening shows the outcome and
// the salvaged keys, the second shows that they reached the file.
TEST_P(StoreDamage, HasItsOneOutcome) {
  const Case& c = GetParam();
  fill();
  c.damage(file);
  const auto before = snapshot();
  engine::log::Capture capture;
  int readable = 0;
  {
    PrefsStore store(file);
    readable = readable_keys(store);
    if (c.outcome == Outcome::Opened) {
      EXPECT_EQ(store.recovered_files(), 0);
      EXPECT_FALSE(fs::exists(file.string() + ".corrupt-1"));
      EXPECT_TRUE(capture.contains_error("skipped a row with no key"));
    } else {
      EXPECT_TRUE(store.is_open());
      EXPECT_EQ(store.recovered_files(), 1);
      EXPECT_TRUE(capture.contains_error("kept as " + file.string() + ".corrupt-1"));
      EXPECT_EQ(snapshot().at("prefs.sqlite.corrupt-1"), before.at("prefs.sqlite"))
          << "the damaged file is kept as it was";
    }
    // No commit follows: closing the store at the end of the block has to save this.
    store.set_int("After", 1);
  }
  if (c.readable >= 0) {
    EXPECT_EQ(readable, c.readable);
  } else {
    EXPECT_GT(readable, 0) << "the pages that are left are read";
  }
  // The salvaged keys were saved: the next start finds them, with no error.
  capture.clear();
  PrefsStore again(file);
  EXPECT_EQ(readable_keys(again), readable);
  EXPECT_EQ(again.get_int("After"), 1);
  // An opened file was kept in place rather than replaced by a fresh one, so its log is not held
  // to this.
  if (c.outcome == Outcome::SetAside) {
    EXPECT_EQ(capture.errors(), std::vector<std::string>());
  }
}

// Test names may hold only letters, digits and underscores and must differ, which binds the name
// of every case in the table.
INSTANTIATE_TEST_SUITE_P(Damages, StoreDamage, testing::ValuesIn(kDamages),
                         [](const auto& info) { return std::string(info.param.name); });

class StoreCondition : public StoreOpening, public testing::WithParamInterface<Condition> {};

TEST_P(StoreCondition, RunsInMemoryAndLeavesTheFileAlone) {
  const Condition& c = GetParam();
  fill();
  const auto before = snapshot();
  engine::log::Capture capture;
  {
    // Declared before the store, so it is lifted after the store has closed and the closing runs
    // under the fault too.
    engine::fault_injection::Scoped fault(folder.path(), c.fault);
    PrefsStore store(file);
    EXPECT_FALSE(store.is_open());
    EXPECT_EQ(store.recovered_files(), 0);
    EXPECT_TRUE(capture.contains_error("left as it is")) << c.name;
    EXPECT_TRUE(capture.contains_error("in memory only"));
    EXPECT_FALSE(capture.contains("kept as"));
    EXPECT_EQ(readable_keys(store), c.reads_keys ? kKeys : 0);
    store.set_int("Level", 8);  // this run's change, in memory
    EXPECT_EQ(store.get_int("Level"), 8);
  }
  EXPECT_EQ(snapshot(), before) << "no file was moved, made or changed";
  // The condition has cleared: the progress is all there.
  capture.clear();
  PrefsStore store(file);
  EXPECT_TRUE(capture.errors().empty());
  EXPECT_EQ(readable_keys(store), kKeys);
  // Level reads 7 again because the 8 was held in memory and went with the first store.
  EXPECT_EQ(store.get_int("Level"), 7);
}

INSTANTIATE_TEST_SUITE_P(Conditions, StoreCondition, testing::ValuesIn(kConditions),
                         [](const auto& info) { return std::string(info.param.name); });

// The rows of a store by the leaf page that holds them, from SQLite's own page statistics: leaves
// in tree order hold the rows in rowid order.
std::map<int, std::map<std::string, std::string>> rows_by_leaf(const fs::path& file) {
  std::map<int, std::map<std::string, std::string>> out;
  sqlite3* db = nullptr;
  sqlite3_open(file.c_str(), &db);
  sqlite3_stmt* leaves = nullptr;
  sqlite3_stmt* rows = nullptr;
  sqlite3_prepare_v2(db,
                     "SELECT pageno, ncell FROM dbstat WHERE name = 'prefs' AND pagetype = 'leaf' "
                     "ORDER BY path",
                     -1, &leaves, nullptr);
  sqlite3_prepare_v2(db, "SELECT key, value FROM prefs ORDER BY rowid", -1, &rows, nullptr);
  // Walks both queries in step: a leaf with 3 cells takes rows 1 to 3, the next leaf begins at row
  // 4. Where SQLite lacks dbstat the first query yields nothing and the map stays empty, which the
  // caller's check on the number of leaves catches.
  while (sqlite3_step(leaves) == SQLITE_ROW)
    for (int cell = sqlite3_column_int(leaves, 1); cell > 0; --cell) {
      if (sqlite3_step(rows) != SQLITE_ROW) break;
      out[sqlite3_column_int(leaves, 0)]
         [reinterpret_cast<const char*>(sqlite3_column_text(rows, 0))] =
             reinterpret_cast<const char*>(sqlite3_column_text(rows, 1));
    }
  sqlite3_finalize(leaves);
  sqlite3_finalize(rows);
  sqlite3_close(db);
  return out;
}

// Damage in the middle of a big store loses the rows of the damaged pages only: the rows after
// them come back too, and nothing comes back that was not stored.
TEST_F(StoreOpening, SalvageReadsEveryUndamagedPageBeforeAndAfterTheDamage) {
  constexpr int kMany = 3000;
  struct Damage {
    const char* name;
    // Damages the file and returns the pages it spoiled.
    std::function<std::set<int>(const fs::path&, const std::vector<int>& leaves)> apply;
  };
  // Spoils a whole page, header included: page 5 is bytes 16384 to 20479. Returns the number so
  // that a set can be built from the calls.
  auto spoil = [](const fs::path& f, int page) {
    overwrite(f, long(page - 1) * 4096, std::string(4096, '\xee'));
    return page;
  };
  const Damage damages[] = {
      {"first_leaf",
       [&](const fs::path& f, const std::vector<int>& leaves) -> std::set<int> {
         return {spoil(f, leaves.front())};
       }},
      {"middle_leaf",
       [&](const fs::path& f, const std::vector<int>& leaves) -> std::set<int> {
         return {spoil(f, leaves[leaves.size() / 2])};
       }},
      {"two_leaves",
       [&](const fs::path& f, const std::vector<int>& leaves) -> std::set<int> {
         return {spoil(f, leaves[leaves.size() / 3]), spoil(f, leaves[leaves.size() / 3 + 1])};
       }},
      {"truncated_to_half",
       [](const fs::path& f, const std::vector<int>&) {
         // Of 41 pages the first 20 stay and 21 to 41 are gone. Pages of the index may be among
         // them, which does no harm, as the set is only looked up by leaf.
         const int pages = int(fs::file_size(f) / 4096);
         fs::resize_file(f, uintmax_t(pages / 2) * 4096);
         std::set<int> gone;
         for (int page = pages / 2 + 1; page <= pages; ++page) gone.insert(page);
         return gone;
       }},
  };
  for (const Damage& damage : damages) {
    SCOPED_TRACE(damage.name);
    // Each damage starts from a new store. Removing a file that is not there is no error, so the
    // first round passes as well.
    fs::remove(file);
    fs::remove(file.string() + ".corrupt-1");
    {
      PrefsStore store(file);
      for (int i = 0; i < kMany; ++i) store.set_string(key_of(i), value_of(i));
      ASSERT_TRUE(store.commit());
    }
    // Read after the store has closed and before the damage: the rows must be in the main file,
    // and the spoiled pages could not be listed later.
    const auto by_leaf = rows_by_leaf(file);
    std::vector<int> leaves;
    for (const auto& [page, rows] : by_leaf) leaves.push_back(page);
    ASSERT_GT(leaves.size(), 20u) << "the rows span many pages";
    const std::set<int> spoiled = damage.apply(file, leaves);
    std::map<std::string, std::string> expected;
    for (const auto& [page, rows] : by_leaf)
      if (!spoiled.count(page)) expected.insert(rows.begin(), rows.end());
    // Some rows must be lost, or the damage missed the table and the comparison below would prove
    // nothing.
    ASSERT_LT(expected.size(), size_t(kMany));

    engine::log::Capture capture;
    PrefsStore store(file);
    EXPECT_EQ(store.recovered_files(), 1);
    std::map<std::string, std::string> salvaged;
    for (const PrefsStore::Entry& entry : store.entries())
      salvaged[entry.key] = std::get<std::string>(entry.value);
    EXPECT_EQ(salvaged.size(), expected.size());
    EXPECT_TRUE(salvaged == expected)
        << "a row of an undamaged page is missing, or one was made up";
  }
}

TEST_F(StoreOpening, ADamagedStoreThatCannotBeMovedIsLeftAndItsRowsReadInMemory) {
  fill();
  fs::remove(file);
  sql(file,
      "CREATE TABLE old (k TEXT, v); INSERT INTO old VALUES ('Level', 7);"
      "CREATE VIEW prefs AS SELECT k AS key, v AS value FROM old;");
  const auto before = snapshot();
  engine::log::Capture capture;
  {
    engine::fault_injection::Scoped fault(folder.path(), Fault::ReadOnlyFolder);
    PrefsStore store(file);
    EXPECT_EQ(store.recovered_files(), 0);
    EXPECT_FALSE(capture.contains("kept as")) << "said only when the move happened";
    EXPECT_TRUE(capture.contains_error("cannot be moved aside"));
    EXPECT_EQ(store.get_int("Level"), 7);
  }
  EXPECT_EQ(snapshot(), before);
}

TEST_F(StoreOpening, AFullDiskFailsTheCommitAndKeepsWhatWasSaved) {
  fill();
  PrefsStore store(file);
  store.attach(world);
  engine::log::Capture capture;
  {
    engine::fault_injection::Scoped fault(folder.path(), Fault::FullDisk);
    store.set_int("Level", 8);
    // The attached store commits from the frames, without a call from here; three frames on a full
    // disk may log only one line.
    frames(3);
    EXPECT_TRUE(store.has_pending());
    EXPECT_EQ(capture.errors().size(), 1u);
    EXPECT_TRUE(capture.contains_error("cannot save"));
  }
  // A second store reads the file while the first still holds its change, and only after the fault
  // is lifted, so the 7 comes from disk.
  EXPECT_EQ(PrefsStore(file).get_int("Level"), 7) << "what was saved before is intact";
  frames(1);
  EXPECT_FALSE(store.has_pending()) << "saved once the disk has room";
  EXPECT_EQ(PrefsStore(file).get_int("Level"), 8);
}

}  // namespace

namespace {

TEST(StoreValues, AWronglyTypedValueIsLoggedOncePerKeyAndReadsAsItsDefault) {
  engine::log::Capture capture;
  PrefsStore store(PrefsStore::kInMemory);
  store.set_string("Lifes", "five");
  store.set_int("Name", 3);
  // 1LL << 40 is 1099511627776, above INT_MAX at 2147483647, so the read bounded by int gives
  // nothing while the unbounded one returns it.
  store.set_int("Huge", 1LL << 40);
  EXPECT_EQ(store.get_int("Lifes"), 0);
  EXPECT_EQ(store.get_int("Lifes"), 0);
  EXPECT_EQ(store.get_string("Name"), "");
  EXPECT_EQ(store.find_int("Huge", INT_MIN, INT_MAX), std::nullopt) << "no silent truncation";
  EXPECT_EQ(store.find_int("Huge"), 1LL << 40);
  EXPECT_EQ(capture.errors().size(), 3u) << "once per key, not once per read";
  EXPECT_TRUE(capture.contains_error("Lifes holds text"));
}

TEST(StoreValues, ALockedStoreNeverMakesTheMainThreadWait) {
  testing_support::TempFolder folder;
  const fs::path file = folder / "prefs.sqlite";
  PrefsStore store(file);
  store.set_int("Level", 1);
  ASSERT_TRUE(store.commit());
  sqlite3* other = nullptr;
  ASSERT_EQ(sqlite3_open(file.c_str(), &other), SQLITE_OK);
  // Takes the write lock at once without writing anything, so a commit from the store meets a lock
  // that will not go away by itself.
  ASSERT_EQ(sqlite3_exec(other, "BEGIN IMMEDIATE", nullptr, nullptr, nullptr), SQLITE_OK);
  engine::log::Capture capture;
  store.set_int("Level", 2);
  const auto start = std::chrono::steady_clock::now();
  EXPECT_FALSE(store.commit());
  EXPECT_LT(std::chrono::steady_clock::now() - start, std::chrono::milliseconds(200))
      << "a commit waited for the lock";
  sqlite3_exec(other, "ROLLBACK", nullptr, nullptr, nullptr);
  sqlite3_close(other);
  EXPECT_TRUE(store.commit()) << "retried later";
}

}  // namespace
