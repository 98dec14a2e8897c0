// Where the game reads and writes files.
//
// - The app data folder is read-only: level files, AssetBundles/, Resources/, sounds, the font.
//   Default: the folder "data" beside the executable (a build tree), else ../share/tintwise
//   from the executable's folder (an installed tree, wherever it was moved); the web build's is
//   /data in the page's file system.
// - The user data folder holds what the game writes: the preferences store, the credential
//   store, and the lock that keeps a second copy of the game out (folder_lock.h).
//   Default: $XDG_DATA_HOME/tintwise (~/.local/share/tintwise).
// - Logs go to $XDG_STATE_HOME/tintwise (~/.local/state/tintwise).
// With no HOME, no XDG variables and the working folder gone there is no user data folder (empty
// paths): the game then runs with an in-memory store and saves nothing.
// The app's --data-dir flag moves the user data and logs under one folder (tests, automation).
//
// Built-in resources are files under <app data>/Resources, named by path without extension:
//   Resources resources(folders.app_data);
//   SpriteRef color = resources.load_sprite("Sprites/interface/colors/color01");
#pragma once

#include <filesystem>
#include <future>
#include <map>
#include <memory>
#include <optional>
#include <set>
#include <string>
#include <vector>

#include "engine/io/file_read.h"
#include "engine/media/texture.h"

namespace engine {

class Worker;

struct DataFolders {
  std::filesystem::path app_data;
  std::filesystem::path user_data;
  std::filesystem::path logs;

  // The defaults above, from the environment and the executable's location, for the game whose
  // folders are called `name`.
  static DataFolders defaults(const std::string& name);
  // User data in `dir`, logs in `dir`/logs; the app data folder keeps its default.
  static DataFolders with_data_dir(const std::filesystem::path& dir, const std::string& name);

  // Creates the user data and log folders, private to the user (0700). False, with an error line,
  // when one cannot be made (or there is none).
  bool create_user_folders() const;
};

// `name` is the game's file name ("mygame"): its folders are called so.
std::filesystem::path default_app_data_folder(const std::string& name);
// The app data folder of an executable in `executable_folder`: its data/ when there is one, else
// ../share/NAME when there is one, else data/ (which the game then reports missing).
std::filesystem::path app_data_folder_of(const std::filesystem::path& executable_folder,
                                         const std::string& name);
std::filesystem::path default_user_data_folder(const std::string& name);
std::filesystem::path default_log_folder(const std::string& name);

class Resources {
 public:
  explicit Resources(const std::filesystem::path& app_data);

  // The file of a resource: <root>/<path> as given, else with .png, else with .webp.
  // Empty when none exists or the path leaves the resources folder.
  std::filesystem::path find(const std::string& path) const;

  // Main thread (it makes a texture). Null, with an error line, when missing or unreadable.
  // A picture still in use is shared, not decoded again (the loader and the loading screen
  // show the same one).
  SpriteRef load_sprite(const std::string& path) const;
  // The pixels of a picture resource, from any thread (a worker decodes ahead of the main
  // thread, which makes the sprites). Empty, with an error line, when missing or unreadable.
  Image decode(const std::string& path) const;
  // Starts decoding `paths` on `worker`; a later load_sprite of one of them takes those pixels
  // (waiting for them if need be) instead of decoding on the main thread. Pictures in use or
  // already on their way are left as they are. `max_scale`: pictures that are drawn at their own
  // size in logical units and never at more than that many output pixels per unit are shrunk
  // to it (0: kept as they are), which saves their upload and their sampling.
  void decode_ahead(Worker& worker, const std::vector<std::string>& paths, float max_scale = 0);
  // True when none of `paths` is still being decoded ahead (each is done, or was never asked).
  bool decoded_ahead(const std::vector<std::string>& paths) const;
  // Drops the pixels decoded ahead for `paths` that no load_sprite took.
  void forget_ahead(const std::vector<std::string>& paths);
  // The pictures load_sprite has had to decode on the calling (main) thread, each named once:
  // frames spent waiting on a decoder that decode_ahead could have spared.
  const std::set<std::string>& decoded_in_place() const { return decoded_in_place_; }
  // A text resource (.txt, .json, or as named). Empty optional, with an error line, when missing.
  std::optional<std::string> read_text(const std::string& path) const;

  const std::filesystem::path& root() const { return root_; }

 private:
  std::filesystem::path find_with(const std::string& path, const char* const* extensions) const;
  std::filesystem::path root_;
  mutable std::map<std::string, std::weak_ptr<const Sprite>> loaded_;
  // Pictures on their way from the worker, filtered for texturing already.
  mutable std::map<std::string, std::future<Image>> ahead_;
  mutable std::set<std::string> decoded_in_place_;
};

}  // namespace engine
