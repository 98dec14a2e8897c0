/*
 * Writes files so that a failure leaves either the old contents or the new, moves files aside
 * under free names, and appends to a file that rotates by size. Guarded steps ask fault injection
 * first, and both injected and real failures leave their reason in errno. why() turns that into
 * the message, so it has to run before another call can change errno. AppendFile counts the bytes
 * itself to decide when to rotate.
 */
#include "engine/io/file_write.h"

#include <fcntl.h>
#include <sys/stat.h>
#include <unistd.h>

#include <cerrno>
#include <cstring>

#include "engine/io/fault_injection.h"

namespace engine {
namespace fs = std::filesystem;
using fault_injection::Op;

namespace {

// The errno of a failed step: the injected one, else the system's.
int failure(Op op, const fs::path& file) {
  // Setting errno lets callers write `failure(...) || ::rename(...)`: an injected fault skips the
  // system call, yet is reported like a real one.
  int injected = fault_injection::check(op, file);
  if (injected) errno = injected;
  return injected;
}

bool write_all(int fd, const fs::path& file, std::string_view bytes) {
  if (failure(Op::Write, file)) return false;
  while (!bytes.empty()) {
    ssize_t n = ::write(fd, bytes.data(), bytes.size());
    if (n < 0 && errno == EINTR) continue;
    if (n <= 0) {
      // A write that returns 0 sets no errno, so why() would otherwise report a stale reason.
      if (n == 0) errno = EIO;
      return false;
    }
    // A write may be partial: if 4 of 10 bytes went out, the next round sends the other 6.
    bytes.remove_prefix(size_t(n));
  }
  return true;
}

std::string why(const char* step, const fs::path& file) {
  return std::string("cannot ") + step + " " + file.string() + ": " + std::strerror(errno);
}

// Makes the rename itself survive a power cut; a folder that cannot be synced changes nothing
// about the file's contents, so it is not a failure.
void sync_folder(const fs::path& file) {
  fs::path folder = file.has_parent_path() ? file.parent_path() : fs::path(".");
  int fd = ::open(folder.c_str(), O_RDONLY | O_DIRECTORY | O_CLOEXEC);
  if (fd < 0) return;
  ::fsync(fd);
  ::close(fd);
}

}  // namespace

bool write_file_atomically(const fs::path& file, std::string_view bytes, std::string* error,
                           unsigned mode) {
  // The temporary file sits beside the target because a rename cannot cross file systems.
  const fs::path tmp = file.string() + ".tmp";
  ::unlink(tmp.c_str());  // a leftover of a killed run, or a planted link (removed, not followed)
  int fd = -1;
  if (!failure(Op::Create, tmp))
    fd = ::open(tmp.c_str(), O_WRONLY | O_CREAT | O_EXCL | O_NOFOLLOW | O_CLOEXEC, mode);
  if (fd < 0) {
    *error = why("create", tmp);
    return false;
  }
  bool ok = true;
  // open() narrows the mode by the umask; fchmod sets it exactly. The fsync must come before the
  // rename, or a power cut could leave the final name on incomplete contents.
  if (::fchmod(fd, mode) != 0 || !write_all(fd, tmp, bytes)) {
    *error = why("write", tmp);
    ok = false;
  } else if (failure(Op::Write, tmp) || ::fsync(fd) != 0) {
    *error = why("sync", tmp);
    ok = false;
  }
  // Closes on every path, but keeps the message of an earlier failure.
  if (::close(fd) != 0 && ok) {
    *error = why("close", tmp);
    ok = false;
  }
  if (ok && (failure(Op::Rename, file) || ::rename(tmp.c_str(), file.c_str()) != 0)) {
    *error = why("replace", file);
    ok = false;
  }
  if (!ok) {
    ::unlink(tmp.c_str());
    return false;
  }
  sync_folder(file);
  return true;
}

std::optional<fs::path> set_aside(const fs::path& file, std::string* error,
                                  std::initializer_list<const char*> companions,
                                  const char* label) {
  std::error_code ec;
  const std::string stem = file.string() + "." + label + "-";
  // Takes the first free number: with label "bad" and a.bad-1 present, the file becomes a.bad-2.
  // symlink_status counts a dangling link as taken too.
  int n = 1;
  while (fs::exists(fs::symlink_status(stem + std::to_string(n), ec))) ++n;
  const fs::path aside = stem + std::to_string(n);
  if (failure(Op::Rename, file) || ::rename(file.c_str(), aside.c_str()) != 0) {
    *error = why("move aside", file);
    return std::nullopt;
  }
  for (const char* suffix : companions) {
    // The suffix goes after the new name, so companion "-x" of a ends up as a.bad-2-x and still
    // pairs with its file.
    const fs::path from = file.string() + suffix;
    if (!fs::exists(fs::symlink_status(from, ec))) continue;
    if (failure(Op::Rename, from) || ::rename(from.c_str(), (aside.string() + suffix).c_str()) != 0)
      ::unlink(from.c_str());  // must not be read with whatever takes the file's place
  }
  sync_folder(file);
  return aside;
}

bool AppendFile::open(const fs::path& file, std::string* error, uint64_t rotate_at) {
  close();
  path_ = file;
  rotate_at_ = rotate_at;
  if (!open_fd(error)) return false;
  // A file already at the limit is rotated at once; a limit of 0 turns rotation off.
  return rotate_at_ == 0 || size_ < rotate_at_ || rotate(error);
}

bool AppendFile::rotate(std::string* error) {
  close();
  const fs::path older = path_.string() + ".1";
  // The rename replaces an earlier ".1", so just one older file is kept.
  if (failure(Op::Rename, path_) || ::rename(path_.c_str(), older.c_str()) != 0) {
    *error = why("rotate", path_);
    return false;
  }
  return open_fd(error);
}

bool AppendFile::open_fd(std::string* error) {
  const fs::path& file = path_;
  // O_NONBLOCK: a FIFO in the file's place must not hold the start until a reader comes.
  if (!failure(Op::Open, file))
    fd_ = ::open(file.c_str(), O_WRONLY | O_APPEND | O_CREAT | O_NOFOLLOW | O_CLOEXEC | O_NONBLOCK,
                 0600);
  // Both callers close() first, so fd_ is still -1 when an injected fault skipped the open.
  if (fd_ < 0) {
    *error = errno == ENXIO ? "cannot open " + file.string() + ": it is a FIFO, not a regular file"
                            : why("open", file);
    return false;
  }
  struct stat info {};
  if (::fstat(fd_, &info) != 0 || !S_ISREG(info.st_mode)) {
    *error = "cannot open " + file.string() + ": it is not a regular file";
    close();
    return false;
  }
  ::fcntl(fd_, F_SETFL, ::fcntl(fd_, F_GETFL) & ~O_NONBLOCK);
  ::fchmod(fd_, 0600);  // a log an older version made readable to all is made private
  size_ = uint64_t(info.st_size);
  return true;
}

bool AppendFile::append(std::string_view bytes, std::string* error) {
  if (fd_ < 0) {
    *error = path_.string() + " is not open";
    return false;
  }
  // With a limit of 100 and 90 bytes in the file, 10 more still fit but 20 rotate first. An empty
  // file is never rotated, so a single oversized piece is written whole.
  if (rotate_at_ && size_ > 0 && size_ + bytes.size() > rotate_at_ && !rotate(error)) return false;
  if (write_all(fd_, path_, bytes)) {
    size_ += bytes.size();
    return true;
  }
  *error = why("write", path_);
  return false;
}

void AppendFile::close() {
  if (fd_ >= 0) ::close(fd_);
  fd_ = -1;
}

}  // namespace engine
