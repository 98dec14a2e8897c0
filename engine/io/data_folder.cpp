#include "engine/io/data_folder.h"

#include <SDL.h>

#include <chrono>
#include <cmath>
#include <cstdlib>
#include <system_error>

#include "engine/core/log.h"
#include "engine/io/worker.h"

namespace engine {
namespace fs = std::filesystem;

namespace {

#ifndef TINTWISE_BUILT_DATA_DIR
fs::path executable_folder() {
  char* base = SDL_GetBasePath();  // works without SDL_Init; ends in a '/'
  if (!base) return {};
  fs::path folder = fs::path(base).parent_path();
  SDL_free(base);
  return folder;
}
#endif

// $<variable>, else $HOME/<fallback>, else the current folder (no home at all: a bare CI box);
// empty when not even the current folder exists any more.
fs::path xdg_folder(const char* variable, const char* fallback, const std::string& name) {
  const char* value = std::getenv(variable);
  if (value && *value && fs::path(value).is_absolute()) return fs::path(value) / name;
  const char* home = std::getenv("HOME");
  if (home && *home) return fs::path(home) / fallback / name;
  std::error_code ec;
  fs::path here = fs::current_path(ec);
  if (ec) return {};
  return here / ("." + name);
}

}  // namespace

fs::path app_data_folder_of(const fs::path& executable_folder, const std::string& name) {
  if (executable_folder.empty()) return {};
  const fs::path build = executable_folder / "data";
  const fs::path installed = executable_folder.parent_path() / "share" / name;
  std::error_code ec;
  if (fs::is_directory(build, ec)) return build;
  if (fs::is_directory(installed, ec)) return installed;
  return build;
}

fs::path default_app_data_folder([[maybe_unused]] const std::string& name) {
#ifdef TINTWISE_BUILT_DATA_DIR
  // A platform whose data folder has a fixed place (the web page's file system).
  return fs::path(TINTWISE_BUILT_DATA_DIR);
#else
  return app_data_folder_of(executable_folder(), name);
#endif
}

fs::path default_user_data_folder(const std::string& name) {
  return xdg_folder("XDG_DATA_HOME", ".local/share", name);
}
fs::path default_log_folder(const std::string& name) {
  return xdg_folder("XDG_STATE_HOME", ".local/state", name);
}

DataFolders DataFolders::defaults(const std::string& name) {
  return {default_app_data_folder(name), default_user_data_folder(name), default_log_folder(name)};
}

DataFolders DataFolders::with_data_dir(const fs::path& dir, const std::string& name) {
  return {default_app_data_folder(name), dir, dir / "logs"};
}

bool DataFolders::create_user_folders() const {
  if (user_data.empty() || logs.empty()) {
    log::error(
        "no folder to save in: HOME and XDG_DATA_HOME/XDG_STATE_HOME are not set and the working "
        "folder no longer exists; nothing is saved this run (set --data-dir to a writable "
        "folder)");
    return false;
  }
  for (const fs::path& folder : {user_data, logs}) {
    std::error_code ec;
    fs::create_directories(folder, ec);
    if (ec || !fs::is_directory(folder)) {
      log::error("cannot create the folder " + folder.string() + ": " + ec.message() +
                 " (set --data-dir to a writable folder)");
      return false;
    }
    // The progress, the account and the logs are the player's own: no one else may list them.
    fs::permissions(folder, fs::perms::owner_all, ec);
  }
  return true;
}

// ---- Resources ---------------------------------------------------------------------------------

Resources::Resources(const fs::path& app_data) : root_(app_data / "Resources") {}

fs::path Resources::find_with(const std::string& path, const char* const* extensions) const {
  // Normalising first folds inner steps, so looking at the first part is enough: "a/../b" becomes
  // "b" and is accepted, "a/../../b" becomes "../b" and is refused.
  fs::path relative = fs::path(path).lexically_normal();
  // Resource names come from code and data files: keep them inside the resources folder.
  if (path.empty() || relative.is_absolute() || *relative.begin() == "..") return {};
  std::error_code ec;
  fs::path exact = root_ / relative;
  if (fs::is_regular_file(exact, ec)) return exact;
  for (const char* const* ext = extensions; *ext; ++ext) {
    // The extension is added, not swapped: "color.v2" is tried as "color.v2.png".
    fs::path candidate = root_ / (relative.string() + *ext);
    if (fs::is_regular_file(candidate, ec)) return candidate;
  }
  return {};
}

fs::path Resources::find(const std::string& path) const {
  static const char* const kImage[] = {".png", ".webp", nullptr};
  return find_with(path, kImage);
}

// Reads no member but root_, directly or through find, which is what lets a worker call it.
Image Resources::decode(const std::string& path) const {
  fs::path file = find(path);
  if (file.empty()) {
    log::error("built-in resource not found: " + path + " (looked for .png and .webp under " +
               root_.string() + ")");
    return {};
  }
  std::string error;
  Image image = load_image(file, &error);
  if (image.empty()) log::error("built-in resource " + path + " is not a readable image: " + error);
  return image;
}

void Resources::decode_ahead(Worker& worker, const std::vector<std::string>& paths,
                             float max_scale) {
  for (const std::string& path : paths) {
    if (ahead_.count(path) || !loaded_[path].expired()) continue;
    // The job shares the promise. If it is dropped without running, the promise goes with it and
    // the future throws, which load_sprite catches.
    auto promise = std::make_shared<std::promise<Image>>();
    ahead_[path] = promise->get_future();
    // A copy of the root only: the job never touches this object, which is main-thread.
    worker.post([root = root_.parent_path(), path, promise, max_scale] {
      try {
        // One copy of the pixels, not two: the filtered copy differs only in the color under
        // fully transparent pixels, so it serves as the picture itself.
        Image image = Resources(root).decode(path);
        // With a width of 200, a max_scale of 0.5 gives 100, below the limit of 180, so the
        // picture is shrunk; 0.95 gives 190 and it keeps its size.
        const int width = int(std::ceil(image.width * max_scale)),
                  height = int(std::ceil(image.height * max_scale));
        if (max_scale > 0 && width < image.width * 9 / 10)  // only for a real saving
          image = shrink_image(image, width, height);
        Image filtered = filter_for_texture(image);
        promise->set_value(filtered.empty() ? std::move(image) : std::move(filtered));
      } catch (...) {  // out of memory: the main thread decodes it, or says why it cannot
        promise->set_exception(std::current_exception());
      }
    });
  }
}

// A wait of zero only polls. A job that failed counts as done, since its future holds the
// exception.
bool Resources::decoded_ahead(const std::vector<std::string>& paths) const {
  using namespace std::chrono_literals;
  for (const std::string& path : paths)
    if (auto it = ahead_.find(path);
        it != ahead_.end() && it->second.wait_for(0s) != std::future_status::ready)
      return false;
  return true;
}

void Resources::forget_ahead(const std::vector<std::string>& paths) {
  // Does not wait for a running job: it still finishes, and its pixels are freed with the promise.
  for (const std::string& path : paths) ahead_.erase(path);
}

SpriteRef Resources::load_sprite(const std::string& path) const {
  if (SpriteRef shared = loaded_[path].lock()) return shared;
  const std::string name = fs::path(path).filename().string();
  SpriteRef sprite;
  if (auto ahead = ahead_.find(path); ahead != ahead_.end()) {
    try {
      // Waits for the job if needed and rethrows its exception. A future gives its value once, so
      // the entry is erased below whatever the outcome.
      Image image = ahead->second.get();
      if (!image.empty()) sprite = Sprite::from_image(name, std::move(image), Image());
    } catch (...) {  // the worker stopped before the job ran, or the job failed
    }
    ahead_.erase(ahead);
  }
  if (!sprite) {
    // Noted before decoding, so pictures that fail are listed too. A failure is not remembered:
    // the next call tries again.
    decoded_in_place_.insert(path);
    Image image = decode(path);
    if (image.empty()) return nullptr;
    sprite = Sprite::from_image(name, std::move(image));
  }
  loaded_[path] = sprite;
  return sprite;
}

std::optional<std::string> Resources::read_text(const std::string& path) const {
  static const char* const kText[] = {".txt", ".json", nullptr};
  fs::path file = find_with(path, kText);
  std::string error = "not found under " + root_.string();
  std::optional<std::string> text = file.empty() ? std::nullopt : read_file(file, &error, 1 << 20);
  if (!text) log::error("built-in text resource " + path + ": " + error);
  return text;
}

}  // namespace engine
