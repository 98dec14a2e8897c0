/*
 * Feeds short JSON texts to the level file parser and checks both what comes back and what is
 * logged. Parse takes the text and a file name; it returns the records it could use, in order, and
 * reports the rest as error lines carrying that name. A bad record therefore costs only itself,
 * while a text that is no JSON object gives an empty list. The log capture has to exist before
 * Parse is called, as it stands in for a return code. The text cleaner is tested first, on its
 * own.
 */
#include "game/core/LevelFile.h"

#include <gtest/gtest.h>

#include "engine/core/log.h"
#include "game/frame/StringUtils.h"

using Tintwise::Core::LevelFile;
using Tintwise::Utils::StringUtils;

namespace {

// Whole characters are dropped, never single bytes of them: U+E000 loses all three of its bytes,
// while the four-byte tree symbol is kept intact. Line breaks go without leaving a space, so
// "b\r\nc" becomes "bc".
TEST(StringUtils, CleanStringFromUnicode) {
  struct Case {
    std::string in, out;
  };
  const std::vector<Case> cases = {
      {"", ""},
      {"plain", "plain"},
      {"a\tb\r\nc", "abc"},                    // controls
      {"\xEF\xBB\xBF{\"x\":1}", "{\"x\":1}"},  // byte-order mark (Cf)
      {"why?not?", "whynot"},                  // every "?" goes
      {"caf\xC3\xA9", "caf\xC3\xA9"},          // letters stay
      {"a\xEE\x80\x80z", "az"},                // private use U+E000
      {"a\xCD\xB8z", "az"},                    // unassigned U+0378
      {"\xF0\x9F\x8E\x84tree",
       "\xF0\x9F\x8E\x84tree"},  // a symbol beyond the basic plane stays whole
      {"a\xFF\xFEz", "az"},      // bytes that are not UTF-8
      {"a\xE2\x80\x8Bz", "az"},  // zero-width space (Cf)
  };
  for (const Case& c : cases) EXPECT_EQ(StringUtils::CleanStringFromUnicode(c.in), c.out) << c.in;
}

// "b" stands before "a" in the text and must come first in the result; a parser that sorts keys
// would swap them, and icon numbers are positions in this list. Field names match in any letter
// case, and the unknown field "x" does no harm.
TEST(LevelFile, ConcatenatesEveryArrayInDocumentOrder) {
  const char* text = R"({"b": [{"Frame":"one","ResultColors":[1],"AvailableColors":[1,2]}],
                         "a": [{"frame":"two","resultcolors":[3,4],"AVAILABLECOLORS":[3,4,5]},
                               {"Frame":"th?ree","ResultColors":[5],"AvailableColors":[5],"x":1}]})";
  auto levels = LevelFile::Parse(text, "f.json");
  ASSERT_EQ(levels.size(), 3u);
  EXPECT_EQ(levels[0].Frame, "one");
  EXPECT_EQ(levels[1].Frame, "two");
  EXPECT_EQ(levels[1].ResultColors, (std::vector<int>{3, 4}));
  EXPECT_EQ(*levels[1].AvailableColors, (std::vector<int>{3, 4, 5}));
  EXPECT_EQ(levels[2].Frame, "three") << "a \"?\" inside a name disappears";
}

// A JSON object held as a map keeps one value per name, so one of the two "levels" arrays would
// vanish. All four records must arrive, and the later scalar of the same name must not discard the
// arrays already read.
TEST(LevelFile, ArraysThatShareANameAreAllRead) {
  const char* text = R"({"levels": [{"Frame":"a","ResultColors":[1],"AvailableColors":[1]}],
                         "other":  [{"Frame":"b","ResultColors":[2],"AvailableColors":[2]}],
                         "levels": [{"Frame":"c","ResultColors":[3],"AvailableColors":[3]},
                                    {"Frame":"d","ResultColors":[4],"AvailableColors":[4]}],
                         "levels": 7})";
  engine::log::Capture capture;
  auto levels = LevelFile::Parse(text, "f.json");
  ASSERT_EQ(levels.size(), 4u);
  // The frames are named so that place and letter agree: index 0 is "a", index 3 is "d".
  for (size_t i = 0; i < levels.size(); ++i)
    EXPECT_EQ(levels[i].Frame, std::string(1, char('a' + i))) << i;
  EXPECT_TRUE(capture.contains_error("\"levels\" is not an array")) << "a later scalar is skipped";
}

// The pretty text has a byte-order mark, tabs and CRLF line ends, none of which may reach the
// records.
TEST(LevelFile, PrettyAndCompactTextParseTheSame) {
  const char* compact = R"({"l":[{"Frame":"x","ResultColors":[2],"AvailableColors":[2,9]}]})";
  const char* pretty =
      "\xEF\xBB\xBF{\r\n\t\"l\": [\r\n\t\t{\"Frame\": \"x\",\r\n\t\t \"ResultColors\": [2],\r\n"
      "\t\t \"AvailableColors\": [2, 9]}\r\n\t]\r\n}\r\n";
  auto a = LevelFile::Parse(compact, "a"), b = LevelFile::Parse(pretty, "b");
  ASSERT_EQ(a.size(), 1u);
  ASSERT_EQ(b.size(), 1u);
  EXPECT_EQ(a[0].Frame, b[0].Frame);
  EXPECT_EQ(*a[0].AvailableColors, *b[0].AvailableColors);
}

