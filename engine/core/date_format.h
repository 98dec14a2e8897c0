// Dates and times as the player reads them: the short date and the long time of the user's
// locale (its LC_TIME category, taken from LC_ALL, LC_TIME or LANG as the C library does),
// always with a four-digit year, whatever the locale's own short date uses:
//
//   format_date_time(t)                  // "02/01/2024 15:04:05" under en_GB.UTF-8
//   format_date_time(t, "en_US.UTF-8")   // "01/02/2024 03:04:05 PM"
//
// The time is shown in the local time zone. Safe on any thread.
#pragma once

#include <ctime>
#include <string>

namespace engine {

// `locale_name` "" means the user's locale. One that cannot be loaded (not installed, a typo in
// LANG) gives the C locale's form, "01/02/2024 15:04:05", with one error line per locale name.
std::string format_date_time(std::time_t time, const std::string& locale_name = "");

}  // namespace engine
