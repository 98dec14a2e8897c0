#include "engine/core/log.h"

#include <algorithm>
#include <cstdio>
#include <fstream>
#include <mutex>

namespace engine::log {
namespace {

constexpr size_t kMaxRecentErrors = 200;

struct Sinks {
  std::mutex mutex;
  std::ofstream file;
  bool info_to_stderr = true;
  std::vector<Capture*> captures;
  std::vector<std::string> recent_errors;
};

Sinks& sinks() {
  static Sinks* instance = new Sinks;  // never destroyed: threads may log during exit
  return *instance;
}

}  // namespace

struct Capture::State {
  mutable std::mutex mutex;
  std::vector<Line> lines;
};

void write(Level level, std::string_view text) {
  Sinks& s = sinks();
  std::lock_guard lock(s.mutex);
  const char* tag = level == Level::Error ? "error: " : "";
  // Lines a test captures on purpose stay off the terminal.
  if (s.captures.empty() && (level == Level::Error || s.info_to_stderr)) {
    std::fprintf(stderr, "%s%.*s\n", tag, static_cast<int>(text.size()), text.data());
  }
  if (s.file.is_open()) {
    s.file << (level == Level::Error ? "E " : "I ") << text << '\n';
    s.file.flush();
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
  s.file.close();
  s.file.open(path, std::ios::app);
  if (!s.file.is_open()) {
    std::fprintf(stderr, "error: cannot open the log file %s; logging to standard error only\n",
                 path.c_str());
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
