/*
 * Runs coroutines on a host component in a world that ticks 1/60 s a frame, and records what they
 * did as strings in a Trace. A test starts a routine, ticks some frames, then compares the
 * handle's done() with the recorded steps. The coroutines hold the Trace by reference, so it has
 * to outlive them. The cases cover wait lengths, nesting, stopping, the life of the host, resume
 * order, completion posted from another thread, and exceptions.
 */
#include <string>
#include <thread>
#include <vector>

#include "engine/core/async.h"
#include "engine/core/log.h"
#include "support/world_fixture.h"

using engine::Routine;
using engine::RoutineHandle;

namespace {

class Host : public engine::Component {};

struct Trace {
  std::vector<std::string> steps;
  void operator()(std::string s) { steps.push_back(std::move(s)); }
};

class RoutineTest : public testing_support::WorldTest {
 protected:
  // Belongs to the object in the scene: after that object is destroyed, a test may use just its
  // handle and trace.
  Host& host = scene->create_object("host").add_component<Host>();
  Trace trace;

  // Frames until `done` is true, at most `limit`; returns the frame count used.
  int frames_until(const RoutineHandle& h, int limit = 1000) {
    int n = 0;
    // The limit keeps a routine that never ends from hanging the test: the count then comes back
    // as the limit and the caller's comparison fails.
    while (!h.done() && n < limit) {
      world.tick();
      ++n;
    }
    return n;
  }
};

Routine WaitGame(Trace& t, double s) {
  t("start");
  co_await engine::wait_seconds(s);
  t("end");
}

Routine WaitReal(Trace& t, double s) {
  co_await engine::wait_real_seconds(s);
  t("end");
}

Routine WaitMs(Trace& t, double ms) {
  co_await engine::wait_milliseconds(ms);
  t("end");
}

TEST_F(RoutineTest, RunsEagerlyToFirstWait) {
  auto h = host.start_routine(WaitGame(trace, 1));
  EXPECT_EQ(trace.steps, (std::vector<std::string>{"start"}));
  EXPECT_FALSE(h.done());
}

TEST_F(RoutineTest, WaitsCountExactFramesOnTheFixedClock) {
  struct Case {
    const char* name;
    std::function<Routine(Trace&)> make;
    int frames;
  };
  // At 60 ticks a second, 0.5 s is 30 frames and 0.1 s is 6. A wait of 5 ms rounds up to one whole
  // frame of 16.7 ms, and 50 ms is exactly 3.
  const std::vector<Case> cases = {
      {"0.5 s of game time", [](Trace& t) { return WaitGame(t, 0.5); }, 30},
      {"0 s still waits a frame", [](Trace& t) { return WaitGame(t, 0); }, 1},
      {"0.1 s of real time", [](Trace& t) { return WaitReal(t, 0.1); }, 6},
      {"5 ms", [](Trace& t) { return WaitMs(t, 5); }, 1},
      {"50 ms", [](Trace& t) { return WaitMs(t, 50); }, 3},
  };
  for (const Case& c : cases) {
    Trace t;
    auto h = host.start_routine(c.make(t));
    EXPECT_EQ(frames_until(h), c.frames) << c.name;
  }
}

TEST_F(RoutineTest, TimeScaleZeroPausesGameTimeButNotRealTime) {
  world.time().set_time_scale(0);
  Trace game, real;
  auto g = host.start_routine(WaitGame(game, 0.1));
  auto r = host.start_routine(WaitReal(real, 0.1));
  // Ten times the 6 frames that the real wait needs, so the game wait is held by the scale and not
  // by too short a run.
  frames(60);
  EXPECT_FALSE(g.done());
  EXPECT_TRUE(r.done());
  // None of the 0.1 s was used up at scale zero, so the whole wait is still ahead.
  world.time().set_time_scale(2);
  EXPECT_EQ(frames_until(g), 3);  // 0.1 s at double speed: 3 frames of 1/60
}

Routine Child(Trace& t) {
  t("child start");
  co_await engine::next_frame();
  t("child end");
}

Routine Parent(Trace& t) {
  t("parent start");
  co_await Child(t);
  t("parent after child");
  co_await Child(t);
  t("parent end");
}

TEST_F(RoutineTest, NestedRoutinesRunInlineAndReturn) {
  auto h = host.start_routine(Parent(trace));
  // Each child waits one frame, and the parent goes on in the same frame in which its child ends,
  // so entering and leaving a child costs no extra frame.
  EXPECT_EQ(frames_until(h), 2);
  EXPECT_EQ(trace.steps, (std::vector<std::string>{"parent start", "child start", "child end",
                                                   "parent after child", "child start", "child end",
                                                   "parent end"}));
}

// The handle is taken by value so that the coroutine keeps its own copy across the wait.
Routine AwaitHandle(Trace& t, RoutineHandle other) {
  co_await other;
  t("other ended");
}

TEST_F(RoutineTest, AwaitingAStartedRoutineResumesWhenItEndsOrStops) {
  Trace inner;
  auto long_one = host.start_routine(WaitGame(inner, 10));
  auto waiter = host.start_routine(AwaitHandle(trace, long_one));
  frames(5);
  // The awaited routine needs 600 frames for its 10 s, so after 5 the waiter must still be
  // suspended.
  EXPECT_TRUE(trace.steps.empty());
  host.stop_routine(long_one);
  frames(1);
  EXPECT_EQ(trace.steps, (std::vector<std::string>{"other ended"}));
  EXPECT_EQ(inner.steps, (std::vector<std::string>{"start"})) << "a stopped routine never goes on";
}

// The coroutine and its predicate both refer to the caller's flag, which must stay alive until the
// routine ends.
Routine Until(Trace& t, const bool& flag) {
  co_await engine::wait_until([&flag] { return flag; });
  t("flag");
}

TEST_F(RoutineTest, WaitUntilChecksEachFrame) {
  bool flag = false;
  auto h = host.start_routine(Until(trace, flag));
  frames(3);
  EXPECT_FALSE(h.done());
  // Setting the flag wakes nothing by itself; the predicate has to be polled by the next tick.
  flag = true;
  frames(1);
  EXPECT_TRUE(h.done());
}

// As a local of a coroutine it is destructed with the coroutine's frame, so its step shows that a
// routine stopped in mid-wait still unwinds its locals.
struct Guard {
  Trace* t;
  ~Guard() { (*t)("cleanup"); }
};

Routine Guarded(Trace& t) {
  Guard g{&t};
  // The loop has no exit, so a cleanup step can only come from the routine being ended from
  // outside.
  for (;;) co_await engine::next_frame();
}

TEST_F(RoutineTest, DestroyingTheHostEndsRoutinesAndRunsCleanup) {
  auto h = host.start_routine(Guarded(trace));
  frames(2);
  host.object().destroy();
  // Checked without a tick in between: the routine has to be gone by the time destroy() returns.
  EXPECT_TRUE(h.done());
  EXPECT_EQ(trace.steps, (std::vector<std::string>{"cleanup"}));
  frames(2);
  EXPECT_EQ(trace.steps.size(), 1u);
}

TEST_F(RoutineTest, DeactivatingTheHostStopsItsRoutines) {
  auto h = host.start_routine(Guarded(trace));
  host.object().set_active(false);
  EXPECT_TRUE(h.done());
  EXPECT_EQ(trace.steps, (std::vector<std::string>{"cleanup"}));
}

TEST_F(RoutineTest, InactiveHostRefusesToStartRoutines) {
  host.object().set_active(false);
  engine::log::Capture capture;
  auto h = host.start_routine(WaitGame(trace, 1));
  // Routines normally run at once up to their first wait, so the missing "start" step shows that
  // the body was never entered. The handle that comes back is already done.
  EXPECT_TRUE(h.done());
  EXPECT_TRUE(trace.steps.empty());
  EXPECT_TRUE(capture.contains_error("inactive"));
}

Routine StopsItself(Trace& t, Host& host) {
  Guard g{&t};
  t("before");
  // Called from inside the running coroutine, whose frame cannot be destroyed while it executes,
  // so the stop takes effect at the co_await below.
  host.stop_all_routines();
  t("still running until the next wait");
  co_await engine::next_frame();
  t("never");
}

TEST_F(RoutineTest, ARoutineStoppingItselfEndsAtItsNextWait) {
  auto h = host.start_routine(StopsItself(trace, host));
  // No tick is needed, since the eager start already reaches that wait.
  EXPECT_TRUE(h.done());
  EXPECT_EQ(trace.steps,
            (std::vector<std::string>{"before", "still running until the next wait", "cleanup"}));
}

// The tag is taken by value because the coroutine outlives the call that starts it, and a
// reference to the temporary string would dangle after the first wait.
Routine Tagged(Trace& t, std::string tag) {
  for (int i = 0; i < 2; ++i) {
    co_await engine::next_frame();
    t(tag + std::to_string(i));
  }
}

TEST_F(RoutineTest, ResumeOrderIsStartOrder) {
  Host& other = scene->create_object("other").add_component<Host>();
  // The starts alternate between two hosts, so resuming host by host would give a0, c0, b0
  // instead.
  host.start_routine(Tagged(trace, "a"));
  other.start_routine(Tagged(trace, "b"));
  host.start_routine(Tagged(trace, "c"));
  frames(2);
  EXPECT_EQ(trace.steps, (std::vector<std::string>{"a0", "b0", "c0", "a1", "b1", "c1"}));
}

TEST_F(RoutineTest, StopAllOnlyTouchesTheHost) {
  Host& other = scene->create_object("other").add_component<Host>();
  auto mine = host.start_routine(Tagged(trace, "a"));
  auto theirs = other.start_routine(Tagged(trace, "b"));
  host.stop_all_routines();
  EXPECT_TRUE(mine.done());
  EXPECT_FALSE(theirs.done());
}

// Holding a shared_ptr by value keeps the operation alive while the routine is suspended.
Routine AwaitOperation(Trace& t, std::shared_ptr<engine::AsyncOperation> op) {
  co_await engine::wait_for(op);
  t(op->failed() ? "failed" : engine::on_main_thread() ? "done on main" : "done elsewhere");
}

TEST_F(RoutineTest, AsyncCompletionFromAWorkerResumesOnTheMainThread) {
  auto op = std::make_shared<engine::AsyncOperation>();
  auto h = host.start_routine(AwaitOperation(trace, op));
  // The worker thread only posts; complete() runs when a tick empties the queue. Joining here
  // makes sure the work is queued before the checks.
  std::thread worker([&] { world.main_queue().post([op] { op->complete(); }); });
  worker.join();
  EXPECT_FALSE(h.done()) << "posted work waits for the next frame";
  frames(1);
  EXPECT_TRUE(h.done());
  EXPECT_EQ(trace.steps, (std::vector<std::string>{"done on main"}));
}

Routine Throws(Trace& t) {
  t("before");
  co_await engine::next_frame();
  throw std::runtime_error("boom");
}

Routine CallsThrower(Trace& t) {
  co_await Throws(t);
  t("parent never resumes");
}

TEST_F(RoutineTest, AnExceptionEndsTheChainWithAnErrorLine) {
  engine::log::Capture capture;
  auto h = host.start_routine(CallsThrower(trace));
  // The child throws in this frame. The exception ends the waiting parent too, but it does not
  // leave the tick: it becomes a log line.
  frames(1);
  EXPECT_TRUE(h.done());
  EXPECT_TRUE(capture.contains_error("boom"));
  EXPECT_EQ(trace.steps, (std::vector<std::string>{"before"}));
}

}  // namespace
