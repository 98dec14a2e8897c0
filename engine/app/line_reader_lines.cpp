// The part of the line reader both platforms share: cutting what arrived into lines.
#include "engine/app/line_reader.h"

namespace engine {

// Only the new bytes are searched, and the consumed lines are cut off once per read: a line of
// megabytes arrives in thousands of reads without being scanned or moved each time.
void LineReader::append(std::string_view bytes) {
  size_t from = partial_.size(), start = 0;
  partial_.append(bytes);
  for (size_t newline; (newline = partial_.find('\n', from)) != std::string::npos;) {
    lines_.push_back(partial_.substr(start, newline - start));
    start = from = newline + 1;
  }
  partial_.erase(0, start);
}

std::optional<std::string> LineReader::next_line(int timeout_ms) {
  if (lines_.empty()) fill(timeout_ms);
  if (lines_.empty()) return std::nullopt;
  std::string line = std::move(lines_.front());
  lines_.pop_front();
  return line;
}

}  // namespace engine
