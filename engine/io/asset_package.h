// Asset packages: zip archives of sprites in the read-only data folder (AssetBundles/...).
//
//   auto open = AssetPackage::open(worker, folders.app_data / "AssetBundles" / "bn_icons");
//   co_await wait_for(open);
//   if (open->failed()) ...;                       // missing or corrupt: already logged
//   auto load = open->value()->load_sprite("bn_apple");
//   co_await wait_for(load);
//   SpriteRef sprite = load->value();              // null when the package has no such sprite
//
// Reading and decoding happen on the worker thread; the texture is made on the main thread,
// where every completion runs. A sprite named N is the entry "N.png", else "N.webp", else "N".
// The worker must outlive the packages opened with it.
#pragma once

#include <filesystem>
#include <memory>
#include <string>
#include <vector>

#include "engine/core/async.h"
#include "engine/io/worker.h"
#include "engine/media/texture.h"

namespace engine {

class AssetPackage {
 public:
  using OpenResult = AsyncResult<std::shared_ptr<AssetPackage>>;
  using SpriteResult = AsyncResult<SpriteRef>;

  // Entries claiming more bytes, and pictures wider or taller than kMaxImageSide, are refused
  // before anything is allocated for them (a 4 GiB zip bomb, a small PNG of 20000x20000).
  static constexpr size_t kMaxEntryBytes = 32 * 1024 * 1024;

  // Opens the archive on the worker. A missing or unreadable archive fails the operation
  // with an error line.
  static std::shared_ptr<OpenResult> open(Worker& worker, std::filesystem::path file);

  // Main thread. A missing entry completes with a null sprite (and a log line); an entry that
  // cannot be read or decoded, or is over the caps below, fails the operation (with a null sprite
  // and an error line).
  std::shared_ptr<SpriteResult> load_sprite(const std::string& name);

  // The entry a sprite name resolves to, or "" when there is none.
  std::string entry_for(const std::string& name) const;
  std::vector<std::string> entry_names() const;
  const std::filesystem::path& file() const;

  struct Archive;  // the open zip, shared with jobs still running on the worker

 private:
  AssetPackage(Worker& worker, std::shared_ptr<Archive> archive)
      : worker_(worker), archive_(std::move(archive)) {}

  Worker& worker_;
  std::shared_ptr<Archive> archive_;
};

}  // namespace engine
