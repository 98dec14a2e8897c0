// Runs the built game binary as a child process, for the end-to-end driver tests.
#pragma once

#include <sys/types.h>

#include <chrono>
#include <filesystem>
#include <string>
#include <vector>

#include "support/temp_folder.h"

namespace app_test {

// <build>/tintwise
std::filesystem::path game_binary();

// `ms` stretched for a sanitizer build, which runs the binary several times slower (its exit
// alone can take a second): a bound on wall time in such a build means "hung", not "slow".
std::chrono::milliseconds slowed(int ms);

struct Finished {
  int status = -1;  // exit status, or -1 when killed by a signal
  std::string out, err;
};

// Runs to the end with `input` on standard input.
Finished run_game(const std::vector<std::string>& args, const std::string& input = "");

// A running game with pipes on standard input and output (standard error goes to a file).
class Child {
 public:
  explicit Child(const std::vector<std::string>& args);
  ~Child();
  Child(const Child&) = delete;
  Child& operator=(const Child&) = delete;

  void send(const std::string& text);
  // One line of standard output; empty when the output ended or nothing came in `timeout_ms`.
  std::string read_line(int timeout_ms = 20000);
  // Everything up to the end of standard output.
  std::string read_rest(int timeout_ms = 60000);
  void close_input();
  // Sends SIGTERM, as a system shutting down or a supervisor would.
  void terminate();
  // Sends SIGKILL: the process gets no chance to save anything.
  void kill();
  // Waits for the exit (kills it after `timeout_ms`); returns the status as Finished::status.
  int wait(int timeout_ms = 20000);
  std::string err() const;
  pid_t pid() const { return pid_; }

 private:
  pid_t pid_ = -1;
  int in_ = -1, out_ = -1;
  std::string buffered_;
  std::filesystem::path err_file_;
  bool waited_ = false;
  int status_ = -1;
};

// A temporary folder whose entries come as text, ready for a child's command line.
class TempDir : public testing_support::TempFolder {
 public:
  std::string operator/(const std::string& name) const { return (path() / name).string(); }
};

}  // namespace app_test
