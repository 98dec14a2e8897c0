// The watchdog behind SIGTERM: a process whose main loop never looks at the flag (a frame stuck
// on a dead mount) still ends within a second of the signal. Run in a child, since it ends the
// process it is installed in.
#include "engine/app/interrupt.h"

#include <signal.h>
#include <sys/wait.h>
#include <unistd.h>

#include <gtest/gtest.h>

#include <chrono>
#include <thread>

namespace {

TEST(Interrupt, AStuckProcessEndsWithinASecondOfSigterm) {
  const pid_t child = ::fork();
  ASSERT_GE(child, 0);
  if (child == 0) {
    engine::interrupt::install();
    ::raise(SIGTERM);
    for (;;) ::pause();  // never returns to a loop that would see requested()
  }
  const auto start = std::chrono::steady_clock::now();
  int status = 0;
  while (::waitpid(child, &status, WNOHANG) == 0) {
    if (std::chrono::steady_clock::now() - start > std::chrono::seconds(10)) {
      ::kill(child, SIGKILL);
      ::waitpid(child, &status, 0);
      FAIL() << "the process outlived SIGTERM by 10 s";
    }
    std::this_thread::sleep_for(std::chrono::milliseconds(5));
  }
  const auto took = std::chrono::steady_clock::now() - start;
  ASSERT_TRUE(WIFEXITED(status));
  EXPECT_EQ(WEXITSTATUS(status), 128 + SIGTERM);
  EXPECT_GE(took, std::chrono::milliseconds(engine::interrupt::kGraceMilliseconds));
  EXPECT_LT(took, std::chrono::milliseconds(engine::interrupt::kGraceMilliseconds + 500));
}

}  // namespace
