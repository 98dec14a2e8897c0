// Fuzz target: an asset package (a zip archive) opened, and every entry read and decoded, on a
// worker as the game does.
#include <unistd.h>

#include <cstddef>
#include <cstdint>
#include <filesystem>
#include <fstream>
#include <memory>
#include <string>

#include "engine/core/log.h"
#include "engine/core/world.h"
#include "engine/io/asset_package.h"

namespace {

// Writes each input to a temporary file, opens it as a package and loads every listed entry as a
// sprite. Operations finish only while the world ticks, so finish() drives it until each is done.
// World and worker are static and serve all inputs of the process.
struct Host {
  engine::World world{std::make_unique<engine::FixedStepClock>(1.0 / 60.0)};
  engine::Worker worker{world};
  // The process id keeps parallel fuzzers from overwriting each other's file.
  std::filesystem::path file = std::filesystem::temp_directory_path() /
                               ("tintwise-fuzz-package-" + std::to_string(::getpid()) + ".zip");
  ~Host() { std::filesystem::remove(file); }
};

template <class Op>
void finish(Host& host, const Op& op) {
  while (!op->is_done()) host.world.tick();
}

}  // namespace

extern "C" int LLVMFuzzerTestOneInput(const uint8_t* data, size_t size) {
  static engine::log::Capture quiet;
  static Host host;
  quiet.clear();
  // The temporary stream closes at the end of this statement, so the bytes are written before the
  // package is opened.
  std::ofstream(host.file, std::ios::binary | std::ios::trunc)
      .write(reinterpret_cast<const char*>(data), std::streamsize(size));
  auto open = engine::AssetPackage::open(host.worker, host.file);
  finish(host, open);
  if (open->failed()) return 0;
  for (const std::string& name : open->value()->entry_names()) {
    auto sprite = open->value()->load_sprite(name);
    finish(host, sprite);
  }
  return 0;
}
