#include "engine/app/line_reader.h"

#include <poll.h>
#include <unistd.h>

#include <cerrno>

namespace engine {

void LineReader::fill(int timeout_ms) {
  if (eof_) return;
  pollfd pfd{fd_, POLLIN, 0};
  int ready = ::poll(&pfd, 1, timeout_ms);
  if (ready <= 0) return;  // nothing yet (or EINTR: try again next time)
  char buffer[4096];
  ssize_t n = ::read(fd_, buffer, sizeof buffer);
  if (n < 0 && (errno == EINTR || errno == EAGAIN)) return;
  if (n <= 0) {
    eof_ = true;
    if (!partial_.empty()) lines_.push_back(std::move(partial_));  // last line without newline
    partial_.clear();
    return;
  }
  // Only the new bytes are searched, and the consumed lines are cut off once per read: a line
  // of megabytes arrives in thousands of reads without being scanned or moved each time.
  size_t from = partial_.size(), start = 0;
  partial_.append(buffer, size_t(n));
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
