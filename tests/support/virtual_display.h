// An Xvfb server of the test's own, for the window tests. Xvfb picks a free display itself
// (-displayfd), so tests running at the same time never share one; the server is stopped when
// the object goes.
#pragma once

#include <fcntl.h>
#include <poll.h>
#include <signal.h>
#include <sys/wait.h>
#include <unistd.h>

#include <cstdlib>
#include <string>

namespace testing_support {

class VirtualDisplay {
 public:
  VirtualDisplay() {
    int fds[2];
    if (::pipe(fds) != 0) {
      why_not_ = "cannot make a pipe for Xvfb";
      return;
    }
    pid_ = ::fork();
    if (pid_ == 0) {
      ::close(fds[0]);
      int null = ::open("/dev/null", O_WRONLY);
      ::dup2(null, 1);
      ::dup2(null, 2);
      std::string fd = std::to_string(fds[1]);
      ::execlp("Xvfb", "Xvfb", "-displayfd", fd.c_str(), "-screen", "0", "1280x1024x24",
               "-nolisten", "tcp", static_cast<char*>(nullptr));
      std::_Exit(127);
    }
    ::close(fds[1]);
    if (pid_ < 0) {
      ::close(fds[0]);
      why_not_ = "fork failed";
      return;
    }
    read_display(fds[0]);
    ::close(fds[0]);
    if (display_ < 0) stop();
  }
  ~VirtualDisplay() { stop(); }
  VirtualDisplay(const VirtualDisplay&) = delete;
  VirtualDisplay& operator=(const VirtualDisplay&) = delete;

  bool running() const { return display_ >= 0; }
  const std::string& why_not() const { return why_not_; }
  // Appended: g++ 12 warns falsely about `":" + std::to_string(...)` at -O3 (-Wrestrict).
  std::string name() const { return std::string(":").append(std::to_string(display_)); }
  // Points SDL (and everything else in this process) at this display.
  void use() const { ::setenv("DISPLAY", name().c_str(), 1); }

 private:
  // Xvfb writes the display number and a newline once it listens. Waiting for a server to come
  // up is not game timing: up to 10 s.
  void read_display(int fd) {
    std::string text;
    pollfd p{fd, POLLIN, 0};
    while (text.find('\n') == std::string::npos && ::poll(&p, 1, 10000) > 0) {
      char buffer[16];
      ssize_t n = ::read(fd, buffer, sizeof buffer);
      if (n <= 0) break;
      text.append(buffer, size_t(n));
    }
    if (text.empty() || text.find('\n') == std::string::npos) {
      why_not_ = "Xvfb did not start (not installed? tools/setup.sh installs xvfb)";
      return;
    }
    display_ = std::atoi(text.c_str());
  }

  void stop() {
    if (pid_ > 0) {
      ::kill(pid_, SIGTERM);
      ::waitpid(pid_, nullptr, 0);
      pid_ = -1;
    }
  }

  pid_t pid_ = -1;
  int display_ = -1;
  std::string why_not_;
};

}  // namespace testing_support
