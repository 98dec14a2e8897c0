/*
 * Tests a store that keeps named secrets as sealed files beside a key file in one folder. A test
 * gets a new temporary folder and a log capture, writes a value, in many cases disturbs the files
 * on disk, and reads back through the same store object or a second one on the same folder. A
 * value that cannot be unsealed has to read as an empty string with an error logged. When a test
 * ends, the captured lines are searched for the token.
 */
#include "engine/io/credential_store.h"

#include <gtest/gtest.h>
#include <sys/stat.h>

#include <fstream>
#include <functional>
#include <vector>

#include "engine/core/log.h"
#include "engine/io/data_folder.h"
#include "engine/io/fault_injection.h"
#include "support/temp_folder.h"

using engine::CredentialStore;
namespace fs = std::filesystem;

namespace {

// Contains "secret-session", the piece that the plain-text test looks for in the sealed file.
const std::string kToken = "eyJhbGciOiJIUzI1NiJ9.secret-session-token";

class CredentialStoreTest : public testing::Test {
 public:
  static unsigned mode_of(const fs::path& p) {
    struct stat st {};
    stat(p.c_str(), &st);
    // The mask drops the file-type bits, so the result compares directly with 0600. If stat fails,
    // the zeroed struct gives mode 0 and the comparison fails.
    return st.st_mode & 0777;
  }
  // Offsets from the start; negative ones count from the end.
  void flip_byte(const fs::path& file, long offset) {
    std::string bytes = *engine::read_file(file);
    // Flipping one bit guarantees a different byte. With -1 on a 60-byte file the index is 59; the
    // offset has to fall inside the file.
    bytes[size_t(offset < 0 ? long(bytes.size()) + offset : offset)] ^= 0x01;
    std::ofstream(file, std::ios::binary | std::ios::trunc) << bytes;
  }

  // Order matters here: folder is built from tmp and store from folder, and destruction runs the
  // other way round.
  testing_support::TempFolder tmp;
  fs::path folder = tmp / "credentials";
  CredentialStore store{folder};
  engine::log::Capture capture;  // every line of the test, to check the token never shows
  void TearDown() override {
    for (const auto& line : capture.lines())
      EXPECT_EQ(line.text.find(kToken), std::string::npos) << "logged: " << line.text;
  }
};

TEST_F(CredentialStoreTest, AValueSurvivesANewInstanceAndAbsentReadsEmpty) {
  EXPECT_EQ(store.get("token"), "");
  EXPECT_TRUE(capture.errors().empty()) << "absent is not an error";
  ASSERT_TRUE(store.set("token", kToken));
  // A second instance has nothing in memory, so the token must come from the file.
  EXPECT_EQ(CredentialStore(folder).get("token"), kToken);
  EXPECT_EQ(store.get("other"), "");
  ASSERT_TRUE(store.set("token", "replaced"));
  EXPECT_EQ(store.get("token"), "replaced");
  EXPECT_TRUE(store.remove("token"));
  EXPECT_FALSE(store.has("token"));
}

TEST_F(CredentialStoreTest, FilesAreOwnerOnlyAndHoldNoPlainText) {
  ASSERT_TRUE(store.set("token", kToken));
  EXPECT_EQ(mode_of(folder), 0700u);
  EXPECT_EQ(mode_of(folder / "key"), 0600u);
  EXPECT_EQ(mode_of(store.file_for("token")), 0600u);
  std::string first = *engine::read_file(store.file_for("token"));
  EXPECT_EQ(first.find("secret-session"), std::string::npos);
  ASSERT_TRUE(store.set("token", kToken));
  EXPECT_NE(*engine::read_file(store.file_for("token")), first) << "a fresh nonce per write";
}

TEST_F(CredentialStoreTest, DamageIsLoggedAndReadsAsAbsent) {
  struct Case {
    const char* what;
    std::function<void(CredentialStoreTest&)> damage;
  };
  std::vector<Case> cases = {
      {"flipped ciphertext byte", [](auto& t) { t.flip_byte(t.store.file_for("token"), -1); }},
      {"flipped nonce byte", [](auto& t) { t.flip_byte(t.store.file_for("token"), 10); }},
      {"flipped format tag", [](auto& t) { t.flip_byte(t.store.file_for("token"), 0); }},
      {"truncated", [](auto& t) { fs::resize_file(t.store.file_for("token"), 10); }},
      {"other key",
       [](auto& t) {
         // With the key gone, the write of "x" has to make a new one, while the token file stays
         // sealed under the old key.
         fs::remove(t.folder / "key");
         CredentialStore(t.folder).set("x", "y");
       }},
      {"damaged key", [](auto& t) { fs::resize_file(t.folder / "key", 5); }},
      {"missing key", [](auto& t) { fs::remove(t.folder / "key"); }},
      {"copied from another name",
       [](auto& t) {
         // Both files are sealed properly under the same key, so the name is the one thing that
         // does not match.
         t.store.set("refresh", "another secret");
         fs::copy_file(t.store.file_for("refresh"), t.store.file_for("token"),
                       fs::copy_options::overwrite_existing);
       }},
  };
  for (const Case& c : cases) {
    ASSERT_TRUE(store.set("token", kToken));
    c.damage(*this);
    // Drops what the write and the damage logged, so the errors checked below come from get()
    // alone.
    capture.clear();
    EXPECT_EQ(store.get("token"), "") << c.what;
    EXPECT_FALSE(capture.errors().empty()) << c.what;
    // The next round's set() then has to create the folder and the key again through the same
    // store object.
    fs::remove_all(folder);
  }
}

TEST_F(CredentialStoreTest, ADamagedKeyIsReplacedOnTheNextWrite) {
  ASSERT_TRUE(store.set("token", kToken));
  fs::resize_file(folder / "key", 5);
  // An unusable key on disk must not block the write; the old token is given up.
  ASSERT_TRUE(store.set("token", "new"));
  EXPECT_EQ(store.get("token"), "new");
}

TEST_F(CredentialStoreTest, RefusesNamesThatCouldLeaveItsFolder) {
  for (const char* name : {"", "../token", "a/b", ".hidden", "key\n"}) {
    EXPECT_FALSE(store.set(name, "v")) << name;
    EXPECT_EQ(store.get(name), "");
  }
  EXPECT_TRUE(CredentialStore::valid_name("token"));
  // A dot is accepted inside a name, though ".hidden" above is refused for starting with one.
  EXPECT_TRUE(CredentialStore::valid_name("refresh_token-2.v1"));
}

}  // namespace

