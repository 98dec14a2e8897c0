// Random numbers: seeded from the clock by default, seedable so tests and scripted runs repeat.
#pragma once

#include <cstdint>
#include <random>

namespace engine {

class Random {
 public:
  Random();  // time-seeded
  explicit Random(uint64_t seed) { reseed(seed); }
  void reseed(uint64_t seed);
  uint64_t seed() const { return seed_; }

  // Uniform integer in [min, max_exclusive); returns min when the range is empty.
  int range(int min, int max_exclusive);
  // Uniform float in [min, max].
  float range(float min, float max);
  // Uniform in [0, 1].
  float value();
  std::mt19937_64& generator() { return gen_; }

 private:
  uint64_t seed_ = 0;
  std::mt19937_64 gen_;
};

}  // namespace engine
