#include <gtest/gtest.h>

#include "engine/core/log.h"

int main(int argc, char** argv) {
  ::testing::InitGoogleTest(&argc, argv);
  // Tests read log lines through log::Capture; only errors reach the terminal.
  engine::log::set_info_to_stderr(false);
  return RUN_ALL_TESTS();
}
