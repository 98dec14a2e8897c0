// Reads lines from a file descriptor (standard input, a pipe) without ever blocking the frame
// loop: poll() says whether bytes are there, read() takes what is, and complete lines are handed
// out one at a time. Lets another program play the game interactively through a pipe.
#pragma once

#include <deque>
#include <optional>
#include <string>
#include <string_view>

namespace engine {

class LineReader {
 public:
  explicit LineReader(int fd) : fd_(fd) {}

  // The next complete line (without its newline), waiting at most timeout_ms for bytes
  // (0: do not wait). None when no complete line has arrived yet or the input has ended.
  std::optional<std::string> next_line(int timeout_ms);
  // True once the input has ended and every line has been handed out.
  bool finished() const { return eof_ && lines_.empty(); }

 private:
  // Reads what has arrived (line_reader.cpp; the web's page input: line_reader_web.cpp).
  void fill(int timeout_ms);
  // Adds bytes that arrived and hands out every line they complete.
  void append(std::string_view bytes);

  int fd_;
  bool eof_ = false;
  std::string partial_;
  std::deque<std::string> lines_;
};

}  // namespace engine
