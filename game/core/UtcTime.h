// A moment in UTC, kept to 100 ns and written in ISO 8601 as "2024-03-09T14:03:27.1234567Z" (the
// saved form of "lastTimeOpenedUtc"). Unlike a time of day it carries the date, so time away
// across several days, and a clock set back, are measured as they are.
#pragma once

#include <cstdint>
#include <optional>
#include <string>
#include <string_view>

namespace Tintwise::Core {

struct UtcTime {
  static constexpr int64_t kTicksPerSecond = 10'000'000;

  int64_t ticks = 0;  // since 1970-01-01T00:00:00Z

  static UtcTime Now();
  static UtcTime FromSeconds(double secondsSinceEpoch);
  // Accepts "YYYY-MM-DDThh:mm:ss", an optional fraction of up to seven digits, then "Z" or an
  // offset "+hh:mm" / "-hh:mm"; anything else, or a date that does not exist, gives nothing.
  static std::optional<UtcTime> Parse(std::string_view text);
  std::string ToString() const;

  // Whole seconds from `earlier` to this moment, truncated toward zero; 0 when `earlier` is
  // later (the clock was set back), never a negative time away.
  int64_t SecondsSince(UtcTime earlier) const;
};

}  // namespace Tintwise::Core
