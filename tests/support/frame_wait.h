// Waiting for worker threads in tests: tick the world until a condition holds. Each frame yields
// a millisecond so the worker gets to run. Neither form is a timing assertion, only a bound on
// how long a broken test can hang:
// - without a count, the bound is the wall clock (two minutes unless given): for waits on real
//   threads (a decode, a parse, a loopback server), which a loaded sanitizer machine slows;
// - with a count, at most that many frames: for what the main thread's queue delivers in a few.
#pragma once

#include <chrono>
#include <functional>
#include <thread>

#include "engine/core/world.h"

namespace testing_support {

inline bool tick_until(engine::World& world, const std::function<bool()>& done, int max_frames) {
  for (int i = 0; i < max_frames && !done(); ++i) {
    world.tick();
    if (!done()) std::this_thread::sleep_for(std::chrono::milliseconds(1));
  }
  return done();
}

inline bool tick_until(engine::World& world, const std::function<bool()>& done,
                       std::chrono::seconds wall_limit = std::chrono::minutes(2)) {
  const auto limit = std::chrono::steady_clock::now() + wall_limit;
  while (!done() && std::chrono::steady_clock::now() < limit) {
    world.tick();
    if (!done()) std::this_thread::sleep_for(std::chrono::milliseconds(1));
  }
  return done();
}

}  // namespace testing_support
