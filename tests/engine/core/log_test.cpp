/*
 * Checks that a logged message cannot break out of its own line, both as Capture stores it and as
 * the log file holds it.
 */
#include "engine/core/log.h"

#include <gtest/gtest.h>

#include <fstream>
#include <sstream>

#include "support/temp_folder.h"

namespace {

TEST(Log, AValueWithNewlinesOrEscapesStaysOnItsOwnLine) {
  testing_support::TempFolder folder;
  const auto file = folder / "tintwise.log";
  ASSERT_TRUE(engine::log::open_file(file));
  {
    engine::log::Capture capture;
    engine::log::error("signed in as Eve\nE forged line\r\x1b[2J");
    EXPECT_EQ(capture.errors().at(0), "signed in as Eve\\nE forged line\\r\\x1b[2J");
  }
  // Closing first means the comparison below does not depend on when the log flushes.
  engine::log::close_file();
  std::ifstream in(file);
  std::stringstream text;
  text << in.rdbuf();
  EXPECT_EQ(text.str(), "E signed in as Eve\\nE forged line\\r\\x1b[2J\n");
}

}  // namespace
