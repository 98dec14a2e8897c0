#include "engine/io/file_read.h"

#include <fcntl.h>
#include <sys/stat.h>
#include <unistd.h>

#include <cerrno>
#include <cstdint>
#include <cstring>

namespace engine {
namespace fs = std::filesystem;

namespace {

const char* kind_of(mode_t mode) {
  if (S_ISDIR(mode)) return "a directory";
  if (S_ISFIFO(mode)) return "a FIFO";
  if (S_ISCHR(mode) || S_ISBLK(mode)) return "a device";
  if (S_ISSOCK(mode)) return "a socket";
  return "not a regular file";
}

std::string refusal(const fs::path& path, const std::string& why) {
  return "cannot read " + path.string() + ": " + why;
}

}  // namespace

int open_regular_file(const fs::path& path, std::string* error, size_t max_bytes) {
  // O_NONBLOCK: a FIFO opens at once instead of waiting for a writer, and is then refused.
  int fd = ::open(path.c_str(), O_RDONLY | O_NONBLOCK | O_CLOEXEC | O_NOCTTY);
  if (fd < 0) {
    if (error) *error = refusal(path, std::strerror(errno));
    return -1;
  }
  struct stat info {};
  std::string why;
  if (::fstat(fd, &info) != 0) {
    why = std::strerror(errno);
  } else if (!S_ISREG(info.st_mode)) {
    why = std::string("it is ") + kind_of(info.st_mode) + ", not a regular file";
  } else if (uint64_t(info.st_size) > max_bytes) {
    why = "it is " + std::to_string(info.st_size) + " bytes, more than the " +
          std::to_string(max_bytes) + " it may have";
  }
  if (!why.empty()) {
    ::close(fd);
    if (error) *error = refusal(path, why);
    return -1;
  }
  // Reads of a regular file never block anyway; the library that takes it expects blocking.
  ::fcntl(fd, F_SETFL, ::fcntl(fd, F_GETFL) & ~O_NONBLOCK);
  return fd;
}

std::optional<std::string> read_file(const fs::path& path, std::string* error, size_t max_bytes) {
  int fd = open_regular_file(path, error, max_bytes);
  if (fd < 0) return std::nullopt;
  std::string bytes;
  struct stat info {};
  if (::fstat(fd, &info) == 0) bytes.reserve(size_t(info.st_size));
  char buffer[64 * 1024];
  std::string why;
  for (;;) {
    ssize_t n = ::read(fd, buffer, sizeof buffer);
    if (n < 0 && errno == EINTR) continue;
    if (n < 0) {
      why = std::strerror(errno);
      break;
    }
    if (n == 0) break;
    // The file may grow while it is read: the cap holds all the same.
    if (bytes.size() + size_t(n) > max_bytes) {
      why = "it grew past the " + std::to_string(max_bytes) + " bytes it may have";
      break;
    }
    bytes.append(buffer, size_t(n));
  }
  ::close(fd);
  if (!why.empty()) {
    if (error) *error = refusal(path, why);
    return std::nullopt;
  }
  return bytes;
}

}  // namespace engine
