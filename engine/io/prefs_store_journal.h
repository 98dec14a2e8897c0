// How the preferences store keeps its write-ahead log, by platform (prefs_store.cpp).
#pragma once

namespace engine::prefs_store_journal {

// True on the desktop: the log's index is SQLite's shared-memory file (-shm), and a thread of
// the store's own folds the log back into the file, so its syncs never hold up a frame.
// False in the page: its files live in memory, where a mapped file is a private copy rather
// than shared memory, and a sync costs nothing; the one connection keeps the index in its own
// memory (exclusive locking) and folds the log in itself, on the main thread. Every write to
// the files then happens inside a frame, and the page copies them between frames.
bool folds_on_thread();

}  // namespace engine::prefs_store_journal
