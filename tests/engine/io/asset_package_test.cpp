/*
 * Writes small zip archives with libzip, opens them as asset packages and loads sprites from them
 * through a worker tied to the world. Opening and loading return operations that finish later, so
 * a test ticks the world until one is done and then reads its value or error. Damaged archives are
 * made by changing the file on disk before it is opened. The last tests await the operations from
 * a routine and shut the world down with loads still queued.
 */
#include "engine/io/asset_package.h"

#include <zip.h>

#include <fstream>
#include <map>

#include "engine/core/log.h"
#include "engine/io/data_folder.h"
#include "support/frame_wait.h"
#include "support/image_bytes.h"
#include "support/temp_folder.h"
#include "support/world_fixture.h"

using engine::AssetPackage;
using engine::Image;
using engine::Rgba;
using testing_support::tick_until;
namespace fs = std::filesystem;

namespace {

// Goes through a scratch file because save_png writes to a path. Giving each entry one plain
// colour lets a test tell from a pixel which entry was loaded.
std::string png_bytes(Rgba color, const fs::path& scratch) {
  engine::save_png(Image(3, 2, color), scratch);
  return *engine::read_file(scratch);
}

void write_zip(const fs::path& file, const std::map<std::string, std::string>& entries) {
  int error = 0;
  // ZIP_TRUNCATE drops an archive already at that path, which the tests that write the package
  // again rely on.
  zip_t* zip = zip_open(file.c_str(), ZIP_CREATE | ZIP_TRUNCATE, &error);
  ASSERT_NE(zip, nullptr);
  for (const auto& [name, bytes] : entries) {
    // The final 0 tells libzip not to free the buffer, which still belongs to the map.
    zip_source_t* source = zip_source_buffer(zip, bytes.data(), bytes.size(), 0);
    ASSERT_GE(zip_file_add(zip, name.c_str(), source, ZIP_FL_OVERWRITE), 0);
  }
  ASSERT_EQ(zip_close(zip), 0);  // reads the buffers, which `entries` keeps alive until here
}

const Rgba kRed{255, 0, 0, 255}, kGreen{0, 255, 0, 255}, kBlue{0, 0, 255, 255};

class AssetPackageTest : public testing_support::WorldTest {
 protected:
  // The members are initialised before this body runs, so folder and package can be used here.
  AssetPackageTest() {
    write_zip(package,
              {{"bn_apple.png", png_bytes(kRed, folder / "a.png")},
               {"3_apple.webp", png_bytes(kGreen, folder / "b.png")},  // decoded by content
               {"plain", png_bytes(kBlue, folder / "c.png")},
               {"broken.png", "this is no png"}});
  }

  std::shared_ptr<AssetPackage> open_ok() {
    auto op = AssetPackage::open(worker, package);
    // EXPECT and not ASSERT, since gtest's fatal macros need a function that returns void. After a
    // failure the function goes on and returns whatever value the operation has.
    EXPECT_TRUE(tick_until(world, [&] { return op->is_done(); }));
    EXPECT_FALSE(op->failed()) << op->error();
    return op->value();
  }
  std::shared_ptr<AssetPackage::SpriteResult> load(AssetPackage& p, const std::string& name) {
    auto op = p.load_sprite(name);
    EXPECT_TRUE(tick_until(world, [&] { return op->is_done(); }));
    return op;
  }

