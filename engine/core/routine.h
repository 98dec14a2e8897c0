// Timed routines: C++20 coroutines hosted by a component and resumed by the frame loop.
//
//   Routine Fade(Image* image, double seconds) {       // take values as parameters
//     for (double t = 0; t < seconds; t += ...) {
//       ...
//       co_await next_frame();
//     }
//     co_await wait_seconds(0.5);                      // game time (paused by time scale 0)
//     co_await wait_real_seconds(0.1);                 // real time
//     co_await wait_until([&] { return ready; });
//     co_await wait_for(operation);                    // an AsyncOperation
//     co_await OtherRoutine();                         // runs inline, returns when it ends
//     co_await handle;                                 // another started routine ends
//   }
//   RoutineHandle h = component.start_routine(Fade(image, 1.0));
//
// A Routine is lazy and move-only; start_routine() runs it at once up to its first wait, then
// the frame loop resumes it (after the frame's updates) when its wait is over. Routines resume
// in the order they were started, always on the main thread. Stopping a routine, or destroying
// its host, destroys the coroutine frame: locals are destroyed (RAII cleanup runs) and the code
// after the current wait never runs. Never capture into a coroutine lambda: its captures die at
// the first suspension.
#pragma once

#include <cstdint>
#include <functional>
#include <memory>
#include <type_traits>
#include <utility>
#include <vector>

#include "engine/core/compat.h"

namespace engine {

class AsyncOperation;
class Component;
class Time;
struct RoutineRun;
class RoutineScheduler;

class [[nodiscard]] Routine {
 public:
  struct promise_type;
  using Handle = compat::coroutine_handle<promise_type>;

  struct FinalAwaiter {
    bool await_ready() noexcept { return false; }
    compat::coroutine_handle<> await_suspend(Handle h) noexcept;
    void await_resume() noexcept {}
  };

  struct promise_type {
    RoutineRun* run = nullptr;
    compat::coroutine_handle<> continuation;

    Routine get_return_object() { return Routine(Handle::from_promise(*this)); }
    compat::suspend_always initial_suspend() noexcept { return {}; }
    FinalAwaiter final_suspend() noexcept { return {}; }
    void return_void() {}
    void unhandled_exception();
  };

  Routine() = default;
  Routine(Routine&& other) noexcept : handle_(std::exchange(other.handle_, {})) {}
  Routine& operator=(Routine&& other) noexcept;
  Routine(const Routine&) = delete;
  Routine& operator=(const Routine&) = delete;
  ~Routine();

  bool valid() const { return bool(handle_); }
  bool done() const { return !handle_ || handle_.done(); }

  // Awaiting a Routine runs it inline as part of the awaiting routine.
  struct NestedAwaiter {
    Handle child;
    bool await_ready() noexcept { return !child || child.done(); }
    compat::coroutine_handle<> await_suspend(Handle parent) noexcept;
    void await_resume() noexcept {}
  };
  NestedAwaiter operator co_await() && noexcept { return {handle_}; }

 private:
  friend class RoutineScheduler;
  explicit Routine(Handle h) : handle_(h) {}
  Handle handle_;
};

// Refers to a started routine; empty handles count as ended.
class RoutineHandle {
 public:
  RoutineHandle() = default;
  bool done() const;
  explicit operator bool() const { return !done(); }

  struct Awaiter;
  Awaiter operator co_await() const;

 private:
  friend class RoutineScheduler;
  explicit RoutineHandle(std::weak_ptr<RoutineRun> run) : run_(std::move(run)) {}
  std::weak_ptr<RoutineRun> run_;
};

// What a suspended routine waits for: resumed once `ready` returns true.
struct RoutineRun {
  uint64_t id = 0;
  Component* host = nullptr;
  RoutineScheduler* scheduler = nullptr;
  Routine root;
  compat::coroutine_handle<> leaf;  // innermost suspended coroutine of the chain
  std::function<bool()> ready;      // empty: resume on the next pass
  bool executing = false;
  bool stop_requested = false;
  bool finished = false;
};

class RoutineScheduler {
 public:
  explicit RoutineScheduler(const Time& time) : time_(time) {}
  ~RoutineScheduler();
  RoutineScheduler(const RoutineScheduler&) = delete;
  RoutineScheduler& operator=(const RoutineScheduler&) = delete;

  // Runs the routine up to its first wait. The host may be null for engine-level routines.
  RoutineHandle start(Routine routine, Component* host);
  void stop(const RoutineHandle& handle);
  void stop_all(const Component* host);

  // One pass over every running routine, in start order: resume those whose wait is over.
  // Routines started during the pass wait for the next one.
  void resume_ready();

  size_t running() const;
  const Time& time() const { return time_; }

 private:
  void resume(RoutineRun& run);
  void request_stop(RoutineRun& run);
  void compact();

  const Time& time_;
  std::vector<std::shared_ptr<RoutineRun>> runs_;
  uint64_t next_id_ = 0;
};

// ---- Awaitables --------------------------------------------------------------------------------
// Each one registers its wake condition with the routine that awaits it.

struct WaitAwaiter {
  enum class Kind { GameSeconds, RealSeconds, Frame, Until, Operation };
  Kind kind = Kind::Frame;
  double seconds = 0;
  std::function<bool()> predicate;
  std::shared_ptr<AsyncOperation> operation;

  bool await_ready() const noexcept;
  void await_suspend(Routine::Handle h);
  void await_resume() const noexcept {}
};

// Game-time seconds: slowed and paused by the time scale.
WaitAwaiter wait_seconds(double seconds);
// Real-time seconds: unaffected by the time scale.
WaitAwaiter wait_real_seconds(double seconds);
WaitAwaiter wait_milliseconds(double ms);
WaitAwaiter next_frame();
WaitAwaiter wait_until_function(std::function<bool()> condition);
// g++ 12 destroys a temporary of a co_await expression twice: a lambda temporary that owns
// memory (captures a string, a shared_ptr, ...) is freed twice. Capture only references and
// plain values in the lambda, or pass a named std::function. Every entry that hands a callable
// to a routine (here and in the game) refuses any other temporary at compile time with this.
template <class F>
inline constexpr bool kSafeRoutineCallable =
    std::is_lvalue_reference_v<F> || std::is_trivially_destructible_v<std::decay_t<F>>;

template <class F>
WaitAwaiter wait_until(F&& condition) {
  static_assert(kSafeRoutineCallable<F>,
                "wait_until: a temporary condition may only capture references and plain values "
                "(g++ 12 destroys it twice); keep owned values in named locals");
  return wait_until_function(std::function<bool()>(std::forward<F>(condition)));
}
WaitAwaiter wait_for(std::shared_ptr<AsyncOperation> operation);

// The clock of the running routine, without suspending: `const Time& t = co_await routine_time();`
struct TimeAwaiter {
  const Time* time = nullptr;
  bool await_ready() const noexcept { return false; }
  bool await_suspend(Routine::Handle h) noexcept;  // never suspends
  const Time& await_resume() const noexcept { return *time; }
};
TimeAwaiter routine_time();

struct RoutineHandle::Awaiter {
  std::weak_ptr<RoutineRun> target;
  bool await_ready() const noexcept;
  void await_suspend(Routine::Handle h);
  void await_resume() const noexcept {}
};

}  // namespace engine
