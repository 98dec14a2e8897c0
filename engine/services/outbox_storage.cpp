#include "engine/services/outbox_storage.h"

#include <charconv>

#include "engine/core/log.h"
#include "engine/io/file_read.h"

namespace engine::services {
namespace {

// Past this, a file whose rows were mostly settled is written again with only those waiting.
constexpr uint64_t kCompactAt = 1 << 20;

}  // namespace

OutboxStorage::OutboxStorage(std::filesystem::path file) : file_(std::move(file)) {}

bool OutboxStorage::open(std::vector<OutboxRow>& rows, std::string* error) {
  std::error_code ec;
  std::deque<OutboxRow> waiting;
  if (std::filesystem::exists(std::filesystem::symlink_status(file_, ec))) {
    std::optional<std::string> text = read_file(file_, error);
    if (!text) {
      // Too large or unreadable: kept aside for a look, and a new outbox starts.
      auto aside = set_aside(file_, error);
      if (!aside) return false;
      log::error("Analytics: the outbox cannot be read (" + *error + "); it is kept as " +
                 aside->filename().string() + " and a new one starts");
      text.emplace();
    }
    for (size_t at = 0, end; at < text->size(); at = end + 1) {
      end = text->find('\n', at);
      if (end == std::string::npos) break;  // a last line cut short by a kill
      const std::string line = text->substr(at, end - at);
      OutboxRow row;
      if (line.starts_with("{\"settled\":")) {
        uint64_t n = 0;
        std::from_chars(line.data() + 11, line.data() + line.size(), n);
        while (n-- > 0 && !waiting.empty()) waiting.pop_front();
      } else if (outbox_row_of_line(line, row)) {
        waiting.push_back(std::move(row));
      }
    }
  }
  // Only what still waits is kept, so the file never grows over many runs.
  if (!rewrite(waiting, error)) return false;
  rows.assign(std::make_move_iterator(waiting.begin()), std::make_move_iterator(waiting.end()));
  return true;
}

bool OutboxStorage::rewrite(const std::deque<OutboxRow>& left, std::string* error) {
  std::string text;
  for (const OutboxRow& row : left) text += row.line + '\n';
  out_.close();
  if (!write_file_atomically(file_, text, error) || !out_.open(file_, error)) return false;
  live_bytes_ = text.size();
  return true;
}

bool OutboxStorage::add(const OutboxRow& row, std::string* error) {
  if (!out_.is_open() || !out_.append(row.line + '\n', error)) return false;
  live_bytes_ += row.line.size() + 1;
  return true;
}

bool OutboxStorage::settle(const std::vector<OutboxRow>& rows, const std::deque<OutboxRow>& left,
                           std::string* error) {
  if (!out_.is_open()) return false;
  for (const OutboxRow& row : rows) live_bytes_ -= std::min(live_bytes_, row.line.size() + 1);
  if (out_.size() > kCompactAt && out_.size() > 4 * live_bytes_) return rewrite(left, error);
  return out_.append("{\"settled\":" + std::to_string(rows.size()) + "}\n", error);
}

}  // namespace engine::services
