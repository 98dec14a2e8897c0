// Log: information and error lines for people reading what the game did.
//
// Lines go to standard error and, once a file is opened with log::open_file(), to that file, each
// with the local time to the millisecond (the date too in the file).
// Any thread may log. Tests install a log::Capture to read the lines back:
//
//   engine::log::Capture capture;
//   do_something();
//   EXPECT_TRUE(capture.contains_error("Icon number not correct"));
#pragma once

#include <filesystem>
#include <string>
#include <string_view>
#include <vector>

namespace engine::log {

enum class Level { Info, Error };

struct Line {
  Level level;
  std::string text;
};

void info(std::string_view text);
void error(std::string_view text);

// Appends every later line to `path` (created with its folders, private to the user), which
// moves to <path>.1 once it passes 8 MB. Returns false, with an error line on standard error,
// when the file cannot be opened.
bool open_file(const std::filesystem::path& path);
void close_file();

// Off by default for tests that print thousands of lines; errors are always printed.
void set_info_to_stderr(bool on);

// `text` for quoting in a line: at most `max` bytes, cut at a UTF-8 character boundary, with
// the number of bytes left out. A remote value or script line of 100 MB must not become a
// 100 MB log line.
std::string excerpt(std::string_view text, size_t max = 80);

// The error lines about one file (a level file's records, a settings file's keys): the first
// `max` are written, the rest only counted, and one line at the end says how many were left out,
// so a bad file cannot write megabytes of log on every start.
//
//   log::FileErrors errors("Level file game_data.json");
//   for (...) errors.error("Level file game_data.json: record 7 skipped: ...");
class FileErrors {
 public:
  static constexpr size_t kDefaultMax = 20;
  explicit FileErrors(std::string file, size_t max = kDefaultMax)
      : file_(std::move(file)), max_(max) {}
  ~FileErrors();
  FileErrors(const FileErrors&) = delete;
  FileErrors& operator=(const FileErrors&) = delete;

  void error(std::string_view text);
  size_t count() const { return count_; }

 private:
  std::string file_;
  size_t max_, count_ = 0;
};

// The error lines of this run, oldest first (kept for the state dump; capped in length).
std::vector<std::string> recent_errors();

// Collects every line logged while it is alive (from any thread). Captures nest. While one is
// alive, lines are not echoed to standard error.
class Capture {
 public:
  Capture();
  ~Capture();
  Capture(const Capture&) = delete;
  Capture& operator=(const Capture&) = delete;

  std::vector<Line> lines() const;
  std::vector<std::string> errors() const;
  std::vector<std::string> infos() const;
  bool contains(std::string_view fragment) const;
  bool contains_error(std::string_view fragment) const;
  void clear();

 private:
  friend void write(Level, std::string_view);
  void add(Level level, std::string_view text);
  struct State;
  State* state_;
};

}  // namespace engine::log
