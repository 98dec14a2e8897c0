/*
 * Each frame advances by what the clock reports, either wall time up to a maximum or a fixed step
 * plus any rest; Time adds that to real time and, scaled, to game time.
 */
#include "engine/core/time.h"

#include <algorithm>

namespace engine {

RealClock::RealClock(double max_delta) : max_delta_(max_delta) {}

double RealClock::advance() {
  auto now = steady::now();
  double d = std::chrono::duration<double>(now - last_).count();
  last_ = now;
  if (first_) {
    first_ = false;
    return 0;
  }
  return std::min(d, max_delta_);
}

double RealClock::now() const {
  return std::chrono::duration<double>(steady::now() - start_).count();
}

double FixedStepClock::advance() {
  elapsed_ += step_;
  // The rest is returned once: with a step of 0.5, pass(3) makes this frame 3.5 and the next 0.5.
  const double away = away_;
  away_ = 0;
  return step_ + away;
}

void FixedStepClock::pass(double seconds) {
  if (seconds <= 0) return;
  elapsed_ += seconds;
  away_ += seconds;
}

Time::Time(std::unique_ptr<Clock> clock) : clock_(std::move(clock)) {}

void Time::begin_frame() {
  real_delta_ = clock_->advance();
  real_ += real_delta_;
  delta_ = real_delta_ * scale_;
  time_ += delta_;
  ++frames_;
}

}  // namespace engine
