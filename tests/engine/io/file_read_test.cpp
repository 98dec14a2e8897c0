/*
 * Tests that reading a whole file and appending to one refuse whatever is not a regular file
 * without waiting on it, and keep to a byte limit. The reads run over a table of odd entries made
 * in a temporary folder. The appends drive one AppendFile from a refused open through a rotation
 * at the open to a rotation between two writes.
 */
#include "engine/io/file_read.h"

#include <fcntl.h>
#include <sys/stat.h>
#include <unistd.h>

#include <gtest/gtest.h>

#include <fstream>

#include "engine/io/file_write.h"
#include "support/temp_folder.h"

namespace fs = std::filesystem;

namespace {

// Each of these once blocked a start for good or read until memory ran out.
TEST(FileRead, RefusesWhatIsNotARegularFileOrIsTooLargeAtOnce) {
  testing_support::TempFolder tmp;
  fs::create_directory(tmp / "dir");
  ASSERT_EQ(::mkfifo((tmp / "fifo").c_str(), 0600), 0);
  fs::create_symlink(tmp / "fifo", tmp / "link");
  // Reports no size and never ends, so a limit checked only against the reported size would let it
  // through.
  fs::create_symlink("/dev/zero", tmp / "zero");
  fs::create_symlink(tmp / "gone", tmp / "dangling");
  std::ofstream(tmp / "eleven") << "eleven byte";
  struct Case {
    const char* file;
    const char* reason;
  } cases[] = {
      {"dir", "a directory"},
      {"fifo", "a FIFO"},
      {"link", "a FIFO"},
      {"zero", "a device"},
      {"dangling", "No such file"},
      {"absent", "No such file"},
      {"eleven", "11 bytes, more than the 10"},
  };
  for (const Case& c : cases) {
    std::string error;
    // The limit is inclusive: eleven bytes are refused at 10 and returned at 11 below.
    EXPECT_EQ(engine::read_file(tmp / c.file, &error, 10), std::nullopt) << c.file;
    EXPECT_NE(error.find((tmp / c.file).string()), std::string::npos) << error;
    EXPECT_NE(error.find(c.reason), std::string::npos) << error;
  }
  EXPECT_EQ(engine::read_file(tmp / "eleven", nullptr, 11), "eleven byte");
}

TEST(FileRead, AnAppendedFileRefusesAFifoAndRotatesPastItsSize) {
  testing_support::TempFolder tmp;
  ASSERT_EQ(::mkfifo((tmp / "fifo").c_str(), 0600), 0);
  engine::AppendFile file;
  std::string error;
  EXPECT_FALSE(file.open(tmp / "fifo", &error));  // returns at once, with no reader
  EXPECT_NE(error.find("not a regular file"), std::string::npos) << error;

  std::ofstream(tmp / "log") << std::string(30, 'x');
  ASSERT_TRUE(file.open(tmp / "log", &error, 20)) << error;  // already past: rotated at once
  EXPECT_EQ(fs::file_size(tmp / "log.1"), 30u);
  ASSERT_TRUE(file.append("0123456789", &error));
  ASSERT_TRUE(file.append("0123456789", &error));
  ASSERT_TRUE(file.append("abc", &error));  // would pass 20: the first 20 bytes move aside
  // Two writes of ten filled the log to exactly 20 without a rotation; 20 + 3 is over, so this
  // copy replaced the 30 bytes kept before.
  EXPECT_EQ(engine::read_file(tmp / "log.1"), "01234567890123456789");
  EXPECT_EQ(engine::read_file(tmp / "log"), "abc");
  EXPECT_EQ(fs::status(tmp / "log").permissions(), fs::perms::owner_read | fs::perms::owner_write);
}

}  // namespace
