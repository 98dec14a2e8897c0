// One copy of the game per user data folder. Two copies on one folder would each keep their own
// copy of the store in memory and the last to save would silently undo the other's progress, so
// the app takes this lock before it opens anything there and a second copy is refused:
//
//   FolderLock lock;
//   std::string why;
//   if (lock.acquire(folders.user_data, &why) == FolderLock::Result::InUse) { /* refuse */ }
//
// On the desktop the lock is an flock() on <folder>/tintwise.lock, held for the run and
// released by the system when the process ends in any way (a crash or a kill included), so a
// stale lock never keeps the game from starting. The file holds the owner's process id, for the
// message. A platform that never runs two copies on one folder at once builds an acquire() that
// always holds.
#pragma once

#include <filesystem>
#include <string>

namespace engine {

class FolderLock {
 public:
  enum class Result {
    Held,         // this process holds it until release() or destruction
    InUse,        // another process holds it; `message` names it
    Unavailable,  // the folder cannot hold a lock (read-only, no locks on its file system)
  };

  FolderLock() = default;
  ~FolderLock() { release(); }
  FolderLock(const FolderLock&) = delete;
  FolderLock& operator=(const FolderLock&) = delete;

  // Never waits. `message` says why for InUse and Unavailable.
  Result acquire(const std::filesystem::path& folder, std::string* message);
  void release();
  bool held() const { return fd_ >= 0; }

  static constexpr const char* kFileName = "tintwise.lock";

 private:
  int fd_ = -1;
};

}  // namespace engine
