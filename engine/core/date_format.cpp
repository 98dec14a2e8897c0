/*
 * Writes a time in a locale's own style: the C library supplies the date and clock patterns, the
 * date's year is widened, and strftime_l fills in the joined pattern. Each call loads and frees
 * its own locale and leaves the process-wide one alone; what calls share is the locked set of
 * locale names already reported.
 */
#include "engine/core/date_format.h"

#include <langinfo.h>
#include <locale.h>

#include <cstdlib>
#include <mutex>
#include <set>
#include <string_view>

#include "engine/core/log.h"

namespace engine {
namespace {

// "%y" (two-digit year) becomes "%Y", and "%D", which is "%m/%d/%y", "%m/%d/%Y". Era and
// alternative-digit years ("%Ey", "%Oy") are the locale's own counting and stay.
std::string with_full_year(std::string_view format) {
  std::string out;
  for (size_t i = 0; i < format.size(); ++i) {
    if (format[i] != '%' || i + 1 == format.size()) {
      out += format[i];
      continue;
    }
    // Takes the character after the percent sign along with it, so "%d/%m/%y" becomes "%d/%m/%Y"
    // but "%%y" stays. In "%Ey" the E is what gets taken, and the y is then copied as plain text.
    char conversion = format[++i];
    if (conversion == 'y')
      out += "%Y";
    else if (conversion == 'D')
      out += "%m/%d/%Y";
    else
      out += {'%', conversion};
  }
  return out;
}

// The name the C library resolves "" to for LC_TIME, for the error line.
std::string user_locale_name() {
  for (const char* variable : {"LC_ALL", "LC_TIME", "LANG"})
    if (const char* value = std::getenv(variable); value && *value)
      return std::string(value) + " (from " + variable + ")";
  return "C";
}

void report_unloadable(const std::string& locale_name) {
  static std::mutex mutex;
  static std::set<std::string> reported;
  std::string name = locale_name.empty() ? user_locale_name() : locale_name;
  {
    std::lock_guard lock(mutex);
    if (!reported.insert(name).second) return;
  }
  log::error("Dates: the locale " + name +
             " cannot be loaded; dates are written in the C locale. Install that locale or set "
             "LC_TIME to an installed one (locale -a lists them)");
}

locale_t load_time_locale(const std::string& locale_name) {
  if (locale_t locale = newlocale(LC_TIME_MASK, locale_name.c_str(), locale_t(0))) return locale;
  report_unloadable(locale_name);
  // The C locale is built into the library, so the caller gets a usable locale even after a failed
  // load.
  return newlocale(LC_TIME_MASK, "C", locale_t(0));
}

}  // namespace

std::string format_date_time(std::time_t time, const std::string& locale_name) {
  std::tm local{};
  localtime_r(&time, &local);
  locale_t locale = load_time_locale(locale_name);
  std::string date = nl_langinfo_l(D_FMT, locale);
  std::string clock = nl_langinfo_l(T_FMT, locale);
  std::string format =
      with_full_year(date.empty() ? "%m/%d/%y" : date) + " " + (clock.empty() ? "%H:%M:%S" : clock);
  char text[256];
  // The length is 0 when the text does not fit the buffer, which gives an empty string.
  size_t length = strftime_l(text, sizeof text, format.c_str(), &local, locale);
  freelocale(locale);
  return std::string(text, length);
}

}  // namespace engine
