// The web build's U8_NEXT (web/icu, the game's one use of ICU there) against ICU's own: the same
// code point or error, and the same bytes taken, for well-formed and broken UTF-8.
#include <gtest/gtest.h>
#include <unicode/utf8.h>

#include <string>
#include <vector>

#include "web/icu/tintwise_utf8.h"

namespace {

struct Read {
  int32_t c;
  int32_t next;
  bool operator==(const Read&) const = default;
};

std::vector<Read> WithIcu(const std::string& text) {
  std::vector<Read> out;
  const auto* s = reinterpret_cast<const uint8_t*>(text.data());
  const auto length = static_cast<int32_t>(text.size());
  for (int32_t i = 0; i < length;) {
    UChar32 c;
    U8_NEXT(s, i, length, c);
    out.push_back({c < 0 ? -1 : c, i});
  }
  return out;
}

std::vector<Read> WithOurs(const std::string& text) {
  std::vector<Read> out;
  const auto* s = reinterpret_cast<const uint8_t*>(text.data());
  const auto length = static_cast<int32_t>(text.size());
  for (int32_t i = 0; i < length;) {
    const int32_t c = tintwise_icu::next_utf8(s, i, length);
    out.push_back({c, i});
  }
  return out;
}

TEST(WebUtf8, ReadsAsIcuDoes) {
  for (const char* text : {
           "plain",
           "caf\xC3\xA9",
           "\xE2\x82\xAC",
           "\xF0\x9F\x98\x80!",  // 1 to 4 bytes
           "\x80",
           "a\xBFz",  // lone trail bytes
           "\xC0\x80",
           "\xC1\xBF",
           "\xE0\x80\x80",
           "\xF0\x80\x80\x80",  // overlong
           "\xED\xA0\x80",
           "\xED\xBF\xBF",  // surrogates
           "\xF4\x90\x80\x80",
           "\xF5\x80\x80\x80",
           "\xFF",  // past U+10FFFF
           "\xE2\x82",
           "\xE2\x82z",
           "\xF0\x9F\x98",
           "\xF0\x9F",
           "\xC3",  // truncated
           "\xE0\x80z",
           "\xF0\x80\x80z",  // broken and truncated
       }) {
    const std::string s = text;
    SCOPED_TRACE(testing::PrintToString(s));
    const auto icu = WithIcu(s), ours = WithOurs(s);
    ASSERT_EQ(icu.size(), ours.size());
    for (size_t k = 0; k < icu.size(); ++k) {
      EXPECT_EQ(ours[k].c, icu[k].c) << "read " << k;
      EXPECT_EQ(ours[k].next, icu[k].next) << "read " << k;
    }
  }
}

}  // namespace
