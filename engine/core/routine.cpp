/*
 * Drives coroutines from a per-frame pass. Each started routine has one RoutineRun, whose leaf is
 * the coroutine to resume next and whose ready is the condition for doing so. Awaiters fill in
 * both as a coroutine suspends; the scheduler tests ready, clears it and resumes leaf. Awaited
 * child routines share the run of their parent, so control moves down and back up the chain within
 * a single resume. Stopping or finishing destroys the root frame, while the emptied run stays
 * listed until the pass ends.
 */
#include "engine/core/routine.h"

#include <algorithm>
#include <cassert>
#include <exception>
#include <string>

#include "engine/core/async.h"
#include "engine/core/log.h"
#include "engine/core/main_thread.h"
#include "engine/core/time.h"

namespace engine {

// ---- Routine -----------------------------------------------------------------------------------

Routine& Routine::operator=(Routine&& other) noexcept {
  if (this != &other) {
    if (handle_) handle_.destroy();
    handle_ = std::exchange(other.handle_, {});
  }
  return *this;
}

Routine::~Routine() {
  if (handle_) handle_.destroy();
}

compat::coroutine_handle<> Routine::FinalAwaiter::await_suspend(Handle h) noexcept {
  auto& p = h.promise();
  // Without this check a nested child that was stopped while executing would hand control back to
  // its parent.
  if (p.run && p.run->stop_requested) return compat::noop_coroutine();  // the chain ends here
  if (p.continuation) {
    // The parent becomes the leaf again before it continues, since the child's handle is at its
    // final suspend point and must not be resumed.
    if (p.run) p.run->leaf = p.continuation;
    return p.continuation;
  }
  if (p.run) p.run->finished = true;
  return compat::noop_coroutine();
}

void Routine::promise_type::unhandled_exception() {
  try {
    // Rethrows the exception being handled so that the clauses below can sort it by type.
    throw;
  } catch (const std::exception& e) {
    log::error(std::string("A routine ended with an exception: ") + e.what());
  } catch (...) {
    log::error("A routine ended with an unknown exception");
  }
  // The exception ends the whole chain: the awaiting parents never resume.
  if (run) run->stop_requested = true;
}

compat::coroutine_handle<> Routine::NestedAwaiter::await_suspend(Handle parent) noexcept {
  RoutineRun* run = parent.promise().run;
  child.promise().run = run;
  child.promise().continuation = parent;
  if (run) {
    run->leaf = child;
    // The child has not waited for anything yet; returning its handle starts it at once, without a
    // trip through the scheduler.
    run->ready = nullptr;
  }
  return child;
}

// ---- RoutineHandle -----------------------------------------------------------------------------

bool RoutineHandle::done() const {
  auto run = run_.lock();
  // A routine that stops itself counts as done from that moment, even though its code runs on to
  // its next suspension.
  return !run || run->finished || run->stop_requested;
}

RoutineHandle::Awaiter RoutineHandle::operator co_await() const {
  return {run_};
}

bool RoutineHandle::Awaiter::await_ready() const noexcept {
  return RoutineHandle(target).done();
}

void RoutineHandle::Awaiter::await_suspend(Routine::Handle h) {
  RoutineRun* run = h.promise().run;
  run->leaf = h;
  // Holds only a weak reference, so waiting does not keep the target alive. A target that is
  // stopped or already removed also ends the wait.
  run->ready = [target = target] { return RoutineHandle(target).done(); };
}

// ---- Awaitables --------------------------------------------------------------------------------

bool WaitAwaiter::await_ready() const noexcept {
  switch (kind) {
    case Kind::Until:
      return predicate && predicate();
    case Kind::Operation:
      return !operation || operation->is_done();
    default:
      return false;  // time waits always last at least until the next frame
  }
}

void WaitAwaiter::await_suspend(Routine::Handle h) {
  RoutineRun* run = h.promise().run;
  assert(run && "awaitables work inside routines started with start_routine()");
  run->leaf = h;
  const Time& time = run->scheduler->time();
  const uint64_t frame = time.frame_count();
  constexpr double kEpsilon = 1e-9;  // fixed steps add up with rounding; 30 x 1/60 is 0.5
  switch (kind) {
    case Kind::GameSeconds: {
      double end = time.time() + seconds;
      // Both tests matter: wait_seconds(0) still skips the current frame, and a wait of 0.5 begun
      // at 2.0 ends on the first later frame whose time reaches 2.5, less the epsilon.
      run->ready = [&time, frame, end] {
        return time.frame_count() > frame && time.time() + kEpsilon >= end;
      };
      break;
    }
    case Kind::RealSeconds: {
      double end = time.unscaled_time() + seconds;
      run->ready = [&time, frame, end] {
        return time.frame_count() > frame && time.unscaled_time() + kEpsilon >= end;
      };
      break;
    }
    case Kind::Frame:
      run->ready = [&time, frame] { return time.frame_count() > frame; };
      break;
    case Kind::Until:
      run->ready = predicate;
      break;
    case Kind::Operation:
      // The operation cannot be null here, because await_ready() lets a null one through without
      // suspending.
      run->ready = [op = operation] { return op->is_done(); };
      break;
  }
}

namespace {
WaitAwaiter make_wait(WaitAwaiter::Kind kind, double seconds = 0) {
  WaitAwaiter w;
  w.kind = kind;
  w.seconds = seconds;
  return w;
}
}  // namespace

WaitAwaiter wait_seconds(double seconds) {
  return make_wait(WaitAwaiter::Kind::GameSeconds, seconds);
}
WaitAwaiter wait_real_seconds(double seconds) {
  return make_wait(WaitAwaiter::Kind::RealSeconds, seconds);
}
WaitAwaiter wait_milliseconds(double ms) {
  return make_wait(WaitAwaiter::Kind::RealSeconds, ms / 1000.0);
}
WaitAwaiter next_frame() {
  return make_wait(WaitAwaiter::Kind::Frame);
}
WaitAwaiter wait_until_function(std::function<bool()> condition) {
  WaitAwaiter w = make_wait(WaitAwaiter::Kind::Until);
  w.predicate = std::move(condition);
  return w;
}
WaitAwaiter wait_for(std::shared_ptr<AsyncOperation> operation) {
  WaitAwaiter w = make_wait(WaitAwaiter::Kind::Operation);
  w.operation = std::move(operation);
  return w;
}

bool TimeAwaiter::await_suspend(Routine::Handle h) noexcept {
  time = &h.promise().run->scheduler->time();
  // Returning false continues the coroutine immediately. The detour through await_suspend() is
  // needed because only there is the promise, and so the run, at hand.
  return false;
}

TimeAwaiter routine_time() {
  return {};
}

// ---- Scheduler ---------------------------------------------------------------------------------

RoutineScheduler::~RoutineScheduler() {
  // All are marked before any frame is destroyed, so a handle queried by a local's destructor
  // reports done.
  for (auto& run : runs_) run->stop_requested = true;
  runs_.clear();
}

RoutineHandle RoutineScheduler::start(Routine routine, Component* host) {
  assert(on_main_thread() && "routines start and resume on the main thread only");
  if (!routine.valid()) return {};
  auto run = std::make_shared<RoutineRun>();
  run->id = ++next_id_;
  run->host = host;
  run->scheduler = this;
  run->root = std::move(routine);
  run->root.handle_.promise().run = run.get();
  run->leaf = run->root.handle_;
  // Listed before its first resume, so code inside the routine can already stop it through its
  // host.
  runs_.push_back(run);
  RoutineHandle handle(run);
  resume(*run);
  return handle;
}

void RoutineScheduler::resume(RoutineRun& run) {
  assert(on_main_thread());
  run.ready = nullptr;
  run.executing = true;
  run.leaf.resume();
  run.executing = false;
  if (run.stop_requested || run.finished) {
    // Set before the frame is destroyed, so a stop request coming from a local's destructor
    // returns early in request_stop().
    run.finished = true;
    run.root = Routine();  // destroys the whole chain
  }
}

void RoutineScheduler::request_stop(RoutineRun& run) {
  if (run.finished) return;
  run.stop_requested = true;
  // A routine that stops itself is destroyed once it suspends (see resume()).
  if (!run.executing) {
    run.finished = true;
    run.root = Routine();
  }
}

void RoutineScheduler::stop(const RoutineHandle& handle) {
  if (auto run = handle.run_.lock()) request_stop(*run);
}

void RoutineScheduler::stop_all(const Component* host) {
  for (size_t i = 0; i < runs_.size(); ++i) {
    auto run = runs_[i];  // keep it alive: destroying a frame may stop other routines
    if (run->host == host) request_stop(*run);
  }
}

void RoutineScheduler::resume_ready() {
  // The count is fixed up front and entries are only erased in compact(), so indices stay valid
  // while resumed routines append new ones.
  const size_t count = runs_.size();
  for (size_t i = 0; i < count; ++i) {
    auto run = runs_[i];
    // A routine earlier in the pass may have stopped this one.
    if (run->finished || run->stop_requested) continue;
    if (run->ready && !run->ready()) continue;
    resume(*run);
  }
  compact();
}

void RoutineScheduler::compact() {
  std::erase_if(runs_, [](const std::shared_ptr<RoutineRun>& r) { return r->finished; });
}

size_t RoutineScheduler::running() const {
  // Finished runs can linger until the next compact(), so the list size alone would count too
  // many.
  return std::count_if(runs_.begin(), runs_.end(),
                       [](const std::shared_ptr<RoutineRun>& r) { return !r->finished; });
}

}  // namespace engine