namespace {

TEST_F(CredentialStoreTest, AFailedWriteKeepsTheOldValueAndIsLogged) {
  ASSERT_TRUE(store.set("token", kToken));
  for (auto fault :
       {engine::fault_injection::Fault::FullDisk, engine::fault_injection::Fault::ReadOnlyFolder}) {
    capture.clear();
    engine::fault_injection::Scoped failing(folder, fault);
    EXPECT_FALSE(store.set("token", "replacement"));
    EXPECT_FALSE(capture.errors().empty());
  }
  // Each injected fault ended with its loop pass, so this read meets a working folder.
  EXPECT_EQ(store.get("token"), kToken);
  EXPECT_FALSE(fs::exists(folder / "token.sealed.tmp"));
}

TEST_F(CredentialStoreTest, APlantedLinkAtTheTemporaryFileIsNotFollowed) {
  ASSERT_TRUE(store.set("token", kToken));
  const fs::path victim = tmp / "victim";
  std::ofstream(victim) << "untouched";
  // The link sits at the name a write uses for its temporary file; opening it plainly would write
  // through to the victim.
  fs::create_symlink(victim, folder / "token.sealed.tmp");
  ASSERT_TRUE(store.set("token", "new"));
  EXPECT_EQ(*engine::read_file(victim), "untouched");
  EXPECT_EQ(store.get("token"), "new");
  // Had the link itself been renamed into place, the token would now be a link to the victim.
  EXPECT_FALSE(fs::is_symlink(store.file_for("token")));
}

TEST_F(CredentialStoreTest, AKeyFileOthersCanReadIsMadePrivate) {
  ASSERT_TRUE(store.set("token", kToken));
  fs::permissions(folder / "key", fs::perms(0644));
  capture.clear();
  // A key that is too widely readable is still used: the read succeeds and tightens the mode from
  // 0644 to 0600.
  EXPECT_EQ(store.get("token"), kToken);
  EXPECT_EQ(mode_of(folder / "key"), 0600u);
  EXPECT_TRUE(capture.contains_error("now private"));
}

}  // namespace
