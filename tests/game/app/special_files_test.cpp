// Every file the game reads, replaced by what a broken machine or a hostile user can leave in its
// place: a directory, a FIFO no one writes, a device that never ends, a link to such a FIFO, and a
// sparse file of a gigabyte. Each start must end on its own, quickly, with an error line naming
// each file, and never hang, abort or read the gigabyte.
#include <fcntl.h>
#include <sys/stat.h>
#include <unistd.h>

#include <gtest/gtest.h>

#include <chrono>
#include <filesystem>
#include <memory>
#include <string>
#include <vector>

#include <nlohmann/json.hpp>

#include "support/process.h"
#include "support/scoped_env.h"

namespace fs = std::filesystem;

namespace {

enum class Kind { Directory, Fifo, DevZero, LinkToFifo, Huge };

const char* kind_name(Kind kind) {
  switch (kind) {
    case Kind::Directory:
      return "directory";
    case Kind::Fifo:
      return "FIFO";
    case Kind::DevZero:
      return "/dev/zero";
    case Kind::LinkToFifo:
      return "link to a FIFO";
    case Kind::Huge:
      return "1 GB sparse file";
  }
  return "?";
}

void plant(Kind kind, const fs::path& file, const fs::path& spare) {
  fs::create_directories(file.parent_path());
  fs::remove(file);
  switch (kind) {
    case Kind::Directory:
      fs::create_directory(file);
      break;
    case Kind::Fifo:
      ASSERT_EQ(::mkfifo(file.c_str(), 0600), 0);
      break;
    case Kind::DevZero:
      fs::create_symlink("/dev/zero", file);
      break;
    case Kind::LinkToFifo:
      ASSERT_EQ(::mkfifo(spare.c_str(), 0600), 0);
      fs::create_symlink(spare, file);
      break;
    case Kind::Huge: {
      int fd = ::open(file.c_str(), O_WRONLY | O_CREAT | O_TRUNC, 0600);
      ASSERT_GE(fd, 0);
      ASSERT_EQ(::ftruncate(fd, off_t(1) << 30), 0);
      ::close(fd);
      break;
    }
  }
}

// Where a file lives: the user data folder (with its logs) or the read-only data folder.
enum class Folder { User, App };

struct Target {
  Folder folder;
  const char* file;
  // What an error line about it contains; null for the log, whose failure goes to standard error.
  const char* named;
  // Appended to, not read: a huge one is moved to <file>.1 and a new one started.
  bool appended = false;
};

const Target kTargets[] = {
    {Folder::User, "services.json", "user/services.json"},
    {Folder::User, "account.json", "account.json"},
    {Folder::User, "remote_config.json", "remote_config.json"},
    {Folder::User, "analytics.jsonl", "analytics.jsonl", true},
    {Folder::User, "logs/tintwise.log", nullptr, true},
    {Folder::App, "services.json", "app/services.json"},
    {Folder::App, "game_data_pretty.json", "game_data_pretty.json"},
    {Folder::App, "Resources/Fonts/Comfortaa-Bold.ttf", "Comfortaa-Bold.ttf"},
    {Folder::App, "Resources/Sounds/COIN.wav", "COIN"},
    {Folder::App, "Resources/Sprites/ui/backgrounds/gradient.png", "gradient"},
    {Folder::App, "AssetBundles/bn_icons", "bn_icons"},
};

// The shipped data folder as links, one real folder per folder, so one file can be replaced.
void mirror(const fs::path& from, const fs::path& to) {
  fs::create_directories(to);
  for (const auto& entry : fs::recursive_directory_iterator(from)) {
    const fs::path there = to / fs::relative(entry.path(), from);
    if (entry.is_directory())
      fs::create_directories(there);
    else
      fs::create_symlink(entry.path(), there);
  }
}

// One start per kind, with every file the game reads replaced by it at once.
struct Start {
  Kind kind;
  app_test::TempDir folder;
  fs::path user = folder.path() / "user", app = folder.path() / "app";
  std::unique_ptr<app_test::Child> child;
};

TEST(SpecialFiles, NoFileInPlaceOfOneTheGameReadsHangsOrAbortsAStart) {
  if (!TINTWISE_HAS_CONTENT) GTEST_SKIP() << "this build does not make the data folder";
  std::vector<std::unique_ptr<Start>> starts;
  for (Kind kind : {Kind::Directory, Kind::Fifo, Kind::DevZero, Kind::LinkToFifo, Kind::Huge}) {
    auto start = std::make_unique<Start>();
    start->kind = kind;
    mirror(TINTWISE_DATA_DIR, start->app);
    int n = 0;
    for (const Target& target : kTargets) {
      const fs::path root = target.folder == Folder::User ? start->user : start->app;
      plant(kind, root / target.file, start->folder.path() / ("fifo" + std::to_string(n++)));
    }
    start->child = std::make_unique<app_test::Child>(std::vector<std::string>{
        "--headless", "--fixed-step", "0.0166667", "--seed", "1", "--data-dir",
        start->user.string(), "--app-data", start->app.string(), "--script", "-"});
    start->child->send("wait 4\ndump -\nquit\n");
    start->child->close_input();
    starts.push_back(std::move(start));
  }
  for (const auto& start : starts) {
    const std::string kind = kind_name(start->kind);
    const std::string out = start->child->read_rest(30000);
    EXPECT_EQ(start->child->wait(5000), 0) << kind << ": " << start->child->err().substr(0, 2000);
    const auto dump = nlohmann::json::parse(out, nullptr, false);
    ASSERT_TRUE(dump.is_object()) << kind << ": no dump";
    for (const Target& target : kTargets) {
      const std::string label = std::string(target.file) + " as a " + kind;
      if (target.appended && start->kind == Kind::Huge) {
        const fs::path file = start->user / target.file;
        EXPECT_EQ(fs::file_size(fs::path(file.string() + ".1")), uint64_t(1) << 30) << label;
        EXPECT_LT(fs::file_size(file), uint64_t(1) << 20) << label;
        continue;
      }
      if (!target.named) {
        EXPECT_NE(start->child->err().find("tintwise.log"), std::string::npos) << label;
        continue;
      }
      bool named = false;
      for (const auto& line : dump["errors"])
        named = named || line.get<std::string>().find(target.named) != std::string::npos;
      EXPECT_TRUE(named) << label << ": no error line names it; errors: "
                         << dump["errors"].dump().substr(0, 3000);
    }
  }
}

// A variable that would move the analytics log out of the user folder is refused, in one line.
TEST(SpecialFiles, AnAnalyticsFileOutsideTheUserFolderIsRefusedOnce) {
  if (!TINTWISE_HAS_CONTENT) GTEST_SKIP() << "this build does not make the data folder";
  app_test::TempDir parent;
  const fs::path user = parent.path() / "user";
  testing_support::ScopedEnv file("TINTWISE_ANALYTICS_FILE", "../escaped.jsonl");
  auto run = app_test::run_game(
      {"--headless", "--fixed-step", "0.0166667", "--data-dir", user.string(), "--script", "-"},
      "wait 1\ndump -\nquit\n");
  const auto dump = nlohmann::json::parse(run.out, nullptr, false);
  ASSERT_TRUE(dump.is_object()) << run.err;
  int lines = 0;
  for (const auto& line : dump["errors"])
    lines += line.get<std::string>().find("TINTWISE_ANALYTICS_FILE") != std::string::npos;
  EXPECT_EQ(lines, 1) << dump["errors"].dump();
  EXPECT_FALSE(fs::exists(parent.path() / "escaped.jsonl"));
  EXPECT_TRUE(fs::exists(user / "analytics.jsonl")) << "the default name is kept";
  // Everything the game made in the user folder is the player's alone (the store's own files are
  // the store's to open; the folder keeps them private).
  EXPECT_EQ(fs::status(user).permissions(), fs::perms::owner_all);
  for (const auto& entry : fs::recursive_directory_iterator(user)) {
    if (entry.path().filename().string().starts_with("prefs.sqlite")) continue;
    EXPECT_EQ(entry.status().permissions() & (fs::perms::group_all | fs::perms::others_all),
              fs::perms::none)
        << entry.path();
  }
}

}  // namespace
