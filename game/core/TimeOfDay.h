// A local time of day, kept to 100 ns and written as "hh:mm:ss.fffffff" (the saved form of
// "lastTimeOpened").
#pragma once

#include <cstdint>
#include <optional>
#include <string>
#include <string_view>

namespace Tintwise::Core {

struct TimeOfDay {
  static constexpr int64_t kTicksPerSecond = 10'000'000;
  static constexpr int64_t kTicksPerDay = 86'400 * kTicksPerSecond;

  int64_t ticks = 0;  // since local midnight

  static TimeOfDay Now();
  static TimeOfDay FromSeconds(double seconds);
  // Accepts "hh:mm:ss" with an optional fraction of up to seven digits, and an optional leading
  // day count "d."; anything else gives nothing.
  static std::optional<TimeOfDay> Parse(std::string_view text);
  std::string ToString() const;

  // Whole seconds from `earlier` to this time, truncated toward zero. A time earlier in the day
  // than `earlier` means midnight has passed in between.
  int64_t SecondsSince(TimeOfDay earlier) const;
};

}  // namespace Tintwise::Core
