/*
 * Serves sprites out of a zip archive, keeping disk reads and decoding off the main thread. open()
 * has the worker open the zip and index its entry names, then builds the package from the result
 * on the main thread. load_sprite() looks a name up in that index, has the worker extract and
 * decode the entry, and turns the image into a sprite in the completion. The package and its
 * queued jobs share one archive object, which closes the zip when the last holder lets go.
 */
#include "engine/io/asset_package.h"

#include <unistd.h>
#include <zip.h>

#include <algorithm>
#include <mutex>
#include <unordered_map>

#include "engine/core/log.h"
#include "engine/io/file_read.h"
#include "engine/io/package_archive.h"

namespace engine {
namespace fs = std::filesystem;

// The index is filled by open() before a package exists and is only read afterwards, so lookups
// need no lock. The mutex covers reads through the zip handle.
struct AssetPackage::Archive {
  fs::path file;
  std::mutex mutex;  // a zip_t is not safe for concurrent reads
  zip_t* zip = nullptr;
  std::unordered_map<std::string, zip_uint64_t> entries;

  // Discarding closes the archive without trying to write anything back.
  ~Archive() {
    if (zip) zip_discard(zip);
  }

  // On the worker. Fills `error` and returns false when the archive cannot be used.
  bool open(std::string* error) {
    // Through the engine's reader: a FIFO or a device in the package's place is refused at once.
    int fd = open_regular_file(file, error);
    if (fd < 0) return false;
    int code = 0;
    // ZIP_CHECKCONS makes libzip run extra consistency checks, so a damaged archive tends to fail
    // here rather than at some later sprite.
    zip = package_archive::open(fd, ZIP_CHECKCONS, &code);  // takes the descriptor on success
    if (!zip) {
      ::close(fd);
      zip_error_t ze;
      zip_error_init_with_code(&ze, code);
      *error = zip_error_strerror(&ze);
      zip_error_fini(&ze);
      return false;
    }
    zip_int64_t count = zip_get_num_entries(zip, 0);
    for (zip_int64_t i = 0; i < count; ++i) {
      // An entry whose name cannot be read is skipped, and of two entries with the same name the
      // first one stays, since emplace does not overwrite.
      const char* name = zip_get_name(zip, zip_uint64_t(i), 0);
      if (name) entries.emplace(name, zip_uint64_t(i));
    }
    return true;
  }

  // Tries the candidates in order of preference: with both bn_apple.png and bn_apple.webp present,
  // "bn_apple" gives the PNG. An empty result means no such entry.
  std::string resolve(const std::string& name) const {
    for (const std::string& candidate : {name + ".png", name + ".webp", name})
      if (entries.count(candidate)) return candidate;
    return {};
  }

  // On the worker: the bytes of one entry, CRC checked by libzip while reading.
  bool read(const std::string& entry, std::string* bytes, std::string* error) {
    std::lock_guard lock(mutex);
    // The entry must be a name that resolve() returned; at() throws for an unknown one.
    zip_uint64_t index = entries.at(entry);
    zip_stat_t st;
    zip_file_t* f = nullptr;
    if (zip_stat_index(zip, index, 0, &st) != 0) {
      *error = zip_strerror(zip);
      return false;
    }
    // The size is the archive's claim: refused before allocating, not after.
    if (!(st.valid & ZIP_STAT_SIZE) || st.size > kMaxEntryBytes) {
      *error = "the entry declares " + std::to_string(st.size) + " bytes, more than the " +
               std::to_string(kMaxEntryBytes) + " an entry may hold";
      return false;
    }
    if (!(f = zip_fopen_index(zip, index, 0))) {
      *error = zip_strerror(zip);
      return false;
    }
    bytes->resize(size_t(st.size));
    zip_int64_t got = zip_fread(f, bytes->data(), st.size);
    // Both an error (-1) and a short read count as failure, so partial bytes never reach the
    // decoder.
    bool ok = got == zip_int64_t(st.size);
    // The message belongs to the open entry, so it is copied before zip_fclose frees it.
    if (!ok) *error = zip_file_strerror(f);
    zip_fclose(f);
    return ok;
  }
};

std::shared_ptr<AssetPackage::OpenResult> AssetPackage::open(Worker& worker, fs::path file) {
  auto op = std::make_shared<OpenResult>();
  auto archive = std::make_shared<Archive>();
  archive->file = std::move(file);
  struct Opened {
    std::shared_ptr<Archive> archive;
    std::string error;
  };
  Worker* owner = &worker;  // handed to the package on the main thread, never used off it
  bool queued = worker.run(
      op,
      [archive] {
        Opened out{archive, {}};
        // A null archive is how the job tells its completion that opening failed.
        if (!archive->open(&out.error)) out.archive.reset();
        return out;
      },
      [op, owner, path = archive->file](Opened opened) {
        if (!opened.archive) {
          std::string error = "cannot open asset package " + path.string() + ": " + opened.error;
          log::error(error);
          op->fail(error);
          return;
        }
        log::info("asset package " + path.string() + " opened, " +
                  std::to_string(opened.archive->entries.size()) + " entries");
        // The constructor is private, so make_shared cannot be used here.
        op->complete_with(
            std::shared_ptr<AssetPackage>(new AssetPackage(*owner, std::move(opened.archive))));
      });
  if (!queued) op->fail("cannot open asset package " + archive->file.string() + ": shutting down");
  return op;
}

std::shared_ptr<AssetPackage::SpriteResult> AssetPackage::load_sprite(const std::string& name) {
  auto op = std::make_shared<SpriteResult>();
  std::string entry = archive_->resolve(name);
  std::string where = "asset package " + archive_->file.filename().string();
  if (entry.empty()) {
    log::error(where + " has no sprite " + name + " (looked for .png, .webp and the bare name)");
    // Completed through the queue like every other load, so callers see one behaviour.
    worker_.main_queue().post([op] { op->complete_with(nullptr); });
    return op;
  }
  struct Decoded {
    Image image;
    std::string error;
  };
  // The job holds its own reference to the archive, so the package may be destroyed while the read
  // is still running.
  bool queued = worker_.run(
      op,
      [archive = archive_, entry] {
        Decoded out;
        std::string bytes;
        if (archive->read(entry, &bytes, &out.error))
          out.image = decode_image(bytes.data(), bytes.size(), &out.error);
        return out;
      },
      [op, name, entry, where](Decoded decoded) {
        // An empty image stands for either failure, reading or decoding, because a failed read
        // leaves it untouched; the error text says which.
        if (decoded.image.empty()) {
          std::string error = where + ": cannot read sprite " + entry + ": " + decoded.error;
          log::error(error);
          op->fail(error);
          return;
        }
        op->complete_with(Sprite::from_image(name, std::move(decoded.image)));
      });
  if (!queued) op->fail(where + ": cannot load " + name + ": shutting down");
  return op;
}

// Uses the same lookup as load_sprite(), so it tells in advance which entry a load would read.
std::string AssetPackage::entry_for(const std::string& name) const {
  return archive_->resolve(name);
}

// The index has no order of its own; sorting gives callers the same list every time.
std::vector<std::string> AssetPackage::entry_names() const {
  std::vector<std::string> names;
  for (const auto& [name, index] : archive_->entries) names.push_back(name);
  std::sort(names.begin(), names.end());
  return names;
}

const fs::path& AssetPackage::file() const {
  return archive_->file;
}

}  // namespace engine
