// Reading the files the game did not write this run: level files, settings, the account, the
// remote configuration, fonts, sounds, pictures, packages. Every such read goes through here, so a
// directory, a FIFO, a device or a huge file in a file's place is refused with a clear error
// before anything blocks or is allocated:
//
//   std::string error;
//   std::optional<std::string> text = read_file(folder / "services.json", &error, 1 << 20);
//   if (!text) log::error(error + "; the defaults are kept");
//
// A link is followed; what it points to is checked. Opening never waits (a FIFO with no writer
// is refused at once), and no more than `max_bytes` is ever read, whatever the file says.
#pragma once

#include <cstddef>
#include <cstdint>
#include <filesystem>
#include <optional>
#include <string>

namespace engine {

// What any file read here may hold unless its reader says otherwise.
constexpr size_t kMaxReadBytes = 64 * 1024 * 1024;

// The whole file as bytes, or nothing with `error` naming the file and the reason (missing, not a
// regular file, larger than `max_bytes`, unreadable).
std::optional<std::string> read_file(const std::filesystem::path& path,
                                     std::string* error = nullptr,
                                     size_t max_bytes = kMaxReadBytes);

// A read-only descriptor of the regular file at `path`, for a library that reads it itself (a
// zip archive); -1 with `error` otherwise. The caller closes it (or hands it to the library).
int open_regular_file(const std::filesystem::path& path, std::string* error,
                      size_t max_bytes = SIZE_MAX);

}  // namespace engine
