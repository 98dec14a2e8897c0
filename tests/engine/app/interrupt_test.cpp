// The watchdog behind SIGTERM: a process whose main loop never looks at the flag (a frame stuck
// on a dead mount) still ends within a second of the signal. The stuck process is this test
// binary run again (a fresh process: the watchdog ends whatever it is installed in).
#include "engine/app/interrupt.h"

#include <signal.h>
#include <sys/wait.h>
#include <unistd.h>

#include <gtest/gtest.h>

#include <chrono>
#include <cstdlib>
#include <thread>

namespace {

constexpr const char* kStuckChild = "TINTWISE_TEST_STUCK_CHILD";

// Only as the child the test below starts.
TEST(Interrupt, StuckChild) {
  if (!std::getenv(kStuckChild)) GTEST_SKIP() << "run by AStuckProcessEndsWithinASecondOfSigterm";
  engine::interrupt::install();
  ::raise(SIGTERM);
  for (;;) ::pause();  // never returns to a loop that would see requested()
}

TEST(Interrupt, AStuckProcessEndsWithinASecondOfSigterm) {
  const auto start = std::chrono::steady_clock::now();
  const pid_t child = ::fork();
  ASSERT_GE(child, 0);
  if (child == 0) {
    ::setenv(kStuckChild, "1", 1);
    ::execl("/proc/self/exe", "interrupt_child", "--gtest_filter=Interrupt.StuckChild",
            static_cast<char*>(nullptr));
    _exit(127);
  }
  int status = 0;
  while (::waitpid(child, &status, WNOHANG) == 0) {
    if (std::chrono::steady_clock::now() - start > std::chrono::seconds(20)) {
      ::kill(child, SIGKILL);
      ::waitpid(child, &status, 0);
      FAIL() << "the process outlived SIGTERM by 20 s";
    }
    std::this_thread::sleep_for(std::chrono::milliseconds(5));
  }
  const auto took = std::chrono::steady_clock::now() - start;
  ASSERT_TRUE(WIFEXITED(status));
  EXPECT_EQ(WEXITSTATUS(status), 128 + SIGTERM);
  EXPECT_GE(took, std::chrono::milliseconds(engine::interrupt::kGraceMilliseconds));
  // The start of a test binary included; generous for the sanitizer builds.
  EXPECT_LT(took, std::chrono::seconds(5));
}

}  // namespace
