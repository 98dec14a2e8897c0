// Reading the curated lists: a broken line stops the build with a message naming the entry.
#include <gtest/gtest.h>

#include <unistd.h>

#include <filesystem>
#include <fstream>

#include "lists.h"

namespace tintwise::content {
namespace {

// The name ends the path, so a message quoting the path still contains "broken.txt:1:" after the
// folder and process number. Writing the same name again replaces the earlier text.
std::string WriteList(const std::string& name, const std::string& text) {
  // Named after the process too: the tests of this file run side by side.
  std::string path =
      (std::filesystem::temp_directory_path() / (std::to_string(::getpid()) + "-" + name)).string();
  std::ofstream(path) << text;
  return path;
}

TEST(ReadList, ReadsFramesCodesAndDecoysSkippingComments) {
  auto entries = ReadList(
      WriteList("good.txt", "# header\n\nred_apple 1F34E  # apple\npear 1F350 decoys=6,12\n"));
  ASSERT_EQ(entries.size(), 2u);
  EXPECT_EQ(entries[0].frame, "red_apple");
  EXPECT_EQ(entries[0].code, "1F34E");
  EXPECT_EQ(entries[0].line, 3);
  EXPECT_EQ(entries[1].decoys, (std::vector<int>{6, 12}));
}

TEST(ReadList, BrokenLinesNameFileLineAndEntry) {
  const std::pair<const char*, const char*> cases[] = {
      {"Red_Apple 1F34E\n", "broken.txt:1: Red_Apple"},
      {"red__apple 1F34E\n", "broken.txt:1: red__apple"},
      {"red_apple\n", "broken.txt:1: red_apple: the second word"},
      {"red_apple apple\n", "broken.txt:1: red_apple: the second word"},
      {"red_apple 1F34E decoys=6,x\n", "broken.txt:1: red_apple: 'x' is not"},
      {"red_apple 1F34E colors=5\n", "broken.txt:1: red_apple: unknown option"},
      {"# c\nred_apple 1F34E\nred_apple 1F34F\n", "broken.txt:3: red_apple: listed twice"},
  };
  for (auto [text, expected] : cases) {
    try {
      ReadList(WriteList("broken.txt", text));
      // Reached only when ReadList returns without throwing. It records a failure without ending
      // the loop, so the remaining cases still run.
      ADD_FAILURE() << "accepted: " << text;
    } catch (const std::exception& e) {
      EXPECT_NE(std::string(e.what()).find(expected), std::string::npos) << e.what();
    }
  }
}

TEST(IsValidFrame, AllowsOnlyLowercaseWordsJoinedByUnderscores) {
  for (const char* good : {"apple", "red_apple", "1st_place_medal", "a1_b2"})
    EXPECT_TRUE(IsValidFrame(good)) << good;
  // The last name ends in the two UTF-8 bytes of an accented e: letters outside ASCII are refused
  // as well.
  for (const char* bad :
       {"", "_apple", "apple_", "red__apple", "Apple", "red-apple", "red apple", "caf\xc3\xa9"})
    EXPECT_FALSE(IsValidFrame(bad)) << bad;
}

}  // namespace
}  // namespace tintwise::content
