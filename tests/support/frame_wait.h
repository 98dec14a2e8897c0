// Waiting for worker threads in tests: tick the world until a condition holds, for at most a
// bounded number of frames. Each frame yields a millisecond so the worker gets to run; this is
// not a timing assertion, only a bound on how long a broken test can hang.
#pragma once

#include <chrono>
#include <functional>
#include <thread>

#include "engine/core/world.h"

namespace testing_support {

inline bool tick_until(engine::World& world, const std::function<bool()>& done,
                       int max_frames = 5000) {
  for (int i = 0; i < max_frames && !done(); ++i) {
    world.tick();
    if (!done()) std::this_thread::sleep_for(std::chrono::milliseconds(1));
  }
  return done();
}

}  // namespace testing_support
