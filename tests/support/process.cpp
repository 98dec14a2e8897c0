/*
 * Starts the game binary with its standard input and output on pipes and its standard error in a
 * temporary file, so that unread error text never blocks it. Replies collect in one buffer that
 * read_line and read_rest share, so neither loses what the other read ahead. Every time limit
 * passes through Slowed. Once wait has reaped the process, its status is kept and no more signals
 * go to that pid. run_game goes through the whole sequence for a single run.
 */
#include "support/process.h"

#include <fcntl.h>
#include <poll.h>
#include <signal.h>
#include <sys/wait.h>
#include <unistd.h>

#include <chrono>
#include <cstdlib>
#include <fstream>
#include <sstream>
#include <stdexcept>
#include <thread>
#include <utility>

namespace {
// Sanitizer builds run the game binary several times slower (the thread sanitizer most, on a
// loaded machine): time limits stretch with them, so a limit means "hung", never "slow".
std::chrono::milliseconds Slowed(int timeout_ms) {
#if defined(__SANITIZE_THREAD__) || defined(__SANITIZE_ADDRESS__)
  constexpr int kFactor = 6;
#elif defined(__has_feature)
#if __has_feature(thread_sanitizer) || __has_feature(address_sanitizer)
  // Clang reports sanitizers through __has_feature. The test is nested because a compiler without
  // that macro could not parse the call in the outer condition.
  constexpr int kFactor = 6;
#else
  constexpr int kFactor = 1;
#endif
#else
  constexpr int kFactor = 1;
#endif
  return std::chrono::milliseconds(int64_t(timeout_ms) * kFactor);
}
}  // namespace

namespace app_test {
namespace {

// The pointers lead into `storage`, which must outlive them and stay unchanged. They are taken
// only after the last insertion, as growth could move the strings.
std::vector<char*> argv_of(const std::filesystem::path& binary,
                           const std::vector<std::string>& args,
                           std::vector<std::string>& storage) {
  storage.clear();
  storage.push_back(binary.string());
  storage.insert(storage.end(), args.begin(), args.end());
  std::vector<char*> argv;
  for (auto& s : storage) argv.push_back(s.data());
  argv.push_back(nullptr);
  return argv;
}

std::string read_all(const std::filesystem::path& file) {
  std::ifstream in(file);
  std::stringstream s;
  s << in.rdbuf();
  return s.str();
}

int decode_status(int raw) {
  return WIFEXITED(raw) ? WEXITSTATUS(raw) : -1;
}

}  // namespace

std::chrono::milliseconds slowed(int ms) {
  return Slowed(ms);
}

std::filesystem::path game_binary() {
  return std::filesystem::path(TINTWISE_BINARY_DIR) / "tintwise";
}

Child::Child(const std::vector<std::string>& args) {
  int in_pipe[2], out_pipe[2];
  if (::pipe(in_pipe) != 0 || ::pipe(out_pipe) != 0) throw std::runtime_error("pipe failed");
  char err_name[] = "/tmp/tintwise-err-XXXXXX";
  int err_fd = ::mkstemp(err_name);
  err_file_ = err_name;
  std::vector<std::string> storage;
  std::vector<char*> argv = argv_of(game_binary(), args, storage);
  pid_ = ::fork();
  if (pid_ == 0) {
    ::dup2(in_pipe[0], 0);
    ::dup2(out_pipe[1], 1);
    ::dup2(err_fd, 2);
    ::close(in_pipe[1]);
    ::close(out_pipe[0]);
    ::execv(argv[0], argv.data());
    // Reached only if execv failed. _Exit skips the exit handlers and stream buffers copied from
    // the test process.
    std::_Exit(127);
  }
  ::close(in_pipe[0]);
  ::close(out_pipe[1]);
  ::close(err_fd);
  // The parent has dropped its copy of the child's write end; holding it would keep out_ from ever
  // reaching end of file.
  in_ = in_pipe[1];
  out_ = out_pipe[0];
}

Child::~Child() {
  close_input();
  if (!waited_) wait(5000);
  if (out_ >= 0) ::close(out_);
  std::error_code ec;
  std::filesystem::remove(err_file_, ec);
}

void Child::send(const std::string& text) {
  size_t done = 0;
  while (done < text.size()) {
    ssize_t n = ::write(in_, text.data() + done, text.size() - done);
    if (n <= 0) return;
    done += size_t(n);
  }
}

// One deadline covers the whole line, however many reads it takes. After a chunk "a\nb\nc", two
// calls return "a" and "b", and "c" stays buffered for later. A blank line also comes back as an
// empty string.
std::string Child::read_line(int timeout_ms) {
  auto deadline = std::chrono::steady_clock::now() + Slowed(timeout_ms);
  while (true) {
    if (size_t nl = buffered_.find('\n'); nl != std::string::npos) {
      std::string line = buffered_.substr(0, nl);
      buffered_.erase(0, nl + 1);
      return line;
    }
    int left = int(std::chrono::duration_cast<std::chrono::milliseconds>(
                       deadline - std::chrono::steady_clock::now())
                       .count());
    if (left <= 0) return "";
    pollfd pfd{out_, POLLIN, 0};
    if (::poll(&pfd, 1, left) <= 0) return "";
    char chunk[65536];
    ssize_t n = ::read(out_, chunk, sizeof chunk);
    if (n <= 0) return "";
    buffered_.append(chunk, size_t(n));
  }
}

void Child::close_input() {
  if (in_ >= 0) ::close(in_);
  in_ = -1;
}

void Child::terminate() {
  // A reaped pid may already belong to another process, hence the check.
  if (!waited_) ::kill(pid_, SIGTERM);
}

void Child::kill() {
  if (!waited_) ::kill(pid_, SIGKILL);
}

int Child::wait(int timeout_ms) {
  if (waited_) return status_;
  auto deadline = std::chrono::steady_clock::now() + Slowed(timeout_ms);
  int raw = 0;
  while (::waitpid(pid_, &raw, WNOHANG) == 0) {
    if (std::chrono::steady_clock::now() > deadline) {
      ::kill(pid_, SIGKILL);
      ::waitpid(pid_, &raw, 0);
      break;
    }
    std::this_thread::sleep_for(std::chrono::milliseconds(5));
  }
  waited_ = true;
  status_ = decode_status(raw);
  return status_;
}

std::string Child::err() const {
  return read_all(err_file_);
}

std::string Child::read_rest(int timeout_ms) {
  auto deadline = std::chrono::steady_clock::now() + Slowed(timeout_ms);
  // Polls in slices of at most 100 ms to look at the deadline again; when it passes, whatever has
  // arrived is returned.
  while (std::chrono::steady_clock::now() < deadline) {
    pollfd pfd{out_, POLLIN, 0};
    if (::poll(&pfd, 1, 100) <= 0) continue;
    char chunk[65536];
    ssize_t n = ::read(out_, chunk, sizeof chunk);
    if (n <= 0) break;
    buffered_.append(chunk, size_t(n));
  }
  return std::exchange(buffered_, std::string());
}

Finished run_game(const std::vector<std::string>& args, const std::string& input) {
  Child child(args);
  child.send(input);
  child.close_input();
  Finished result;
  // Output is drained before waiting: a child blocked on a full pipe would not exit.
  result.out = child.read_rest();
  result.status = child.wait();
  result.err = child.err();
  return result;
}

}  // namespace app_test
