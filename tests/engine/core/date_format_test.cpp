// Dates in the user's locale with a four-digit year, and the C locale when the user's cannot be
// loaded. The time zone is UTC, so the fixed time reads the same on every machine.
#include "engine/core/date_format.h"

#include <gtest/gtest.h>

#include "engine/core/log.h"
#include "support/compiled_locale.h"
#include "support/scoped_env.h"

namespace {

using testing_support::ScopedEnv;

constexpr std::time_t kTime = 1704164645;  // 2024-01-02 03:04:05 UTC

class DateFormatTest : public ::testing::Test {
 protected:
  testing_support::ScopedTimeZone utc{"UTC"};
};

TEST_F(DateFormatTest, ShortDateAndLongTimeOfTheLocaleWithAFourDigitYear) {
  std::string locales = testing_support::compiled_locales({"en_GB.UTF-8", "en_US.UTF-8"});
  if (locales.empty()) GTEST_SKIP() << "localedef or the en_GB/en_US locale sources are missing";
  ScopedEnv locpath("LOCPATH", locales.c_str());
  struct Case {
    const char* locale;
    const char* text;
  };
  for (const Case& c : {Case{"C", "01/02/2024 03:04:05"},
                        Case{"en_GB.UTF-8", "02/01/2024 03:04:05"},  // its own short date: 02/01/24
                        Case{"en_US.UTF-8", "01/02/2024 03:04:05 AM"}}) {
    EXPECT_EQ(engine::format_date_time(kTime, c.locale), c.text) << c.locale;
    // The user's locale, as the environment names it.
    ScopedEnv all("LC_ALL", c.locale);
    EXPECT_EQ(engine::format_date_time(kTime), c.text) << "LC_ALL=" << c.locale;
  }
}

TEST_F(DateFormatTest, AnUnloadableLocaleFallsBackToTheCLocaleWithOneErrorLine) {
  // Names of their own each time, since a name is reported once a run.
  static int run = 0;
  const std::string missing = "xx_NOWHERE" + std::to_string(++run) + ".UTF-8";
  const std::string other = "yy_ELSEWHERE" + std::to_string(run);
  engine::log::Capture capture;
  ScopedEnv all("LC_ALL", missing.c_str());
  EXPECT_EQ(engine::format_date_time(kTime), "01/02/2024 03:04:05");
  EXPECT_EQ(engine::format_date_time(kTime + 60), "01/02/2024 03:05:05");
  ASSERT_EQ(capture.errors().size(), 1u);
  EXPECT_NE(capture.errors()[0].find(missing + " (from LC_ALL)"), std::string::npos)
      << capture.errors()[0];
  EXPECT_EQ(engine::format_date_time(kTime, other), "01/02/2024 03:04:05");
  EXPECT_EQ(capture.errors().size(), 2u) << "one line per locale name";
}

}  // namespace
