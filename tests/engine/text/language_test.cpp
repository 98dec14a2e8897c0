// The rules of the languages on offer, against CLDR 41: plural categories, digit grouping and
// percent patterns, and which offered language a system's locale names pick.
#include "engine/text/language.h"

#include <gtest/gtest.h>

#include "support/scoped_env.h"

namespace {

using engine::text::plural_category;
using engine::text::plural_name;
using engine::text::PluralCategory;
using P = PluralCategory;

// The language goes to plural_category as written, so a row may hold a whole locale name such as
// "ru_RU.UTF-8". The count is signed because a negative one is tested too: -2 in Russian takes the
// form of 2.
struct PluralCase {
  const char* language;
  long long n;
  PluralCategory expected;
};

// Per language, the counts where its forms change; CLDR's own examples.
const PluralCase kPlurals[] = {
    {"en", 0, P::Other},      {"en", 1, P::One},           {"en", 2, P::Other},
    {"de", 1, P::One},        {"de", 0, P::Other},         {"tr", 1, P::One},
    {"tr", 2, P::Other},      {"es", 1, P::One},           {"es", 0, P::Other},
    {"es", 1000000, P::Many}, {"es", 2000001, P::Other},   {"it", 1, P::One},
    {"it", 1000000, P::Many}, {"fr", 0, P::One},           {"fr", 1, P::One},
    {"fr", 2, P::Other},      {"fr", 3000000, P::Many},    {"pt-BR", 0, P::One},
    {"pt-BR", 1, P::One},     {"pt-BR", 2, P::Other},      {"pt-PT", 0, P::Other},
    {"pl", 1, P::One},        {"pl", 2, P::Few},           {"pl", 4, P::Few},
    {"pl", 5, P::Many},       {"pl", 12, P::Many},         {"pl", 21, P::Many},
    {"pl", 22, P::Few},       {"pl", 0, P::Many},          {"pl", 112, P::Many},
    {"ru", 1, P::One},        {"ru", 21, P::One},          {"ru", 11, P::Many},
    {"ru", 2, P::Few},        {"ru", 24, P::Few},          {"ru", 14, P::Many},
    {"ru", 5, P::Many},       {"ru", 0, P::Many},          {"ru", 101, P::One},
    {"uk", 1, P::One},        {"uk", 3, P::Few},           {"uk", 111, P::Many},
    {"ru", -2, P::Few},       {"ru_RU.UTF-8", 21, P::One}, {"xx", 1, P::One},
};

// The rows sit on both sides of each rule's edge. Russian 21 ends in 1 and is One, while 11 is
// Many; Polish 21 is Many, since only 1 itself is One there. "xx" shows that an unknown language
// still gets an answer.
TEST(Plurals, EachLanguageFollowsCldr) {
  for (const PluralCase& c : kPlurals)
    EXPECT_EQ(plural_category(c.language, c.n), c.expected)
        << c.language << " " << c.n << ": " << plural_name(plural_category(c.language, c.n));
}

TEST(Numbers, GroupingAndPercentAsEachLanguageWritesThem) {
  struct Case {
    const char* language;
    long long n;
    // The gaps are no-break characters, U+00A0 or the narrow U+202F for French, so a plain space
    // in the result fails the row.
    const char* grouped;
    const char* percent;
  };
  const Case cases[] = {
      {"en", 1234567, "1,234,567", "1,234,567%"},
      {"de", 1234, "1.234", "1.234\u00a0%"},
      {"es", 1234, "1234", "1234\u00a0%"},  // four digits stay whole in Spanish
      {"es", 12345, "12.345", "12.345\u00a0%"},
      {"pl", 1234, "1234", "1234%"},
      {"pl", 12345, "12\u00a0345", "12\u00a0345%"},
      {"fr", 12345, "12\u202f345", "12\u202f345\u00a0%"},
      {"ru", -1234, "-1\u00a0234", "-1\u00a0234\u00a0%"},
      {"tr", 45, "45", "%45"},
      {"pt-BR", 999, "999", "999%"},
      {"it", 1000, "1.000", "1.000%"},
      {"uk", 1000, "1\u00a0000", "1\u00a0000%"},
  };
  // The percent pattern wraps the grouped number: Turkish puts the sign in front, while Russian
  // keeps the minus first and adds a no-break space before the sign.
  for (const Case& c : cases) {
    EXPECT_EQ(engine::text::format_integer(c.language, c.n), c.grouped) << c.language;
    EXPECT_EQ(engine::text::format_percent(c.language, c.n), c.percent) << c.language;
  }
  // format_percent also accepts text where the rows above pass a number.
  EXPECT_EQ(engine::text::format_percent("tr", ""), "%");
}

// The order of the wanted list decides, not that of the offer: "uk_UA.UTF-8" before "en_US.UTF-8"
// gives "uk", although "en" stands first in the offer. "C" and "POSIX" are passed over.
TEST(Languages, TheFirstWantedLanguageOnOfferWins) {
  const std::vector<std::string> offer{"en", "es", "pt-BR", "de", "uk"};
  struct Case {
    std::vector<std::string> wanted;
    const char* chosen;
  };
  const Case cases[] = {
      {{"de_AT.UTF-8"}, "de"},
      {{"pt_PT.UTF-8@euro"}, "pt-BR"},  // the one Portuguese there is
      {{"PT-br"}, "pt-BR"},
      {{"C", "POSIX", "uk_UA.UTF-8", "en_US.UTF-8"}, "uk"},
      {{"ja_JP.UTF-8", "es-MX"}, "es"},
      {{"ja", "zh-CN"}, ""},
      {{}, ""},
  };
  for (const Case& c : cases)
    EXPECT_EQ(engine::text::match_language(c.wanted, offer), c.chosen) << c.wanted.size();
}

TEST(Languages, TheDesktopAsksInTheOrderGettextReads) {
  testing_support::ScopedEnv language("LANGUAGE", "ru:en");
  // Null gives LC_ALL no value, so the expected list goes from LANGUAGE straight to LC_MESSAGES.
  testing_support::ScopedEnv all("LC_ALL", nullptr);
  testing_support::ScopedEnv messages("LC_MESSAGES", "tr_TR.UTF-8");
  testing_support::ScopedEnv lang("LANG", "C.UTF-8");
  // LANGUAGE is split at its colons, and the names come back unchanged. "C.UTF-8" stays in the
  // list, since passing over such names is left to match_language.
  EXPECT_EQ(engine::text::system_languages(),
            (std::vector<std::string>{"ru", "en", "tr_TR.UTF-8", "C.UTF-8"}));
}

}  // namespace
