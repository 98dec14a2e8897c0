/*
 * Tests where the program's folders are placed and what can be loaded from its Resources folder.
 * The folder tests steer the lookup through HOME, the XDG variables, the executable's folder and
 * the working folder; variables and working folder belong to the whole process and so must be put
 * back before a test ends. The resource tests share a fixture that writes pictures and a text into
 * a temporary folder, then ask for them by path, either straight away or after handing them to a
 * worker. Failures are read from a log capture opened before the call under test.
 */
#include "engine/io/data_folder.h"

#include <cstdlib>
#include <fstream>
#include <optional>
#include <string>
#include <vector>

#include "engine/core/log.h"
#include "engine/io/worker.h"
#include "support/image_bytes.h"
#include "support/scoped_env.h"
#include "support/temp_folder.h"
#include "support/world_fixture.h"

using engine::DataFolders;
using engine::Resources;
namespace fs = std::filesystem;

namespace {

using testing_support::ScopedEnv;

// The folders are named after the game the options name.
TEST(DataFoldersTest, UserFoldersFollowXdgVariablesThenHome) {
  ScopedEnv home("HOME", "/home/player");
  {
    ScopedEnv data("XDG_DATA_HOME", "/xdg/data");
    ScopedEnv state("XDG_STATE_HOME", "/xdg/state");
    EXPECT_EQ(engine::default_user_data_folder("mygame"), fs::path("/xdg/data/mygame"));
    EXPECT_EQ(engine::default_log_folder("mygame"), fs::path("/xdg/state/mygame"));
  }
  // Null, empty and relative values all have to fall back to HOME. The cast gives the list one
  // element type: a bare nullptr beside string literals would not compile.
  for (const char* unusable : {static_cast<const char*>(nullptr), "", "relative/path"}) {
    ScopedEnv data("XDG_DATA_HOME", unusable);
    ScopedEnv state("XDG_STATE_HOME", unusable);
    EXPECT_EQ(engine::default_user_data_folder("mygame"),
              fs::path("/home/player/.local/share/mygame"));
    EXPECT_EQ(engine::default_log_folder("mygame"), fs::path("/home/player/.local/state/mygame"));
  }
}

TEST(DataFoldersTest, DataDirHoldsUserDataAndLogsAndIsCreated) {
  testing_support::TempFolder tmp;
  DataFolders folders = DataFolders::with_data_dir(tmp / "run", "tintwise");
  EXPECT_EQ(folders.user_data, tmp / "run");
  EXPECT_EQ(folders.logs, tmp / "run" / "logs");
  EXPECT_EQ(folders.app_data, engine::default_app_data_folder("tintwise"));
  EXPECT_TRUE(folders.create_user_folders());
  EXPECT_TRUE(fs::is_directory(folders.logs));

  // A plain file where a parent folder is needed makes creation fail even for root, which a
  // permission bit would not.
  std::ofstream(tmp / "file") << "x";
  engine::log::Capture capture;
  EXPECT_FALSE(DataFolders::with_data_dir(tmp / "file" / "sub", "tintwise").create_user_folders());
  EXPECT_TRUE(capture.contains_error("cannot create the folder"));
}

// A build tree has data/ beside the binary; an installed tree has bin/ and share/tintwise/ under
// one prefix, wherever that was moved.
TEST(DataFoldersTest, AppDataIsFoundFromTheExecutablesFolder) {
  testing_support::TempFolder tmp;
  // All paths are relative to tmp. Each case has a top folder of its own, because the folders of
  // earlier cases are still there when a later one runs.
  struct Case {
    const char* what;
    std::vector<std::string> folders;  // made under tmp
    std::string executable_folder;
    std::string expected;
  };
  const std::vector<Case> cases = {
      {"a build tree", {"build/data"}, "build", "build/data"},
      {"an installed tree", {"usr/bin", "usr/share/tintwise"}, "usr/bin", "usr/share/tintwise"},
      {"a tree installed and moved",
       {"moved/bin", "moved/share/tintwise"},
       "moved/bin",
       "moved/share/tintwise"},
      {"both: the build's data wins",
       {"both/bin/data", "both/share/tintwise"},
       "both/bin",
       "both/bin/data"},
      {"neither: where a build tree has it, for the error line",
       {"none/bin"},
       "none/bin",
       "none/bin/data"},
      {"another game's share folder is not ours",
       {"other/bin", "other/share/othergame"},
       "other/bin",
       "other/bin/data"},
  };
  for (const Case& c : cases) {
    for (const std::string& folder : c.folders) fs::create_directories(tmp / folder);
    // For usr/bin there is no usr/bin/data, so the answer is share/tintwise next to bin,
    // usr/share/tintwise; for other/bin that is missing too, and the answer is other/bin/data
    // although nothing exists there.
    EXPECT_EQ(engine::app_data_folder_of(tmp / c.executable_folder, "tintwise"), tmp / c.expected)
        << c.what;
  }
  EXPECT_EQ(engine::app_data_folder_of({}, "tintwise"), fs::path()) << "no executable folder known";
  // The test binary's own folder has neither: its default is the data/ beside it, wherever the
  // tests are run from (not a data/ of the working folder).
  const fs::path beside = fs::read_symlink("/proc/self/exe").parent_path() / "data";
  EXPECT_EQ(engine::default_app_data_folder("tintwise"), beside);
  // Saved and restored by hand because the working folder is shared by every test in the process,
  // and tmp is deleted when this one ends.
  const fs::path was = fs::current_path();
  fs::current_path(tmp.path());
  EXPECT_EQ(engine::default_app_data_folder("tintwise"), beside) << "from another working folder";
  fs::current_path(was);
}

class ResourcesTest : public testing_support::WorldTest {
 protected:
  ResourcesTest() {
    fs::create_directories(tmp / "Resources/Sprites/colors");
    engine::save_png(engine::Image(2, 2, {1, 2, 3, 255}),
                     tmp / "Resources/Sprites/colors/color01.png");
    engine::save_png(engine::Image(4, 1, {9, 9, 9, 255}),
                     tmp / "Resources/Sprites/colors/color02.webp");
    std::ofstream(tmp / "Resources/notes.txt") << "hello";
    // One level above Resources, so ../secret names a file that exists and a null result means a
    // refusal, not a missing file.
    std::ofstream(tmp / "secret.png") << "outside the resources folder";
  }
  // Declared before resources, whose initializer reads tmp.path(); members are built in this
  // order, and both exist before the constructor writes the files.
  testing_support::TempFolder tmp;
  Resources resources{tmp.path()};
};

TEST_F(ResourcesTest, LoadsSpritesByPathWithoutExtension) {
  engine::SpriteRef png = resources.load_sprite("Sprites/colors/color01");
  ASSERT_NE(png, nullptr);
  EXPECT_EQ(png->name, "color01");
  EXPECT_EQ(png->texture->image().at(1, 1), (engine::Rgba{1, 2, 3, 255}));
  engine::SpriteRef webp = resources.load_sprite("Sprites/colors/color02");
  ASSERT_NE(webp, nullptr);
  EXPECT_EQ(webp->width, 4);
}

TEST_F(ResourcesTest, MissingOrEscapingPathsGiveNullWithAnError) {
  // Each path fails in its own way: absent, empty, climbing out, absolute, and notes, which exists
  // only as a text. The capture is new in each round, so the count of one holds per path.
  for (const char* path : {"Sprites/colors/color35", "", "../secret", "/etc/passwd", "notes"}) {
    engine::log::Capture capture;
    EXPECT_EQ(resources.load_sprite(path), nullptr) << path;
    EXPECT_EQ(capture.errors().size(), 1u) << path;
  }
}

// Pictures decoded ahead for a screen that shows them at half their size come at that size;
// a saving under a tenth is not worth the blur.
TEST_F(ResourcesTest, PicturesDecodedAheadAreNoLargerThanTheScreenShowsThem) {
  for (const char* name : {"half", "nearly"})
    engine::save_png(engine::Image(80, 40, {9, 9, 9, 255}),
                     tmp / ("Resources/Sprites/colors/" + std::string(name) + ".png"));
  engine::Worker worker(world, "pictures");
  // At 0.5 the 80x40 picture comes out 40x20. At 0.95 it would be 76x38, a saving of a twentieth,
  // so it stays 80 wide.
  resources.decode_ahead(worker, {"Sprites/colors/half"}, 0.5f);
  resources.decode_ahead(worker, {"Sprites/colors/nearly"}, 0.95f);
  engine::SpriteRef half = resources.load_sprite("Sprites/colors/half");
  engine::SpriteRef nearly = resources.load_sprite("Sprites/colors/nearly");
  ASSERT_TRUE(half && nearly);
  EXPECT_EQ(half->width, 40);
  EXPECT_EQ(half->height, 20);
  EXPECT_EQ(half->texture->image().at(39, 19), (engine::Rgba{9, 9, 9, 255}));
  EXPECT_EQ(nearly->width, 80);
  EXPECT_TRUE(resources.decoded_in_place().empty());
}

// Built-in art goes through the header check of packages and downloads: a small file claiming
// 20000x20000 pixels once took gigabytes and seconds to decode, on the worker and in place.
TEST_F(ResourcesTest, AHugePictureAmongTheArtIsRefusedBeforeItIsDecoded) {
  // Only the size written in the header is false; the data is still that of a 2x2 picture, so the
  // refusal has to come from the header.
  const std::string png = testing_support::png_bytes(engine::Image(2, 2, {1, 2, 3, 255}));
  std::ofstream(tmp / "Resources/Sprites/colors/huge.png", std::ios::binary)
      << testing_support::with_claimed_png_size(png, 20000, 20000);
  engine::Worker worker(world, "pictures");
  resources.decode_ahead(worker, {"Sprites/colors/huge"});
  for (int pass = 0; pass < 2; ++pass) {  // decoded ahead, then again in place
    engine::log::Capture capture;
    EXPECT_EQ(resources.load_sprite("Sprites/colors/huge"), nullptr);
    EXPECT_TRUE(capture.contains_error("20000x20000 pixels, larger than 4096")) << pass;
  }
}

TEST_F(ResourcesTest, ReadsTextResources) {
  EXPECT_EQ(resources.read_text("notes"), "hello");
  EXPECT_EQ(resources.read_text("notes.txt"), "hello");
  engine::log::Capture capture;
  EXPECT_EQ(resources.read_text("absent"), std::nullopt);
  EXPECT_TRUE(capture.contains_error("absent"));
}

}  // namespace

TEST(DataFoldersTest, NoHomeNoXdgAndNoWorkingFolderIsSaidClearlyAndNothingThrows) {
  testing_support::ScopedEnv home("HOME", nullptr), data("XDG_DATA_HOME", nullptr),
      state("XDG_STATE_HOME", nullptr);
  // Read before the folder is deleted, since current_path() throws once the process stands in a
  // folder that is gone.
  const auto back = std::filesystem::current_path();
  {
    testing_support::TempFolder gone;
    std::filesystem::current_path(gone.path());
  }  // the working folder is deleted
  engine::DataFolders folders;
  EXPECT_NO_THROW(folders = engine::DataFolders::defaults("tintwise"));
  engine::log::Capture capture;
  EXPECT_FALSE(folders.create_user_folders());
  EXPECT_TRUE(capture.contains_error("HOME and XDG_DATA_HOME"));
  std::filesystem::current_path(back);
}
