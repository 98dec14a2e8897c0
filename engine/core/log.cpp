#include "engine/core/log.h"

#include <algorithm>
#include <chrono>
#include <cstdio>
#include <ctime>
#include <mutex>

#include "engine/io/file_write.h"

namespace engine::log {
namespace {

constexpr size_t kMaxRecentErrors = 200;
// The log file moves to <log>.1 past this size, so it never fills the disk; a run's lines are
// thousands of bytes, so the latest runs stay readable.
constexpr uint64_t kRotateFileAt = 8 * 1024 * 1024;

struct Sinks {
  std::mutex mutex;
  AppendFile file;
  bool file_failed = false;  // reported once on standard error
  bool info_to_stderr = true;
  std::vector<Capture*> captures;
  std::vector<std::string> recent_errors;
};

Sinks& sinks() {
  static Sinks* instance = new Sinks;  // never destroyed: threads may log during exit
  return *instance;
}

// One line stays one line: a newline or terminal escape inside a logged value (a player's name,
// a file's contents) is written as an escape, so it cannot forge lines of its own.
std::string escape_controls(std::string_view text) {
  std::string out;
  out.reserve(text.size());
  for (char c : text) {
    const auto byte = static_cast<unsigned char>(c);
    if (byte >= 0x20 && byte != 0x7f) {
      out += c;
    } else if (c == '\n') {
      out += "\\n";
    } else if (c == '\r') {
      out += "\\r";
    } else if (c == '\t') {
      out += "\\t";
    } else {
      static const char kHex[] = "0123456789abcdef";
      out += "\\x";
      out += kHex[byte >> 4];
      out += kHex[byte & 15];
    }
  }
  return out;
}

// "2026-12-24 12:43:28.123": local wall time to the millisecond, so a log read after a crash or a
// slow start says when each line happened.
std::string timestamp() {
  using namespace std::chrono;
  const auto now = system_clock::now();
  const std::time_t seconds = system_clock::to_time_t(now);
  const auto millis = duration_cast<milliseconds>(now.time_since_epoch()).count() % 1000;
  std::tm local{};
  localtime_r(&seconds, &local);
  char text[40];
  size_t n = std::strftime(text, sizeof text, "%Y-%m-%d %H:%M:%S", &local);
  std::snprintf(text + n, sizeof text - n, ".%03d", static_cast<int>(millis));
  return text;
}

}  // namespace

struct Capture::State {
  mutable std::mutex mutex;
  std::vector<Line> lines;
};

void write(Level level, std::string_view raw) {
  const std::string escaped = escape_controls(raw);
  const std::string_view text = escaped;
  Sinks& s = sinks();
  std::lock_guard lock(s.mutex);
  const char* tag = level == Level::Error ? "error: " : "";
  const std::string when = timestamp();
  // Lines a test captures on purpose stay off the terminal.
  if (s.captures.empty() && (level == Level::Error || s.info_to_stderr)) {
    // The time of day is enough on a terminal; the file keeps the date too.
    std::fprintf(stderr, "%s %s%.*s\n", when.c_str() + 11, tag, static_cast<int>(text.size()),
                 text.data());
  }
  if (s.file.is_open() && !s.file_failed) {
    std::string error;
    if (!s.file.append(when + (level == Level::Error ? " E " : " I ") + escaped + '\n', &error)) {
      s.file_failed = true;  // a full disk: say so once, and keep logging to standard error
      std::fprintf(stderr, "error: %s; logging to standard error only\n", error.c_str());
    }
  }
  if (level == Level::Error) {
    if (s.recent_errors.size() == kMaxRecentErrors) s.recent_errors.erase(s.recent_errors.begin());
    s.recent_errors.emplace_back(text);
  }
  for (Capture* c : s.captures) c->add(level, text);
}

void info(std::string_view text) {
  write(Level::Info, text);
}
void error(std::string_view text) {
  write(Level::Error, text);
}

bool open_file(const std::filesystem::path& path) {
  std::error_code ec;
  std::filesystem::create_directories(path.parent_path(), ec);
  Sinks& s = sinks();
  std::lock_guard lock(s.mutex);
  s.file_failed = false;
  std::string error;
  if (!s.file.open(path, &error, kRotateFileAt)) {
    std::fprintf(stderr, "error: cannot open the log file: %s; logging to standard error only\n",
                 error.c_str());
    return false;
  }
  return true;
}

void close_file() {
  Sinks& s = sinks();
  std::lock_guard lock(s.mutex);
  s.file.close();
}

void set_info_to_stderr(bool on) {
  Sinks& s = sinks();
  std::lock_guard lock(s.mutex);
  s.info_to_stderr = on;
}

std::string excerpt(std::string_view text, size_t max) {
  if (text.size() <= max) return std::string(text);
  size_t cut = max;
  while (cut > 0 && (static_cast<unsigned char>(text[cut]) & 0xC0) == 0x80) --cut;
  return std::string(text.substr(0, cut)) + "... (" + std::to_string(text.size() - cut) +
         " more bytes)";
}

FileErrors::~FileErrors() {
  if (count_ > max_)
    engine::log::error(file_ + ": " + std::to_string(count_ - max_) + " more error" +
                       (count_ - max_ == 1 ? "" : "s") + " like these left out of the log");
}

void FileErrors::error(std::string_view text) {
  if (count_++ < max_) engine::log::error(text);
}

std::vector<std::string> recent_errors() {
  Sinks& s = sinks();
  std::lock_guard lock(s.mutex);
  return s.recent_errors;
}

Capture::Capture() : state_(new State) {
  Sinks& s = sinks();
  std::lock_guard lock(s.mutex);
  s.captures.push_back(this);
}

Capture::~Capture() {
  {
    Sinks& s = sinks();
    std::lock_guard lock(s.mutex);
    std::erase(s.captures, this);
  }
  delete state_;
}

void Capture::add(Level level, std::string_view text) {
  std::lock_guard lock(state_->mutex);
  state_->lines.push_back({level, std::string(text)});
}

std::vector<Line> Capture::lines() const {
  std::lock_guard lock(state_->mutex);
  return state_->lines;
}

std::vector<std::string> Capture::errors() const {
  std::vector<std::string> out;
  for (const Line& l : lines())
    if (l.level == Level::Error) out.push_back(l.text);
  return out;
}

std::vector<std::string> Capture::infos() const {
  std::vector<std::string> out;
  for (const Line& l : lines())
    if (l.level == Level::Info) out.push_back(l.text);
  return out;
}

bool Capture::contains(std::string_view fragment) const {
  auto all = lines();
  return std::any_of(all.begin(), all.end(),
                     [&](const Line& l) { return l.text.find(fragment) != std::string::npos; });
}

bool Capture::contains_error(std::string_view fragment) const {
  auto all = errors();
  return std::any_of(all.begin(), all.end(),
                     [&](const std::string& l) { return l.find(fragment) != std::string::npos; });
}

void Capture::clear() {
  std::lock_guard lock(state_->mutex);
  state_->lines.clear();
}

}  // namespace engine::log
