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
  append({buffer, size_t(n)});
}

}  // namespace engine
