/*
 * Exercises a store of integer and text values kept in one SQLite file. Once attached to a World,
 * the store answers reads from what was just set, while the file receives the writes when the
 * frame ends. The tests therefore step with frames() and look into the file over a separate
 * connection. A failed commit keeps its writes pending for a later frame. The rest sets the store
 * against broken and locked files, and against a child process killed while it keeps writing.
 */
#include "engine/io/prefs_store.h"

#include <signal.h>
#include <sqlite3.h>
#include <sys/wait.h>
#include <unistd.h>

#include <filesystem>
#include <fstream>
#include <memory>

#include "engine/core/log.h"
#include "support/frame_wait.h"
#include "support/temp_folder.h"
#include "support/world_fixture.h"

using engine::PrefsStore;
namespace fs = std::filesystem;

namespace {

class PrefsStoreTest : public testing_support::WorldTest {
 protected:
  testing_support::TempFolder folder;
  fs::path file = folder / "prefs.sqlite";

  // Gives a new store on the same file, attached to the fixture's world. Tests that reopen let the
  // previous store go first, by a scope or reset(), so the new one reads from the file.
  std::unique_ptr<PrefsStore> open() {
    auto store = std::make_unique<PrefsStore>(file);
    store->attach(world);
    return store;
  }
  // What another process would read from the file right now.
  static std::optional<std::string> peek(const fs::path& path, const std::string& key) {
    sqlite3* db = nullptr;
    std::optional<std::string> out;
    // A read-only open does not create a missing file, so looking cannot change what is tested. An
    // absent row and a file that does not open both give nullopt.
    if (sqlite3_open_v2(path.c_str(), &db, SQLITE_OPEN_READONLY, nullptr) == SQLITE_OK) {
      sqlite3_stmt* stmt = nullptr;
      sqlite3_prepare_v2(db, "SELECT value FROM prefs WHERE key = ?1", -1, &stmt, nullptr);
      sqlite3_bind_text(stmt, 1, key.c_str(), -1, SQLITE_TRANSIENT);
      // SQLite turns an integer column into text here, so a stored 4 is compared as "4".
      if (sqlite3_step(stmt) == SQLITE_ROW)
        out = reinterpret_cast<const char*>(sqlite3_column_text(stmt, 0));
      sqlite3_finalize(stmt);
    }
    // The handle has to be closed even when opening failed, as SQLite may allocate it all the
    // same.
    sqlite3_close(db);
    return out;
  }
};

TEST_F(PrefsStoreTest, AbsentKeysReadZeroOrEmptyAndTypesDoNotMix) {
  auto store = open();
  EXPECT_FALSE(store->has_key("Lifes"));
  EXPECT_EQ(store->get_int("Lifes"), 0);
  EXPECT_EQ(store->get_string("Lifes"), "");
  store->set_int("Lifes", 3);
  store->set_string("XmasSortedIcons", "3,1,2");
  // SQLite itself would convert 3 to "3"; the store has to give the default instead.
  EXPECT_EQ(store->get_string("Lifes"), "") << "an integer is not text";
  EXPECT_EQ(store->get_int("XmasSortedIcons"), 0) << "text is not an integer";
  store->set_string("Lifes", "x");
  EXPECT_EQ(store->get_int("Lifes"), 0) << "a write replaces the value and its type";
}

TEST_F(PrefsStoreTest, ReadsSeeWritesAtOnceAndValuesSurviveARestart) {
  const std::string tricky = "it's \"quoted\"'); DROP TABLE prefs; --";
  {
    auto store = open();
    store->set_int("Level", 7);
    store->set_int("Negative", -12);
    store->set_int("Big", 1LL << 40);
    store->set_string("lastTimeOpened", "12:30:05");
    store->set_string(tricky, tricky);
    store->set_string("Empty", "");
    EXPECT_EQ(store->get_int("Level"), 7) << "before any commit";
    frames(1);
  }
  auto store = open();
  EXPECT_EQ(store->get_int("Level"), 7);
  EXPECT_EQ(store->get_int("Negative"), -12);
  EXPECT_EQ(store->get_int("Big"), 1LL << 40);
  EXPECT_EQ(store->get_string("lastTimeOpened"), "12:30:05");
  EXPECT_EQ(store->get_string(tricky), tricky) << "keys and values are bound, not spliced";
  // get_string gives "" for an absent key too, so has_key is what tells a stored empty string
  // apart.
  EXPECT_TRUE(store->has_key("Empty"));
  EXPECT_EQ(store->recovered_files(), 0);
}

TEST_F(PrefsStoreTest, WritesReachTheFileAtTheEndOfTheirFrame) {
  auto store = open();
  // Attaching makes the store available as a service of the world.
  EXPECT_EQ(world.service<PrefsStore>(), store.get());
  store->set_int("IconNumber", 4);
  EXPECT_EQ(peek(file, "IconNumber"), std::nullopt) << "nothing is written mid-frame";
  EXPECT_TRUE(store->has_pending());
  frames(1);
  EXPECT_EQ(peek(file, "IconNumber"), "4");
  EXPECT_FALSE(store->has_pending());
}

TEST_F(PrefsStoreTest, ShutdownCommitsTheLastFrame) {
  auto store = open();
  store->set_int("RouletteWaitingTime", 120);
  // No frame has run since the write, so shutdown itself has to commit it.
  world.shutdown();
  EXPECT_EQ(peek(file, "RouletteWaitingTime"), "120");
  EXPECT_EQ(world.service<PrefsStore>(), nullptr) << "detached at shutdown";
}

TEST_F(PrefsStoreTest, DeletesPersistAndDeleteAllClearsEarlierWritesOfTheFrame) {
  {
    auto store = open();
    for (const char* key : {"a", "b", "c"}) store->set_int(key, 1);
    frames(1);
    store->delete_key("a");
    store->delete_key("never-there");  // harmless
    frames(1);
  }
  {
    auto store = open();
    EXPECT_FALSE(store->has_key("a"));
    EXPECT_TRUE(store->has_key("b"));
    // The order within this frame counts: "d" and the keys saved earlier fall to delete_all, while
    // SoundEnabled is set after it and stays.
    store->set_int("d", 1);
    store->delete_all();
    store->set_int("SoundEnabled", 1);  // written after the wipe, in the same frame
    EXPECT_FALSE(store->has_key("b"));
    frames(1);
  }
  auto store = open();
  ASSERT_EQ(store->entries().size(), 1u);
  EXPECT_EQ(store->entries()[0].key, "SoundEnabled");
}

TEST_F(PrefsStoreTest, EntriesListEverythingSortedByKey) {
  auto store = open();
  // Written out of order, so the sorted result cannot come from the order of insertion.
  store->set_string("b", "two");
  store->set_int("a", 1);
  auto entries = store->entries();
  ASSERT_EQ(entries.size(), 2u);
  EXPECT_EQ(entries[0].key, "a");
  EXPECT_EQ(std::get<long long>(entries[0].value), 1);
  EXPECT_EQ(std::get<std::string>(entries[1].value), "two");
}

TEST_F(PrefsStoreTest, AFailedCommitIsLoggedOnceAndRetriedUntilItSucceeds) {
  // With a timeout of 0 a commit against the lock fails at once instead of waiting inside the
  // frame.
  PrefsStore store(file, /*busy_timeout_ms=*/0);
  store.attach(world);
  store.set_int("Hammers", 1);
  frames(1);
  // Another connection holds the write lock: our commits must fail, and keep the writes.
  sqlite3* other = nullptr;
  ASSERT_EQ(sqlite3_open(file.c_str(), &other), SQLITE_OK);
  ASSERT_EQ(sqlite3_exec(other, "BEGIN IMMEDIATE", nullptr, nullptr, nullptr), SQLITE_OK);
  engine::log::Capture capture;
  store.set_int("Hammers", 2);
  // Three frames, three failed commits, one logged error; the newest value stays readable from
  // memory meanwhile.
  frames(3);
  EXPECT_EQ(capture.errors().size(), 1u) << "one line per failing streak, not per frame";
  EXPECT_TRUE(capture.contains_error("cannot save"));
  EXPECT_TRUE(store.has_pending());
  EXPECT_EQ(store.get_int("Hammers"), 2);
  sqlite3_exec(other, "ROLLBACK", nullptr, nullptr, nullptr);
  sqlite3_close(other);
  frames(1);
  EXPECT_FALSE(store.has_pending());
  EXPECT_EQ(peek(file, "Hammers"), "2");
}

TEST_F(PrefsStoreTest, TheJournalIsFoldedIntoTheFileAndClosingLeavesNoJournal) {
  auto store = open();
  const auto before = fs::file_size(file);
  // Big values, so the journal soon grows past the point where it is folded into the file.
  long long frame = 0;
  auto save_frame = [&] {
    ++frame;
    // Ten values of 2000 bytes make about 20 KB a frame. The letter changes with the frame, so
    // frame 27 writes "b" because 27 % 26 is 1.
    for (int k = 0; k < 10; ++k)
      store->set_string("k" + std::to_string(k), std::string(2000, char('a' + frame % 26)));
    store->set_int("frame", frame);
    frames(1);
  };
  while (frame < 400) save_frame();
  // Commits go to the journal first, so growth of the main file shows that a fold took place.
  // Saving goes on because the moment is not fixed.
  ASSERT_TRUE(testing_support::tick_until(world, [&] {
    save_frame();
    return fs::file_size(file) > before;
  })) << "the journal was never folded into the file";
  // Closes the store before the journal file is looked for and before the file is opened again.
  store.reset();
  EXPECT_FALSE(fs::exists(file.string() + "-wal")) << "closing folds in the rest";
  store = open();
  // The number of frames varies from run to run, so the counter shared with the lambda gives the
  // expected value.
  EXPECT_EQ(store->get_int("frame"), frame);
  EXPECT_EQ(store->get_string("k3"), std::string(2000, char('a' + frame % 26)));
}

// ---- Broken files -------------------------------------------------------------------------------

struct Damage {
  const char* name;
  void (*apply)(const fs::path& file);
};

void overwrite_with_junk(const fs::path& file) {
  // Truncating first leaves nothing of an earlier store, and the 5000 filler bytes do not begin
  // with an SQLite header.
  std::ofstream(file, std::ios::binary | std::ios::trunc) << std::string(5000, '\x5a') << "junk";
}
// The damages and their outcomes are the tables of prefs_store_opening_test.cpp.

TEST_F(PrefsStoreTest, EachBrokenFileGetsItsOwnNameAside) {
  // Round 2 spoils the new store that round 1 left at the same path, so its copy must become
  // .corrupt-2 beside .corrupt-1.
  for (int round = 1; round <= 2; ++round) {
    overwrite_with_junk(file);
    engine::log::Capture capture;
    PrefsStore store(file);
    EXPECT_TRUE(fs::exists(file.string() + ".corrupt-" + std::to_string(round)));
  }
}

TEST_F(PrefsStoreTest, WithNoWritableFolderValuesLiveInMemory) {
  overwrite_with_junk(folder / "blocker");
  engine::log::Capture capture;
  PrefsStore store(folder / "blocker" / "prefs.sqlite");  // its folder is a file
  EXPECT_FALSE(store.is_open());
  EXPECT_TRUE(capture.contains_error("in memory only"));
  store.set_int("Level", 2);
  EXPECT_EQ(store.get_int("Level"), 2);
  // False because there is no file to save to, so the write stays pending. A store opened with
  // kInMemory returns true from commit().
  EXPECT_FALSE(store.commit());
  EXPECT_TRUE(store.has_pending());
}

TEST_F(PrefsStoreTest, AStoreLockedByAnotherProcessIsLeftAloneNotMovedAside) {
  // The temporary store is destroyed at the end of this statement, so closing it is what saves
  // Level.
  open()->set_int("Level", 3);
  frames(1);
  sqlite3* other = nullptr;
  ASSERT_EQ(sqlite3_open(file.c_str(), &other), SQLITE_OK);
  // Exclusive locking mode with a write under way keeps readers out too, unlike BEGIN IMMEDIATE,
  // so the store cannot even be opened.
  ASSERT_EQ(sqlite3_exec(other,
                         "PRAGMA locking_mode=EXCLUSIVE; BEGIN EXCLUSIVE; "
                         "INSERT OR REPLACE INTO prefs VALUES ('x', 1);",
                         nullptr, nullptr, nullptr),
            SQLITE_OK);
  {
    engine::log::Capture capture;
    PrefsStore store(file, /*busy_timeout_ms=*/0);
    EXPECT_TRUE(capture.contains_error("in use by another process"));
    EXPECT_FALSE(store.is_open());
    EXPECT_EQ(store.recovered_files(), 0);
    EXPECT_FALSE(fs::exists(file.string() + ".corrupt-1"));
  }
  sqlite3_exec(other, "ROLLBACK", nullptr, nullptr, nullptr);
  sqlite3_close(other);
  EXPECT_EQ(open()->get_int("Level"), 3);
}

// ---- Crashes ------------------------------------------------------------------------------------

constexpr int kKeysPerFrame = 21;

// k0, k1, ... (appended: g++ 12 warns falsely about `"k" + std::to_string(k)` at -O3).
std::string key(int k) {
  return std::string("k").append(std::to_string(k));
}

// Runs frames that each write the frame number under every key, reporting each committed frame
// on `report`, until killed.
[[noreturn]] void run_until_killed(const fs::path& file, int report) {
  engine::World world(std::make_unique<engine::FixedStepClock>(testing_support::kStep));
  PrefsStore store(file);
  store.attach(world);
  // Carries on after the last frame found on disk. An absent k0 reads 0, so the first child starts
  // at 1 and the numbers keep rising over the rounds.
  for (long long frame = store.get_int("k0") + 1;; ++frame) {
    // The 21 keys get the same number in one frame, so a half-written commit would show as keys
    // that differ.
    for (int k = 0; k < kKeysPerFrame; ++k) store.set_int(key(k), frame);
    world.tick();
    // Reported after tick() has committed, so a number seen by the parent is already saved. _exit
    // leaves without running the test program's own cleanup in the child.
    if (write(report, &frame, sizeof frame) != sizeof frame) _exit(1);
  }
}

TEST_F(PrefsStoreTest, AKilledProcessLosesNoCommittedFrameAndLeavesAReadableStore) {
  long long last_reported = 0;
  for (int round = 0; round < 7; ++round) {
    int pipe_fds[2];
    ASSERT_EQ(pipe(pipe_fds), 0);
    pid_t child = fork();
    ASSERT_GE(child, 0);
    if (child == 0) {
      close(pipe_fds[0]);
      run_until_killed(file, pipe_fds[1]);
    }
    // While the parent held a write end, read() would block forever after the child's death;
    // closed, it returns 0 and the check below fails.
    close(pipe_fds[1]);
    // Kill at a different point each round: after 1, 4, 7, ... reported commits, and the child
    // is usually inside its next frame's transaction by then. The last round runs long enough
    // for the journal to be folded into the file meanwhile.
    const int reports = round < 6 ? 1 + round * 3 : 1500;
    for (int i = 0; i < reports; ++i) {
      long long frame = 0;
      ASSERT_EQ(read(pipe_fds[0], &frame, sizeof frame), ssize_t(sizeof frame)) << "child died";
      last_reported = frame;
    }
    kill(child, SIGKILL);
    int status = 0;
    // Waits until the child is really gone, so its locks on the file are released before the store
    // is opened here.
    waitpid(child, &status, 0);
    close(pipe_fds[0]);
    ASSERT_TRUE(WIFSIGNALED(status));

    engine::log::Capture capture;
    PrefsStore store(file);
    // The message, with its [0], is evaluated only when the check fails, and then there is at
    // least one error.
    EXPECT_TRUE(capture.errors().empty()) << "round " << round << ": " << capture.errors()[0];
    EXPECT_EQ(store.recovered_files(), 0);
    long long frame = store.get_int("k0");
    // May be higher than the last number read, because the child can commit further frames before
    // the kill reaches it.
    EXPECT_GE(frame, last_reported) << "a committed frame was lost";
    for (int k = 0; k < kKeysPerFrame; ++k)
      EXPECT_EQ(store.get_int(key(k)), frame) << "half a frame on disk";
  }
}

}  // namespace

TEST(PrefsStoreMemory, InMemoryStoreWorksWithoutErrors) {
  engine::log::Capture capture;
  engine::PrefsStore store(engine::PrefsStore::kInMemory);
  EXPECT_TRUE(store.is_open());
  store.set_int("Lifes", 3);
  EXPECT_TRUE(store.commit());
  EXPECT_EQ(store.get_int("Lifes"), 3);
  EXPECT_TRUE(capture.errors().empty());
  // The name that selects memory must not be taken as a path and leave a file in the working
  // folder.
  EXPECT_FALSE(std::filesystem::exists(engine::PrefsStore::kInMemory));
}
