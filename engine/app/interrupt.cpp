/*
 * The signal handler records the signal's number and writes a byte to a pipe. A detached thread
 * blocked on that pipe then waits out the grace period and ends the process, unless the main loop,
 * which reads the same number through requested(), has returned first. The pipe has to exist
 * before the handlers that write to it.
 */
#include "engine/app/interrupt.h"

#include <fcntl.h>
#include <poll.h>
#include <unistd.h>

#include <atomic>
#include <cerrno>
#include <csignal>
#include <cstdio>
#include <mutex>
#include <thread>

namespace engine::interrupt {
namespace {

std::atomic<int> g_signal{0};
int g_pipe[2] = {-1, -1};

void on_signal(int number) {
  // Only async-signal-safe calls here.
  if (g_signal.exchange(number) != 0) _exit(128 + number);  // the second one: at once
  const char byte = 1;
  [[maybe_unused]] ssize_t ignored = ::write(g_pipe[1], &byte, 1);
}

void watch() {
  char byte = 0;
  while (::read(g_pipe[0], &byte, 1) < 0 && errno == EINTR) {
  }
  // The main loop has the grace period to finish its frame, save and return.
  ::poll(nullptr, 0, kGraceMilliseconds);
  const int number = g_signal.load();
  std::fprintf(stderr,
               "tintwise: still running %d ms after signal %d; ending now (every finished frame "
               "is saved)\n",
               kGraceMilliseconds, number);
  std::fflush(stderr);
  // Runs no destructors or atexit handlers, which could wait on whatever is stuck; SIGTERM (15)
  // exits with 143.
  _exit(128 + number);
}

}  // namespace

void install() {
  static std::once_flag once;
  std::call_once(once, [] {
    // Without the pipe the handlers still go in: requested() works, and a second signal still
    // exits.
    if (::pipe2(g_pipe, O_CLOEXEC) != 0) {
      std::perror("tintwise: no watchdog for SIGTERM (pipe)");
    } else {
      std::thread(watch).detach();
    }
    struct sigaction action {};
    action.sa_handler = on_signal;
    sigemptyset(&action.sa_mask);
    action.sa_flags = SA_RESTART;
    ::sigaction(SIGINT, &action, nullptr);
    ::sigaction(SIGTERM, &action, nullptr);
  });
}

bool requested() {
  return g_signal.load(std::memory_order_relaxed) != 0;
}

}  // namespace engine::interrupt
