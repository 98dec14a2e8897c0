// A test seam: makes the game's own file operations under one folder fail as an unreadable
// file, a read-only folder or a full disk would, so tests reach those paths without root,
// mounts or a disk filled for real. Unarmed (and a single relaxed load per check) in the game.
//
//   engine::fault_injection::Scoped full(folder, engine::fault_injection::Fault::FullDisk);
//   // writes of files under `folder` now fail with ENOSPC, by the store's SQLite connections too
//
// Every writer in engine/io asks check() before the system call it guards; the preferences
// store reaches SQLite's file calls through the same checks.
#pragma once

#include <filesystem>

namespace engine::fault_injection {

enum class Fault {
  Unreadable,      // opening an existing file fails (EACCES)
  ReadOnlyFolder,  // creating, renaming or removing a file fails (EACCES); existing files open
  FullDisk,        // writing, growing or syncing a file fails (ENOSPC); creating works
  ReadOnlyFile,    // opening an existing file to write fails (EACCES), as a file left read-only
                   // or owned by another user would; reading, creating and removing work
};

enum class Op { Open, OpenToWrite, Create, Write, Rename };

// Whether a fault is armed at all (a cheap test before finding a file's name).
bool armed();
// 0, or the errno `op` on `file` must fail with.
int check(Op op, const std::filesystem::path& file);

// `folder` may name a single file too: the fault then applies to that file only.
void arm(const std::filesystem::path& folder, Fault fault);
void disarm();

class Scoped {
 public:
  Scoped(const std::filesystem::path& folder, Fault fault) { arm(folder, fault); }
  ~Scoped() { disarm(); }
  Scoped(const Scoped&) = delete;
  Scoped& operator=(const Scoped&) = delete;
};

}  // namespace engine::fault_injection
