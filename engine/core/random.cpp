/*
 * Wraps one 64-bit Mersenne Twister, so the same seed and the same sequence of calls repeat the
 * same numbers.
 */
#include "engine/core/random.h"

#include <chrono>

namespace engine {

Random::Random() {
  reseed(
      static_cast<uint64_t>(std::chrono::high_resolution_clock::now().time_since_epoch().count()));
}

void Random::reseed(uint64_t seed) {
  seed_ = seed;
  gen_.seed(seed);
}

int Random::range(int min, int max_exclusive) {
  if (max_exclusive <= min) return min;
  // The distribution includes both ends: range(0, 3) draws from 0 to 2.
  return std::uniform_int_distribution<int>(min, max_exclusive - 1)(gen_);
}

float Random::range(float min, float max) {
  if (max <= min) return min;
  return std::uniform_real_distribution<float>(min, max)(gen_);
}

float Random::value() {
  return range(0.0f, 1.0f);
}

}  // namespace engine
