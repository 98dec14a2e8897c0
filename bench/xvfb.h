// A virtual X server for the window benchmarks: started on a free display, stopped with the
// object. running() is false when Xvfb is missing or would not start.
#pragma once

#include <signal.h>
#include <sys/wait.h>
#include <unistd.h>

#include <chrono>
#include <cstdlib>
#include <filesystem>
#include <string>
#include <thread>

namespace bench_support {

class Xvfb {
 public:
  Xvfb() {
    if (::access("/usr/bin/Xvfb", X_OK) != 0) return;
    for (int n = 120; n < 220 && pid_ < 0; ++n) {
      if (std::filesystem::exists("/tmp/.X" + std::to_string(n) + "-lock")) continue;
      std::string display = std::string(":").append(std::to_string(n));
      pid_t pid = ::fork();
      if (pid == 0) {
        int null = ::open("/dev/null", O_WRONLY);
        ::dup2(null, 1);
        ::dup2(null, 2);
        ::execl("/usr/bin/Xvfb", "Xvfb", display.c_str(), "-screen", "0", "1280x1024x24",
                "-nolisten", "tcp", static_cast<char*>(nullptr));
        std::_Exit(127);
      }
      for (int i = 0; i < 200; ++i) {
        if (::waitpid(pid, nullptr, WNOHANG) == pid) break;
        if (std::filesystem::exists("/tmp/.X11-unix/X" + std::to_string(n))) {
          pid_ = pid;
          name_ = display;
          return;
        }
        std::this_thread::sleep_for(std::chrono::milliseconds(25));
      }
      ::kill(pid, SIGKILL);
      ::waitpid(pid, nullptr, 0);
    }
  }
  ~Xvfb() {
    if (pid_ > 0) {
      ::kill(pid_, SIGTERM);
      ::waitpid(pid_, nullptr, 0);
    }
  }
  bool running() const { return pid_ > 0; }
  const std::string& name() const { return name_; }

 private:
  pid_t pid_ = -1;
  std::string name_;
};

}  // namespace bench_support
