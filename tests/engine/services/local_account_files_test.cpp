// account.json as the game finds it on disk: malformed files are set aside, never overwritten,
// and a failed save keeps the account saved before.
#include <gtest/gtest.h>

#include <fstream>
#include <nlohmann/json.hpp>

#include "engine/core/log.h"
#include "engine/io/data_folder.h"
#include "engine/io/fault_injection.h"
#include "engine/services/local_accounts.h"
#include "support/frame_wait.h"
#include "support/temp_folder.h"
#include "support/world_fixture.h"

using engine::services::LocalAccount;
namespace fs = std::filesystem;

namespace {

// The id written into the damaged files. If it turns up in an account, part of a rejected file was
// believed.
const std::string kKeptId = "0123456789abcdef01234567";

struct BadFile {
  const char* name;
  std::string text;
};

std::string repeated(const std::string& text, int times) {
  std::string out;
  for (int i = 0; i < times; ++i) out += text;
  return out;
}

std::vector<BadFile> bad_files() {
  const std::string good_start = "{\"user_id\": \"" + kKeptId + "\", ";
  return {
      {"user_id_number", "{\"user_id\": 5}"},
      {"display_name_array", good_start + "\"display_name\": []}"},
      {"anonymous_id_object", good_start + "\"anonymous_id\": {}}"},
      {"signed_in_text", good_start + "\"signed_in\": \"yes\"}"},
      {"auth_user_number", good_start + "\"auth_user\": 1}"},
      {"last_sign_in_text", good_start + "\"last_sign_in_ms\": \"x\"}"},
      {"last_sign_in_negative", good_start + "\"last_sign_in_ms\": -5}"},
      {"token_hashes_text", good_start + "\"token_hashes\": \"abc\"}"},
      {"token_hash_number", good_start + "\"token_hashes\": [1]}"},
      {"token_hash_not_a_hash", good_start + "\"token_hashes\": [\"\"]}"},
      {"unknown_field", good_start + "\"extra\": 1}"},
      // Under the size cap, and once parsed in quadratic time on every start.
      {"empty_objects", good_start + "\"x\": [" + repeated("{},", 330000) + "{}]}"},
      {"invalid_utf8", good_start + "\"display_name\": \"\xff\xfe\"}"},
      {"not_an_object", "[1, 2]"},
      {"deep_nesting", std::string(100000, '[') + std::string(100000, ']')},
      {"huge_string", "{\"user_id\": \"" + std::string(100 << 20, 'a') + "\"}"},
  };
}

class AccountFiles : public testing_support::WorldTest {
 protected:
  testing_support::TempFolder dir;
  // Built from dir, so dir has to be declared first.
  fs::path file = dir / "account.json";
};

TEST_F(AccountFiles, AMalformedFileIsSetAsideAndANewAccountMade) {
  for (const BadFile& bad : bad_files()) {
    SCOPED_TRACE(bad.name);
    fs::remove_all(dir.path());
    fs::create_directories(dir.path());
    std::ofstream(file, std::ios::binary) << bad.text;
    engine::log::Capture capture;
    LocalAccount account(world, {dir.path(), "", true});
    EXPECT_NE(account.user_id(), kKeptId);
    EXPECT_FALSE(account.user_id().empty());
    ASSERT_EQ(capture.errors().size(), 1u);
    const std::string line = capture.errors()[0];
    EXPECT_LT(line.size(), 400u) << "a short message, not the file";
    EXPECT_NE(line.find("kept as"), std::string::npos) << line;
    EXPECT_EQ(engine::read_file(dir / "account.json.corrupt-1", nullptr, SIZE_MAX), bad.text)
        << "set aside as it was";
    auto saved = nlohmann::json::parse(*engine::read_file(file));
    EXPECT_EQ(saved["user_id"], account.user_id()) << "the new account is saved";
  }
}

TEST_F(AccountFiles, ANameThatIsNotUtf8IsSavedWithItsBadBytesReplaced) {
  engine::log::Capture capture;
  LocalAccount account(world, {dir.path(), "Bad\xff\xfeName", true});
  // With exceptions turned off, text that does not parse gives a discarded value, which the next
  // check turns into a plain test failure.
  auto saved = nlohmann::json::parse(*engine::read_file(file), nullptr, false);
  ASSERT_TRUE(saved.is_object());
  // EF BF BD is the UTF-8 form of U+FFFD, the replacement character: one for each of the two bad
  // bytes, with the letters around them kept.
  EXPECT_EQ(saved["display_name"], "Bad\xEF\xBF\xBD\xEF\xBF\xBDName");
  // A second start must read the file back and find the same user, not set it aside.
  EXPECT_EQ(LocalAccount(world, {dir.path(), "", true}).user_id(), account.user_id());
}

TEST_F(AccountFiles, AFailedSaveKeepsTheOldFileAndIsLogged) {
  const engine::fault_injection::Fault faults[] = {engine::fault_injection::Fault::FullDisk,
                                                   engine::fault_injection::Fault::ReadOnlyFolder};
  for (auto fault : faults) {
    fs::remove_all(dir.path());
    std::string id;
    {
      // The first save has to succeed before the fault is switched on, so that there is an older
      // file to keep.
      LocalAccount account(world, {dir.path(), "", true});
      id = account.user_id();
      const std::string before = *engine::read_file(file);
      engine::log::Capture capture;
      // Lasts until the end of the block, so the account opened after it reads the folder without
      // the fault.
      engine::fault_injection::Scoped failing(dir.path(), fault);
      auto op = account.sign_in_anonymously();  // saves the anonymous id
      // Checked before any tick, so the save has to be tried inside the sign-in call itself.
      EXPECT_TRUE(capture.contains_error("the account saved before is kept"));
      EXPECT_EQ(engine::read_file(file), before);
      // The failed attempt must not leave its temporary file behind.
      EXPECT_FALSE(fs::exists(dir / "account.json.tmp"));
      // The sign-in still has to complete, although its result could not be saved.
      ASSERT_TRUE(testing_support::tick_until(
          world, [&] { return op->is_done(); }, 10));
    }
    EXPECT_EQ(LocalAccount(world, {dir.path(), "", true}).user_id(), id) << "same user next start";
  }
}

}  // namespace
