/*
 * Converts between ISO 8601 text, the system clock and a signed count of 100 ns ticks since the
 * Unix epoch. Parse walks the text once with an index shared by the small readers Digits, Expect
 * and Offset, each moving it past what it accepts; ranges and leftover text are mostly checked
 * after the walk. The offset is taken off while parsing, so ticks are in UTC and ToString can end
 * in "Z" whatever offset was read.
 */
#include "game/core/UtcTime.h"

#include <chrono>
#include <cmath>
#include <cstdio>

namespace Tintwise::Core {
namespace {

// Reads exactly `count` digits at `i`.
bool Digits(std::string_view text, size_t& i, size_t count, int& value) {
  value = 0;
  for (size_t n = 0; n < count; ++n, ++i) {
    if (i >= text.size() || text[i] < '0' || text[i] > '9') return false;
    value = value * 10 + (text[i] - '0');
  }
  return true;
}

// A mismatch leaves `i` where it was, so a caller can probe for an optional character, as Parse
// does for '.' and Offset for 'Z', and go on from the same place.
bool Expect(std::string_view text, size_t& i, char c) {
  if (i >= text.size() || text[i] != c) return false;
  ++i;
  return true;
}

// "Z" or "+hh:mm" / "-hh:mm", as seconds east of UTC.
std::optional<int> Offset(std::string_view text, size_t& i) {
  if (Expect(text, i, 'Z')) return 0;
  if (i >= text.size() || (text[i] != '+' && text[i] != '-')) return std::nullopt;
  // The sign is kept apart from the hour because "-00:30" has an hour of 0 yet must give -1800.
  const int sign = text[i++] == '-' ? -1 : 1;
  int h = 0, m = 0;
  if (!Digits(text, i, 2, h) || !Expect(text, i, ':') || !Digits(text, i, 2, m) || h > 23 || m > 59)
    return std::nullopt;
  return sign * (h * 3600 + m * 60);
}

}  // namespace

UtcTime UtcTime::Now() {
  using namespace std::chrono;  // in each function: a unity build would carry it into others
  auto since = system_clock::now().time_since_epoch();
  return {duration_cast<nanoseconds>(since).count() / 100};
}

UtcTime UtcTime::FromSeconds(double secondsSinceEpoch) {
  return {std::llround(secondsSinceEpoch * kTicksPerSecond)};
}

std::optional<UtcTime> UtcTime::Parse(std::string_view text) {
  using namespace std::chrono;
  size_t i = 0;
  int y = 0, mo = 0, d = 0, h = 0, mi = 0, s = 0;
  if (!Digits(text, i, 4, y) || !Expect(text, i, '-') || !Digits(text, i, 2, mo) ||
      !Expect(text, i, '-') || !Digits(text, i, 2, d) || !Expect(text, i, 'T') ||
      !Digits(text, i, 2, h) || !Expect(text, i, ':') || !Digits(text, i, 2, mi) ||
      !Expect(text, i, ':') || !Digits(text, i, 2, s))
    return std::nullopt;
  int64_t fraction = 0;
  if (Expect(text, i, '.')) {
    size_t digits = 0;
    for (; i < text.size() && text[i] >= '0' && text[i] <= '9'; ++i, ++digits)
      fraction = fraction * 10 + (text[i] - '0');
    if (digits < 1 || digits > 7) return std::nullopt;
    // A short fraction is scaled up to ticks: ".5" is read as 5, and six more zeros make it
    // 5000000, half a second.
    for (; digits < 7; ++digits) fraction *= 10;
  }
  auto offset = Offset(text, i);
  const year_month_day date{year{y}, month{unsigned(mo)}, day{unsigned(d)}};
  // The offset may be dereferenced only after this test. Leftover text, a date such as 2023-02-29
  // and a leap second written as 60 are all refused here.
  if (!offset || i != text.size() || !date.ok() || h > 23 || mi > 59 || s > 59) return std::nullopt;
  const int64_t seconds = sys_days{date}.time_since_epoch().count() * int64_t{86'400} + h * 3600 +
                          mi * 60 + s - *offset;
  return UtcTime{seconds * kTicksPerSecond + fraction};
}

std::string UtcTime::ToString() const {
  using namespace std::chrono;
  // Division truncates toward zero, so -1 tick gives 0 seconds and a fraction of -1; the
  // adjustment makes that -1 second and 9999999, written as 1969-12-31T23:59:59.9999999Z.
  int64_t seconds = ticks / kTicksPerSecond, fraction = ticks % kTicksPerSecond;
  if (fraction < 0) {  // before 1970: floor, so the fraction counts forward
    fraction += kTicksPerSecond;
    --seconds;
  }
  const sys_seconds moment{std::chrono::seconds{seconds}};
  const sys_days date = floor<days>(moment);
  const year_month_day ymd{date};
  const hh_mm_ss clock{moment - date};
  char buffer[96];  // room for any int64 fields, so no compiler sees a truncation
  std::snprintf(buffer, sizeof buffer, "%04d-%02u-%02uT%02lld:%02lld:%02lld.%07lldZ",
                static_cast<int>(ymd.year()), static_cast<unsigned>(ymd.month()),
                static_cast<unsigned>(ymd.day()), static_cast<long long>(clock.hours().count()),
                static_cast<long long>(clock.minutes().count()),
                static_cast<long long>(clock.seconds().count()), static_cast<long long>(fraction));
  return buffer;
}

int64_t UtcTime::SecondsSince(UtcTime earlier) const {
  const int64_t delta = ticks - earlier.ticks;
  return delta > 0 ? delta / kTicksPerSecond : 0;
}

}  // namespace Tintwise::Core
