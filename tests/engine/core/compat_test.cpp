// The floating-point from_chars of the web build (libc++ 13 has none) against the standard one:
// the same value, the same end and the same error for each text.
#include <gtest/gtest.h>

#include <charconv>
#include <cmath>
#include <string>

#include "engine/core/compat.h"

namespace {

template <class Number>
void ExpectSameAsStandard(const std::string& text) {
  SCOPED_TRACE("'" + text + "'");
  Number ours = 7, standard = 7;
  const char* first = text.data();
  const char* last = text.data() + text.size();
  const auto got = engine::compat::floating_from_chars(first, last, ours);
  const auto want = std::from_chars(first, last, standard);
  EXPECT_EQ(got.ec, want.ec);
  EXPECT_EQ(got.ptr - first, want.ptr - first);
  if (std::isnan(standard))
    EXPECT_TRUE(std::isnan(ours));
  else
    EXPECT_EQ(ours, standard);
}

TEST(FloatingFromChars, ReadsAsTheStandardOneDoes) {
  for (const char* text :
       {"1.5",    "-0",     "0.0166667", ".5",     "5.",     "1e3", "1E-3",      "-2.5e+2",
        "1.5abc", "12 ",    "1e400",     "-1e400", "1e-400", "inf", "-infinity", "nan",
        "nan(1)", "",       " 1",        "\t1",    "+1",     "-",   ".",         "e5",
        "0x10",   "-0x1p3", "0.1.2",     "1e",     "1e+",    "0017"}) {
    ExpectSameAsStandard<double>(text);
    ExpectSameAsStandard<float>(text);
  }
}

}  // namespace
