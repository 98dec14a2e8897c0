/*
 * Turns a local wall-clock reading, a number of seconds or saved text into ticks since midnight,
 * and turns ticks back into text. Now, FromSeconds and Parse build the value; ToString and
 * SecondsSince only read it. FromSeconds and Parse keep ticks from 0 up to but not including
 * kTicksPerDay, and SecondsSince relies on that when it corrects for one midnight.
 */
#include "game/core/TimeOfDay.h"

#include <chrono>
#include <cmath>
#include <cstdio>
#include <ctime>

namespace Tintwise::Core {

TimeOfDay TimeOfDay::Now() {
  using namespace std::chrono;
  auto now = system_clock::now();
  std::time_t t = system_clock::to_time_t(now);
  std::tm local{};
  localtime_r(&t, &local);
  // The broken-down local time stops at whole seconds, so the rest comes from the same clock
  // reading; a second reading could fall in the next second.
  auto sub = duration_cast<nanoseconds>(now.time_since_epoch()) % seconds(1);
  int64_t secs = local.tm_hour * 3600 + local.tm_min * 60 + local.tm_sec;
  return {secs * kTicksPerSecond + sub.count() / 100};
}

TimeOfDay TimeOfDay::FromSeconds(double seconds) {
  int64_t t = std::llround(seconds * kTicksPerSecond);
  t %= kTicksPerDay;
  // The remainder keeps the sign of the input, so -1 s is -10,000,000 ticks here and becomes
  // 23:59:59.
  if (t < 0) t += kTicksPerDay;
  return {t};
}

std::optional<TimeOfDay> TimeOfDay::Parse(std::string_view text) {
  auto digits = [&](size_t& i, size_t min, size_t max, int64_t& value) {
    size_t start = i;
    value = 0;
    while (i < text.size() && i - start < max && text[i] >= '0' && text[i] <= '9')
      value = value * 10 + (text[i++] - '0');
    return i - start >= min;
  };
  size_t i = 0;
  int64_t first = 0, h = 0, m = 0, s = 0, days = 0;
  // These digits may be days or hours until the next character is seen, so eight are allowed and
  // hours are limited at the end.
  if (!digits(i, 1, 8, first)) return std::nullopt;
  if (i < text.size() && text[i] == '.') {  // "d.hh:mm:ss"
    days = first;
    ++i;
    if (!digits(i, 1, 2, h)) return std::nullopt;
  } else {
    h = first;
  }
  if (i >= text.size() || text[i++] != ':' || !digits(i, 2, 2, m)) return std::nullopt;
  if (i >= text.size() || text[i++] != ':' || !digits(i, 2, 2, s)) return std::nullopt;
  int64_t fraction = 0;
  if (i < text.size() && text[i] == '.') {
    ++i;
    size_t start = i;
    if (!digits(i, 1, 7, fraction)) return std::nullopt;
    // Pads to seven digits: ".5" reads as 5 and becomes 5,000,000 ticks.
    for (size_t n = i - start; n < 7; ++n) fraction *= 10;
  }
  if (i != text.size() || h > 23 || m > 59 || s > 59) return std::nullopt;
  (void)days;  // a time of day: whole days carry no meaning here
  return TimeOfDay{(h * 3600 + m * 60 + s) * kTicksPerSecond + fraction};
}

std::string TimeOfDay::ToString() const {
  int64_t secs = ticks / kTicksPerSecond;
  char buffer[32];
  std::snprintf(buffer, sizeof buffer, "%02lld:%02lld:%02lld.%07lld",
                static_cast<long long>(secs / 3600), static_cast<long long>(secs / 60 % 60),
                static_cast<long long>(secs % 60), static_cast<long long>(ticks % kTicksPerSecond));
  return buffer;
}

int64_t TimeOfDay::SecondsSince(TimeOfDay earlier) const {
  int64_t delta = ticks - earlier.ticks;
  // From 23:59:50 to 00:00:10 the difference is -86,380 s, and adding a day gives 20.
  if (delta < 0) delta += kTicksPerDay;
  return delta / kTicksPerSecond;
}

}  // namespace Tintwise::Core
