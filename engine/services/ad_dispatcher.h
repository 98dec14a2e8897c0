// The thread a service raises its notifications on, timed in engine time.
//
// at(delay, fn) runs fn on the dispatcher's own thread once the engine clock has advanced by
// `delay` seconds (unscaled). The world's FrameStart hook publishes the clock each frame. In
// lockstep mode (the fixed-step clock of tests and automation) that hook also waits until every
// notification due by then has been delivered, so a script sees them at the same frame on every
// run; on the real clock the main thread never waits and notifications land mid-frame, as a
// real network's do.
#pragma once

#include <condition_variable>
#include <cstdint>
#include <functional>
#include <mutex>
#include <thread>
#include <vector>

#include "engine/core/world.h"

namespace engine::services {

class ServiceDispatcher {
 public:
  // Hooks into the world's frame (and stops at its shutdown). Lockstep when the world runs on
  // a FixedStepClock.
  explicit ServiceDispatcher(World& world, const char* name = "service");
  ~ServiceDispatcher();
  ServiceDispatcher(const ServiceDispatcher&) = delete;
  ServiceDispatcher& operator=(const ServiceDispatcher&) = delete;

  // Any thread, including the dispatcher's own (from inside a notification).
  void at(double delay_seconds, std::function<void()> fn);
  // Main thread: the engine clock reached `now`.
  void advance(double now);
  // Drops what is not delivered yet and joins the thread. Idempotent.
  void stop();

  bool lockstep() const { return lockstep_; }
  std::thread::id thread_id() const { return thread_.get_id(); }
  double now() const;
  // Notifications still waiting (for tests).
  size_t pending() const;

 private:
  struct Item {
    double due;
    uint64_t seq;
    std::function<void()> fn;
  };
  void loop();
  bool idle_locked() const;

  World* world_;
  World::HookToken frame_hook_ = 0, shutdown_hook_ = 0;
  bool lockstep_;
  mutable std::mutex mutex_;
  std::condition_variable wake_, idle_;
  std::vector<Item> items_;  // kept sorted by (due, seq)
  double now_ = 0;
  uint64_t seq_ = 0;
  bool delivering_ = false;
  bool stopping_ = false;
  std::thread thread_;
};

}  // namespace engine::services
