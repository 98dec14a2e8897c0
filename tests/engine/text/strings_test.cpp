// The tables: a text missing from a language comes from English one text at a time, plural
// forms by the language's rules, arguments written in the language's way, unknown keys and
// languages logged once and harmless.
#include "engine/text/strings.h"

#include <gtest/gtest.h>

#include "engine/core/log.h"

namespace {

using engine::text::Phrase;
using engine::text::Strings;

// GoogleTest builds a new fixture for each test, so a language chosen in one test does not carry
// over to the next.
class StringsTest : public ::testing::Test {
 protected:
  StringsTest() {
    // English goes in first, which makes it the language shown at the start. A plural form is
    // stored under the key, a bar and its category, while a Phrase names the key alone.
    strings.add_language("en", "English",
                         {{"play", "PLAY"},
                          {"quit", "QUIT"},
                          {"lives|one", "{0} life"},
                          {"lives|other", "{0} lives"},
                          {"score", "{1}: {0} points {{max}}"}});
    // Russian lacks "quit" on purpose, so that the tests can watch that one text come from
    // English.
    strings.add_language("ru", "Русский",
                         {{"play", "ИГРАТЬ"},
                          {"lives|one", "{0} жизнь"},
                          {"lives|few", "{0} жизни"},
                          {"lives|many", "{0} жизней"}});
    strings.add_language("de", "Deutsch", {{"lives|other", "{0} Leben"}});
  }
  Strings strings;
};

TEST_F(StringsTest, TextsComeFromTheLanguageShownElseFromEnglish) {
  EXPECT_EQ(strings.language(), "en") << "the first language added";
  ASSERT_TRUE(strings.set_language("ru"));
  EXPECT_EQ(strings.text("play"), "ИГРАТЬ");
  EXPECT_EQ(strings.source_of(Phrase("play")), "ru");
  EXPECT_EQ(strings.text("quit"), "QUIT");
  EXPECT_EQ(strings.source_of(Phrase("quit")), "en");
}

// The form is chosen by the count, then the count is written in the language's grouping: Russian
// 1000 takes "many" and a no-break space. German 1 is One, but its table has no such form, so its
// own "other" is used before English "1 life".
TEST_F(StringsTest, PluralFormsFollowTheLanguageAndOtherServesWhatATableLacks) {
  struct Case {
    const char* language;
    long long n;
    const char* said;
  };
  const Case cases[] = {
      {"ru", 1, "1 жизнь"},
      {"ru", 3, "3 жизни"},
      {"ru", 11, "11 жизней"},
      {"ru", 21, "21 жизнь"},
      {"ru", 1000, "1\u00a0000 жизней"},
      {"de", 1, "1 Leben"},
      {"de", 7, "7 Leben"},  // "other" only
      {"en", 1, "1 life"},
      {"en", 0, "0 lives"},
  };
  for (const Case& c : cases) {
    // An assertion, because after a failed switch the phrase would be said in the previous row's
    // language.
    ASSERT_TRUE(strings.set_language(c.language));
    EXPECT_EQ(strings.say(Phrase("lives", {c.n})), c.said) << c.language << " " << c.n;
  }
}

TEST_F(StringsTest, ArgumentsFillTheirPlacesAndBracesStayBraces) {
  // Places are matched by number, not by order in the text: {1} takes "Ana" and {0} takes 12345,
  // grouped the English way. Doubled braces come out as single ones.
  EXPECT_EQ(strings.say(Phrase("score", {12345, std::string("Ana")})), "Ana: 12,345 points {max}");
  EXPECT_EQ(strings.say(Phrase("score", {5})), "{1}: 5 points {max}") << "no second argument";
  // A brace that never closes is copied as it stands, even though argument 0 exists.
  EXPECT_EQ(engine::text::fill("{0", {1}, "en"), "{0");
  // None of these names an argument that was given: a letter, a number past the single argument,
  // and nothing at all.
  EXPECT_EQ(engine::text::fill("{x} {123} {}", {1}, "en"), "{x} {123} {}");
}

TEST_F(StringsTest, AnUnknownKeyOrLanguageIsLoggedOnceAndChangesNothing) {
  engine::log::Capture capture;
  // Taken before the failed switch, so that one value serves both checks: unchanged after "xx",
  // greater after "de".
  const uint64_t version = strings.version();
  EXPECT_FALSE(strings.set_language("xx"));
  EXPECT_EQ(strings.language(), "en");
  EXPECT_EQ(strings.version(), version);
  EXPECT_EQ(strings.text("nowhere"), "nowhere");
  EXPECT_EQ(strings.text("nowhere"), "nowhere");
  // Three failing calls leave two errors: one for "xx" and one for "nowhere", which was asked for
  // twice.
  EXPECT_EQ(capture.errors().size(), 2u);
  EXPECT_EQ(strings.source_of(Phrase("nowhere")), "");
  ASSERT_TRUE(strings.set_language("de"));
  EXPECT_GT(strings.version(), version) << "labels say their phrases again";
}

}  // namespace
