// Frame time. Game time is scaled by time_scale (0 pauses it); real time is not. The clock
// decides how far each frame advances: RealClock follows the wall clock (the window),
// FixedStepClock advances by the same step every frame (tests and automation), so every timed
// behaviour is exact and repeatable.
#pragma once

#include <chrono>
#include <cmath>
#include <cstdint>
#include <memory>

namespace engine {

class Clock {
 public:
  virtual ~Clock() = default;
  // Real seconds elapsed since the previous frame.
  virtual double advance() = 0;
  // Real seconds since the clock was made, for waits counted in real time between frames.
  virtual double now() const = 0;
  // The time since the last frame is not counted: the app paused (a hidden window).
  virtual void skip_pause() {}
  // `seconds` pass with no frame: the app rested behind a hidden window. Real time passes by
  // itself; a fixed step counts the rest instead of sleeping through it, so a run sees the
  // same time away every time.
  virtual void pass(double /*seconds*/) {}
};

class RealClock final : public Clock {
 public:
  // Longer frames (a debugger stop, a dragged window) are clamped so game time does not jump.
  explicit RealClock(double max_delta = 0.25);
  double advance() override;
  double now() const override;
  void skip_pause() override { last_ = steady::now(); }

 private:
  using steady = std::chrono::steady_clock;
  steady::time_point start_ = steady::now();
  steady::time_point last_ = start_;
  bool first_ = true;
  double max_delta_;
};

class FixedStepClock final : public Clock {
 public:
  explicit FixedStepClock(double step) : step_(step) {}
  // One step, plus the time passed since the last frame unless skip_pause() dropped it.
  double advance() override;
  double now() const override { return elapsed_; }
  void skip_pause() override { away_ = 0; }
  void pass(double seconds) override;
  double step() const { return step_; }

 private:
  double step_;
  double elapsed_ = 0;
  double away_ = 0;  // passed since the last frame
};

class Time {
 public:
  explicit Time(std::unique_ptr<Clock> clock);

  // Called once at the start of every frame by the World.
  void begin_frame();

  double time() const { return time_; }           // game seconds, scaled
  double unscaled_time() const { return real_; }  // real seconds since start
  double delta_time() const { return delta_; }    // game seconds of this frame
  double unscaled_delta_time() const { return real_delta_; }
  double time_scale() const { return scale_; }
  void set_time_scale(double scale) { scale_ = scale < 0 ? 0 : scale; }
  // Game time for ambient motion (waves, a drifting background): it moves in steps of
  // 1 / kAmbientRate seconds. Between steps such motion draws the very same frame, which the
  // window does not draw or present again; soft, slow motion at 30 steps a second looks as
  // smooth as at 60 and costs half the frames. Motion a player follows (a flying swatch, a
  // wheel) keeps time().
  static constexpr double kAmbientRate = 30;
  double ambient_time() const { return ambient_step(time_); }
  // How far ambient_time() moved this frame: 0 between its steps.
  double ambient_delta_time() const { return ambient_time() - ambient_step(time_ - delta_); }
  uint64_t frame_count() const { return frames_; }
  Clock& clock() { return *clock_; }

 private:
  // The slack keeps a time summed from steps that divide a second (1/60 each) on the step it
  // has reached, rather than a rounding short of it.
  static double ambient_step(double t) {
    return std::floor(t * kAmbientRate + 1e-6) / kAmbientRate;
  }

  std::unique_ptr<Clock> clock_;
  double time_ = 0, real_ = 0, delta_ = 0, real_delta_ = 0, scale_ = 1;
  uint64_t frames_ = 0;
};

}  // namespace engine
