// Writing the files the game keeps, with every failure reported and nothing half-written:
//
// - write_file_atomically() replaces a whole file (account.json, sealed credentials, keys): the
//   bytes go to <file>.tmp, opened with O_CREAT|O_EXCL|O_NOFOLLOW so a link planted there is
//   never followed, are synced, and only then renamed over the file. On any failure the old file
//   is left exactly as it was and the temporary file is removed.
// - set_aside() keeps a damaged file for inspection under a name nothing reads.
// - AppendFile adds lines to a log (the log file, the analytics log), checking each write.
//
//   std::string error;
//   if (!write_file_atomically(folder / "account.json", text, &error)) log::error(error);
#pragma once

#include <cstdint>
#include <filesystem>
#include <initializer_list>
#include <optional>
#include <string>
#include <string_view>

namespace engine {

// `mode` is the new file's permissions: private to the user by default, as everything in the
// user data folder is. False, with `error` saying which
// step failed and why, when the file could not be replaced; the old one is then untouched.
bool write_file_atomically(const std::filesystem::path& file, std::string_view bytes,
                           std::string* error, unsigned mode = 0600);

// Moves a damaged `file` out of the way as <file>.<label>-<n> (the first free n), with each
// <file><suffix> in `companions` moved to match, so it is kept for inspection and never read
// again. The new name, or nothing (with `error`) when the file could not be moved: it is then
// exactly where it was. A companion that cannot be moved is removed.
std::optional<std::filesystem::path> set_aside(const std::filesystem::path& file,
                                               std::string* error,
                                               std::initializer_list<const char*> companions = {},
                                               const char* label = "corrupt");

class AppendFile {
 public:
  AppendFile() = default;
  ~AppendFile() { close(); }
  AppendFile(const AppendFile&) = delete;
  AppendFile& operator=(const AppendFile&) = delete;

  // Opens (creating, private to the user: 0600) `file` for appending; a link in its place is not
  // followed, and anything but a regular file there (a FIFO, a device) is refused at once.
  // With `rotate_at`, a file that has reached that many bytes (now, or by a later append) is
  // renamed to <file>.1, replacing the one before, and a new file started, so a log never grows
  // without end.
  bool open(const std::filesystem::path& file, std::string* error, uint64_t rotate_at = 0);
  // Writes all of `bytes` at the end, or returns false with `error` (a full disk, a lost mount).
  bool append(std::string_view bytes, std::string* error);
  bool is_open() const { return fd_ >= 0; }
  // The bytes in the file now (it starts again from 0 when it rotates).
  uint64_t size() const { return size_; }
  const std::filesystem::path& path() const { return path_; }
  void close();

 private:
  bool open_fd(std::string* error);
  bool rotate(std::string* error);

  int fd_ = -1;
  std::filesystem::path path_;
  uint64_t size_ = 0, rotate_at_ = 0;
};

}  // namespace engine
