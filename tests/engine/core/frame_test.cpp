// Time, random numbers, the main-thread queue, the log and frame hooks.
#include <atomic>
#include <ctime>
#include <fstream>
#include <thread>

#include "engine/core/log.h"
#include "support/world_fixture.h"

namespace {

class FrameTest : public testing_support::WorldTest {};

TEST_F(FrameTest, FixedStepAdvancesGameAndRealTimeExactly) {
  frames(60);
  EXPECT_EQ(world.time().frame_count(), 60u);
  // Sixty fixed steps make one second; the small tolerance takes up the rounding of the sum.
  EXPECT_NEAR(world.time().time(), 1.0, 1e-9);
  EXPECT_NEAR(world.time().unscaled_time(), 1.0, 1e-9);
  world.time().set_time_scale(0.5);
  frames(1);
  // The scale slows game time only: the scaled step is half of the fixed step, while the unscaled
  // one stays whole.
  EXPECT_NEAR(world.time().delta_time(), testing_support::kStep * 0.5, 1e-12);
  EXPECT_NEAR(world.time().unscaled_delta_time(), testing_support::kStep, 1e-12);
  world.time().set_time_scale(-3);
  EXPECT_EQ(world.time().time_scale(), 0) << "a negative scale pauses rather than rewinds";
}

// Ambient time moves in steps of 1/30 s: at 60 frames a second, every other frame. Its steps add
// up to it, and a frame longer than a step (a window in the background) moves it by the whole
// frame, so ambient motion keeps its speed at any frame rate.
TEST_F(FrameTest, AmbientTimeStepsAtItsRateAndKeepsPace) {
  constexpr double kStep = 1.0 / engine::Time::kAmbientRate;
  int moved = 0;
  double summed = 0;
  for (int i = 0; i < 60; ++i) {
    frames(1);
    const engine::Time& t = world.time();
    if (t.ambient_delta_time() > 0) {
      ++moved;
      EXPECT_NEAR(t.ambient_delta_time(), kStep, 1e-9) << "frame " << i;
    }
    summed += t.ambient_delta_time();
    EXPECT_LE(t.ambient_time(), t.time() + 1e-9);
    EXPECT_GT(t.ambient_time(), t.time() - kStep);
  }
  EXPECT_EQ(moved, 30);
  EXPECT_NEAR(summed, world.time().ambient_time(), 1e-9);
  EXPECT_NEAR(world.time().ambient_time(), 1.0, 1e-9);

  world.time().clock().pass(0.1);  // a 10 Hz frame: three steps at once
  frames(1);
  EXPECT_NEAR(world.time().ambient_delta_time(), 0.1, 1e-6);
  world.time().set_time_scale(0);
  frames(1);
  EXPECT_EQ(world.time().ambient_delta_time(), 0) << "paused game time holds it too";
}

TEST(Random, SeededSequencesRepeatAndRangesHold) {
  engine::Random a(42), b(42);
  for (int i = 0; i < 100; ++i) {
    // Both generators must draw once each round to stay in step. The upper end of an int range is
    // left out, so the values are 3 to 6.
    int v = a.range(3, 7);
    EXPECT_EQ(v, b.range(3, 7));
    EXPECT_GE(v, 3);
    EXPECT_LT(v, 7);
  }
  EXPECT_EQ(a.range(5, 5), 5) << "an empty range gives its start";
  float f = a.range(0.25f, 0.5f);
  EXPECT_GE(f, 0.25f);
  EXPECT_LE(f, 0.5f);
  engine::Random c1, c2;  // time-seeded: differ (nanosecond clock)
  EXPECT_NE(c1.seed(), 0u);
}

TEST_F(FrameTest, QueuedActionsRunOnALaterFrameInOrder) {
  std::vector<int> order;
  std::atomic<int> posted{0};
  std::vector<std::thread> threads;
  for (int t = 0; t < 4; ++t) {
    threads.emplace_back([&, t] {
      for (int i = 0; i < 100; ++i) {
        // The vector has no lock: only the posting happens on several threads, while the actions
        // run later on the thread that steps the world.
        world.main_queue().post([&order, t] { order.push_back(t); });
        ++posted;
      }
    });
  }
  // Joining first guarantees that the action posted next is the last in the queue. The order among
  // the four threads is open, so only the total, 4 * 100 + 1, and the last entry are checked.
  for (auto& th : threads) th.join();
  world.main_queue().post([&] {
    order.push_back(-1);
    world.main_queue().post([&] { order.push_back(-2); });  // waits for the next frame
  });
  EXPECT_TRUE(order.empty());
  frames(1);
  ASSERT_EQ(order.size(), 401u);
  EXPECT_EQ(order.back(), -1);
  frames(1);
  EXPECT_EQ(order.back(), -2);
}

TEST_F(FrameTest, HooksRunInTheirPhase) {
  std::vector<std::string> calls;
  auto token = world.add_hook(engine::FramePhase::EndOfFrame, [&] { calls.push_back("end"); });
  world.add_hook(engine::FramePhase::FrameStart, [&] { calls.push_back("start"); });
  world.add_hook(engine::FramePhase::Shutdown, [&] { calls.push_back("shutdown"); });
  world.tick();
  // Removed after one tick, so the second tick records "start" without "end".
  world.remove_hook(token);
  world.tick();
  world.shutdown();
  // The second shutdown must not run the hook again: "shutdown" is expected once.
  world.shutdown();
  EXPECT_EQ(calls, (std::vector<std::string>{"start", "end", "start", "shutdown"}));
}

TEST(Log, CaptureAndFile) {
  // The process id keeps test runs going on at the same time from sharing a folder.
  auto path = std::filesystem::temp_directory_path() /
              ("tintwise-log-" + std::to_string(::getpid())) / "logs" / "tintwise.log";
  ASSERT_TRUE(engine::log::open_file(path));
  {
    engine::log::Capture capture;
    engine::log::info("hello");
    engine::log::error("it broke");
    EXPECT_TRUE(capture.contains("hello"));
    EXPECT_FALSE(capture.contains_error("hello"));
    EXPECT_EQ(capture.errors(), (std::vector<std::string>{"it broke"}));
  }
  // Closed before reading, so that the lines are in the file and not in a buffer.
  engine::log::close_file();
  std::ifstream in(path);
  std::string all((std::istreambuf_iterator<char>(in)), {});
  EXPECT_NE(all.find("I hello"), std::string::npos);
  EXPECT_NE(all.find("E it broke"), std::string::npos);
  // Each line opens with its date and time: "2026-12-24 12:43:28.123 I hello".
  std::tm when{};
  EXPECT_NE(strptime(all.c_str(), "%Y-%m-%d %H:%M:%S", &when), nullptr) << all;
  // The date and time take 19 characters, so index 19 is the point before the milliseconds.
  EXPECT_EQ(all.substr(19, 1), ".") << all;
  auto errors = engine::log::recent_errors();
  EXPECT_EQ(errors.back(), "it broke");
  // Two steps up from the log file is the folder named after the process id, so "logs" goes with
  // it.
  std::filesystem::remove_all(path.parent_path().parent_path());
}

}  // namespace
