#include "engine/io/worker.h"

#include <atomic>
#include <chrono>
#include <memory>
#include <stdexcept>
#include <thread>
#include <vector>

#include "engine/core/log.h"
#include "support/frame_wait.h"
#include "support/world_fixture.h"

using engine::Worker;
using testing_support::tick_until;

namespace {

class WorkerTest : public testing_support::WorldTest {};

TEST_F(WorkerTest, RunsJobsInOrderOffTheMainThreadAndHandsResultsBackOnIt) {
  Worker worker(world);
  std::vector<int> results;
  // Counted inside the jobs and read here, hence atomic. The results vector needs no such care, as
  // only the main thread touches it.
  std::atomic<int> jobs_on_main{0};
  for (int i = 0; i < 5; ++i) {
    worker.run(
        std::make_shared<engine::AsyncOperation>(),
        [i, &jobs_on_main] {
          if (engine::on_main_thread()) ++jobs_on_main;
          return i * 10;
        },
        [&results](int value) {
          EXPECT_TRUE(engine::on_main_thread());
          results.push_back(value);
        });
  }
  EXPECT_TRUE(results.empty()) << "results never arrive inside run()";
  ASSERT_TRUE(tick_until(world, [&] { return results.size() == 5; }));
  EXPECT_EQ(results, (std::vector<int>{0, 10, 20, 30, 40}));
  EXPECT_EQ(jobs_on_main, 0);
  EXPECT_EQ(worker.busy(), 0u);
}

// What a fixed-step frame waits on: idle only once every queued job has run, the last one's
// captures released; a limit that passes first says so.
TEST_F(WorkerTest, WaitIdleReturnsOnceTheQueueHasRunOrTheLimitPasses) {
  Worker worker(world);
  EXPECT_TRUE(worker.wait_idle(std::chrono::milliseconds(0))) << "nothing queued";
  std::atomic<bool> release{false};
  std::atomic<int> ran{0};
  worker.post([&] {
    while (!release) std::this_thread::yield();
    ++ran;
  });
  auto held = std::make_shared<int>(0);
  worker.post([&ran, held] { ++ran; });
  EXPECT_FALSE(worker.wait_idle(std::chrono::milliseconds(20)));
  release = true;
  EXPECT_TRUE(worker.wait_idle(std::chrono::minutes(2)));
  EXPECT_EQ(ran, 2);
  EXPECT_EQ(worker.busy(), 0u);
  EXPECT_EQ(held.use_count(), 1) << "the last job's captures are gone when it says idle";
}

TEST_F(WorkerTest, WorldShutdownStopsItDroppingJobsNotStarted) {
  Worker worker(world);
  std::atomic<bool> release{false};
  std::atomic<int> ran{0};
  std::atomic<bool> started{false};
  // This job occupies the worker until it is told to stop, so the three jobs posted after it stay
  // in the queue. Nothing sets release; the loop ends through stopping().
  worker.post([&] {
    started = true;
    while (!release && !worker.stopping()) std::this_thread::yield();
    ++ran;
  });
  for (int i = 0; i < 3; ++i) worker.post([&] { ++ran; });
  // Without this wait the shutdown could come before the first job had begun, and it would be
  // dropped with the others, leaving ran at 0.
  ASSERT_TRUE(tick_until(world, [&] { return started.load(); }));
  world.shutdown();  // joins: the running job sees stopping() and returns
  EXPECT_TRUE(worker.stopping());
  EXPECT_EQ(ran, 1) << "queued jobs are dropped, the running one finishes";
  EXPECT_FALSE(worker.post([&] { ++ran; })) << "a stopped worker takes no jobs";
}

TEST_F(WorkerTest, AWorkerDestroyedBeforeItsWorldLeavesNoHookBehind) {
  using engine::FramePhase;
  const size_t before = world.hook_count(FramePhase::Shutdown);
  {
    // The inner scope destroys the worker while the world lives on, which is the order under test.
    Worker worker(world);
    ASSERT_EQ(world.hook_count(FramePhase::Shutdown), before + 1);
  }
  // A hook left behind would call into the dead worker at shutdown.
  EXPECT_EQ(world.hook_count(FramePhase::Shutdown), before);
  world.shutdown();
}

TEST_F(WorkerTest, AThrowingJobIsLoggedAndTheNextOneStillRuns) {
  Worker worker(world);
  engine::log::Capture capture;
  std::atomic<bool> second{false};
  worker.post([] { throw std::runtime_error("boom"); });
  worker.post([&] { second = true; });
  ASSERT_TRUE(tick_until(world, [&] { return second.load(); }));
  EXPECT_TRUE(capture.contains_error("boom"));
}

// An exception in a job (a refused allocation, a decoder's error) would otherwise leave its
// operation pending for ever, and every routine waiting on it.
TEST_F(WorkerTest, AJobThatThrowsFailsItsOperation) {
  Worker worker(world);
  engine::log::Capture capture;
  auto op = std::make_shared<engine::AsyncOperation>();
  bool done_ran = false;
  // The return type is spelled out because a lambda that only throws would be deduced as void, and
  // the callback expects an int.
  worker.run(
      op, []() -> int { throw std::length_error("entry too large"); },
      [&done_ran](int) { done_ran = true; });
  ASSERT_TRUE(tick_until(world, [&] { return op->is_done(); }));
  EXPECT_TRUE(op->failed());
  EXPECT_NE(op->error().find("entry too large"), std::string::npos) << op->error();
  // A failed job has no value to hand over, so its callback is skipped and the error travels
  // through the operation alone.
  EXPECT_FALSE(done_ran);
}

}  // namespace