// Positions count from 0, so the good records are 0 and 8 and the seven between them each break
// one rule. Colors run from 1 to 35, which is why both 36 and 0 are refused, and a result color
// may not be listed twice.
TEST(LevelFile, BadRecordsAreSkippedWithTheirPosition) {
  const char* text = R"({"l":[
      {"Frame":"ok","ResultColors":[1],"AvailableColors":[1]},
      {"ResultColors":[1],"AvailableColors":[1]},
      {"Frame":"range","ResultColors":[36],"AvailableColors":[1]},
      {"Frame":"zero","ResultColors":[1],"AvailableColors":[0]},
      {"Frame":"twice","ResultColors":[4,4],"AvailableColors":[4]},
      {"Frame":"nocolors","AvailableColors":[4]},
      "not a record",
      {"Frame":"nothing","ResultColors":[],"AvailableColors":[4]},
      {"Frame":"last","ResultColors":[2],"AvailableColors":[2]}]})";
  engine::log::Capture capture;
  auto levels = LevelFile::Parse(text, "game_data_test.json");
  ASSERT_EQ(levels.size(), 2u);
  EXPECT_EQ(levels[1].Frame, "last");
  auto errors = capture.errors();
  // Exactly one line for each bad record.
  ASSERT_EQ(errors.size(), 7u);
  EXPECT_TRUE(capture.contains_error("\"ResultColors\" is empty"));
  for (const char* position : {"record 1 ", "record 2 ", "record 3 ", "record 4 ", "record 5 ",
                               "record 6 ", "record 7 "}) {
    // The position and the file name have to be in the same line. The space after the number keeps
    // "record 1 " from matching a longer number.
    bool found = false;
    for (auto& e : errors)
      found |= e.find(position) != std::string::npos &&
               e.find("game_data_test.json") != std::string::npos;
    EXPECT_TRUE(found) << position;
  }
}

// A file of a thousand bad records writes the first twenty and a count, not a thousand lines on
// every start.
TEST(LevelFile, ErrorLinesAboutOneFileAreCapped) {
  std::string text = "{\"l\":[";
  for (int i = 0; i < 1000; ++i)
    text += R"({"Frame":"x","ResultColors":[36],"AvailableColors":[1]},)";
  text += R"({"Frame":"fine","ResultColors":[1],"AvailableColors":[1]}]})";
  engine::log::Capture capture;
  // Parsing goes on past the point where the error lines stop: the good record at position 1000 is
  // still returned.
  EXPECT_EQ(LevelFile::Parse(text, "game_data_bad.json").size(), 1u);
  const auto errors = capture.errors();
  // Twenty lines for records 0 to 19, then one summary line: 1000 - 20 = 980 more.
  ASSERT_EQ(errors.size(), engine::log::FileErrors::kDefaultMax + 1);
  EXPECT_NE(errors[19].find("record 19 "), std::string::npos) << errors[19];
  EXPECT_NE(errors.back().find("game_data_bad.json: 980 more errors"), std::string::npos)
      << errors.back();
}

// Color 5 is needed for the result but is not among the offered 1 and 2, so the icon could never
// be completed. The record is dropped and the next one kept.
TEST(LevelFile, AnIconThatCannotBeWonIsRefusedByName) {
  const char* text = R"({"l":[{"Frame":"unwinnable","ResultColors":[5,2],"AvailableColors":[1,2]},
                              {"Frame":"fine","ResultColors":[2],"AvailableColors":[1,2]}]})";
  engine::log::Capture capture;
  auto levels = LevelFile::Parse(text, "f.json");
  ASSERT_EQ(levels.size(), 1u);
  EXPECT_EQ(levels[0].Frame, "fine");
  EXPECT_TRUE(capture.contains_error("icon \"unwinnable\" has result color 5"));
}

TEST(LevelFile, RecordsBeyondTheCapAreLeftOut) {
  std::string text = "{\"l\":[";
  // The "<=" writes one record more than the cap, the smallest text that goes over it.
  for (size_t i = 0; i <= LevelFile::kMaxRecords; ++i)
    text += R"({"Frame":"x","ResultColors":[1],"AvailableColors":[1]},)";
  // The last character is the comma after the final record; turning it into the bracket closes the
  // array.
  text.back() = ']';
  text += "}";
  engine::log::Capture capture;
  EXPECT_EQ(LevelFile::Parse(text, "big.json").size(), LevelFile::kMaxRecords);
  EXPECT_TRUE(capture.contains_error("holds more than"));
}

// The texts are an empty file, an unclosed object, valid JSON whose top level is an array, and a
// mismatched bracket. Each has its own capture, so each must log its own error.
TEST(LevelFile, UnparsableFileGivesNoLevelsAndNamesTheFile) {
  for (const char* text : {"", "{", "[1,2]", "{\"l\": [ {\"Frame\": \"x\" ]}"}) {
    engine::log::Capture capture;
    EXPECT_TRUE(LevelFile::Parse(text, "broken.json").empty()) << text;
    EXPECT_TRUE(capture.contains_error("broken.json")) << text;
  }
}

}  // namespace