  testing_support::TempFolder folder;
  fs::path package = folder / "bn_icons";
  // Declared last, so it is destroyed before the folder and before the base class's world that it
  // refers to.
  engine::Worker worker{world};
};

TEST_F(AssetPackageTest, LoadsSpritesByNameTryingPngThenWebpThenTheBareName) {
  auto p = open_ok();
  ASSERT_NE(p, nullptr);
  struct Case {
    const char* name;
    Rgba color;
  };
  for (const Case& c : {Case{"bn_apple", kRed}, Case{"3_apple", kGreen}, Case{"plain", kBlue},
                        Case{"bn_apple.png", kRed}}) {
    auto op = load(*p, c.name);
    ASSERT_FALSE(op->failed()) << c.name << ": " << op->error();
    ASSERT_NE(op->value(), nullptr) << c.name;
    // The sprite carries the name that was asked for, not the name of the entry that was found.
    EXPECT_EQ(op->value()->name, c.name);
    EXPECT_EQ(op->value()->width, 3);
    EXPECT_EQ(op->value()->texture->image().at(1, 1), c.color) << c.name;
  }
}

TEST_F(AssetPackageTest, AMissingEntryGivesANullSpriteAndALogLine) {
  auto p = open_ok();
  engine::log::Capture capture;
  auto op = load(*p, "bn_pear");
  // A missing entry does not count as a failure, so a caller has to check the value for null as
  // well as failed().
  EXPECT_FALSE(op->failed());
  EXPECT_EQ(op->value(), nullptr);
  EXPECT_TRUE(capture.contains("bn_pear"));
}

TEST_F(AssetPackageTest, AnUndecodableEntryFailsWithAnError) {
  auto p = open_ok();
  engine::log::Capture capture;
  auto op = load(*p, "broken");
  // Here the entry is found but its content is no picture, which is a failure, unlike a missing
  // entry.
  EXPECT_TRUE(op->failed());
  EXPECT_EQ(op->value(), nullptr);
  EXPECT_TRUE(capture.contains_error("broken.png"));
}

// Rewrites the uncompressed size every header of the archive declares for its entries, as a
// zip bomb's headers do, without making the archive any bigger.
void claim_entry_size(const fs::path& file, uint32_t size) {
  std::string bytes = *engine::read_file(file);
  // The offset counts from the first byte of the signature, and zip stores numbers low byte first:
  // 0xFFFFFFF0 is written as F0 FF FF FF.
  auto patch = [&](const std::string& signature, size_t offset) {
    for (size_t at = bytes.find(signature); at != std::string::npos;
         at = bytes.find(signature, at + 4))
      for (int i = 0; i < 4; ++i) bytes[at + offset + size_t(i)] = char((size >> (8 * i)) & 0xFF);
  };
  // The archive states the size twice, in the local header and in the central directory; patching
  // both keeps the two in agreement.
  patch("PK\x03\x04", 22);  // local file header
  patch("PK\x01\x02", 24);  // central directory entry
  std::ofstream(file, std::ios::binary | std::ios::trunc) << bytes;
}

// What an entry claims is refused before anything is allocated for it: 4 GiB of bytes, or a
// 20000x20000 picture in a file of a few hundred bytes.
TEST_F(AssetPackageTest, EntriesOverTheCapsFailBeforeAllocating) {
  const std::string small = png_bytes(kRed, folder / "a.png");
  struct Case {
    const char* what;
    std::string bytes;
    uint32_t claimed_size;  // 0: as written
    const char* error;
  };
  // The first case lies in the zip headers and the second in the PNG's own header, so each one has
  // to be refused by a different check.
  const Case cases[] = {
      {"zip bomb", small, 0xFFFFFFF0u, "bytes, more than the"},
      {"huge picture", testing_support::with_claimed_png_size(small, 20000, 20000), 0,
       "20000x20000 pixels, larger than 4096 a side"},
  };
  for (const Case& c : cases) {
    SCOPED_TRACE(c.what);
    // The order matters: the size is patched after libzip has written the true one and before the
    // package is opened.
    write_zip(package, {{"bn_apple.png", c.bytes}});
    if (c.claimed_size) claim_entry_size(package, c.claimed_size);
    auto p = open_ok();
    ASSERT_NE(p, nullptr);
    engine::log::Capture capture;
    auto op = load(*p, "bn_apple");
    EXPECT_TRUE(op->failed());
    EXPECT_NE(op->error().find(c.error), std::string::npos) << op->error();
  }
}

void write_garbage(const fs::path& file) {
  std::ofstream(file) << std::string(3000, 'z');
}
// A zip without a comment ends in a 22 byte end record, so cutting 30 bytes removes it and a piece
// of the central directory. The file must be longer than that.
void truncate_zip(const fs::path& file) {
  fs::resize_file(file, fs::file_size(file) - 30);
}
// Wraps fs::remove, which returns bool and has overloads, so that the three kinds of damage share
// one function type and fit in one list.
void remove_file(const fs::path& file) {
  fs::remove(file);
}

TEST_F(AssetPackageTest, AMissingOrCorruptPackageFailsWithALoggedError) {
  for (auto damage : {remove_file, write_garbage, truncate_zip}) {
    // Written anew in each pass, because the damage from the pass before is still on disk.
    write_zip(package, {{"bn_apple.png", png_bytes(kRed, folder / "a.png")}});
    damage(package);
    engine::log::Capture capture;
    auto op = AssetPackage::open(worker, package);
    ASSERT_TRUE(tick_until(world, [&] { return op->is_done(); }));
    EXPECT_TRUE(op->failed());
    EXPECT_EQ(op->value(), nullptr);
    EXPECT_NE(op->error().find("bn_icons"), std::string::npos) << op->error();
    EXPECT_TRUE(capture.contains_error("cannot open asset package"));
  }
}

// Takes the operation by value to keep it alive across the waits. It uses the opened package
// without a null check, so the open has to succeed, and steps must outlive the routine.
engine::Routine load_in_routine(std::shared_ptr<AssetPackage::OpenResult> open,
                                std::vector<std::string>* steps) {
  co_await engine::wait_for(open);
  steps->push_back(engine::on_main_thread() ? "opened on main" : "opened elsewhere");
  auto sprite = open->value()->load_sprite("bn_apple");
  co_await engine::wait_for(sprite);
  steps->push_back(sprite->value() ? "sprite" : "no sprite");
}

TEST_F(AssetPackageTest, ARoutineWaitsForTheOpenAndTheLoadAndResumesOnTheMainThread) {
  std::vector<std::string> steps;
  auto open = AssetPackage::open(worker, package);
  auto handle = world.routines().start(load_in_routine(open, &steps), nullptr);
  // The routine has already run up to its first wait, so both it and the open are pending until
  // the world ticks.
  EXPECT_FALSE(open->is_done()) << "completion never happens inside open()";
  ASSERT_TRUE(tick_until(world, [&] { return handle.done(); }));
  EXPECT_EQ(steps, (std::vector<std::string>{"opened on main", "sprite"}));
}

TEST_F(AssetPackageTest, LoadsInFlightAtShutdownEndCleanly) {
  auto p = open_ok();
  std::vector<std::shared_ptr<AssetPackage::SpriteResult>> ops;
  // No tick comes between these loads and the shutdown, so their completions cannot have been
  // delivered yet.
  for (int i = 0; i < 20; ++i) ops.push_back(p->load_sprite("bn_apple"));
  world.shutdown();  // joins the worker with loads queued: no crash, nothing resumed off-thread
  // A load asked for after shutdown comes back already failed, with no tick needed to learn of it.
  EXPECT_EQ(p->load_sprite("bn_apple")->failed(), true) << "no loads after shutdown";
}

}  // namespace
