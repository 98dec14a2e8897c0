#include "engine/io/folder_lock.h"

#include <fcntl.h>
#include <sys/file.h>
#include <unistd.h>

#include <cerrno>
#include <cstdlib>
#include <cstring>

namespace engine {
namespace fs = std::filesystem;

namespace {

// The process id the holder wrote, or 0.
long holder_of(int fd) {
  char text[32] = {};
  const ssize_t n = ::pread(fd, text, sizeof text - 1, 0);
  return n > 0 ? std::strtol(text, nullptr, 10) : 0;
}

}  // namespace

FolderLock::Result FolderLock::acquire(const fs::path& folder, std::string* message) {
  release();
  const fs::path file = folder / kFileName;
  // O_NOFOLLOW: a link planted in the folder is never written through; it is removed, as it
  // is not the game's. O_CLOEXEC: a browser or helper the game starts must not inherit the lock
  // and hold it after the game has gone.
  const int flags = O_RDWR | O_CREAT | O_NOFOLLOW | O_CLOEXEC;
  int fd = ::open(file.c_str(), flags, 0600);
  if (fd < 0 && errno == ELOOP && ::unlink(file.c_str()) == 0)
    fd = ::open(file.c_str(), flags, 0600);
  if (fd < 0) {
    *message = "cannot open " + file.string() + " (" + std::strerror(errno) + ")";
    return Result::Unavailable;
  }
  if (::flock(fd, LOCK_EX | LOCK_NB) != 0) {
    const int error = errno;
    const long holder = error == EWOULDBLOCK ? holder_of(fd) : 0;
    ::close(fd);
    if (error != EWOULDBLOCK) {
      *message = "cannot lock " + file.string() + " (" + std::strerror(error) + ")";
      return Result::Unavailable;
    }
    *message = "another copy of the game" +
               (holder > 0 ? " (process " + std::to_string(holder) + ")" : std::string()) +
               " is using " + folder.string();
    return Result::InUse;
  }
  fd_ = fd;
  const std::string pid = std::to_string(::getpid()) + "\n";
  // Only for the message a second copy shows; the lock holds whether or not this is written.
  const bool noted = ::ftruncate(fd_, 0) == 0 && ::pwrite(fd_, pid.data(), pid.size(), 0) > 0;
  (void)noted;
  return Result::Held;
}

void FolderLock::release() {
  if (fd_ < 0) return;
  ::close(fd_);  // closing the only descriptor releases the flock
  fd_ = -1;
}

}  // namespace engine
