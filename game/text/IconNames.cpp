/*
 * Finds the display name of an icon by trying the world's language, then the fallback language,
 * then the frame's own words. IconName resolves each language's file and keeps the parsed result
 * in a static cache that all worlds share, so ReadNames runs only on a cache miss. Once cached, a
 * file is not read again, even if it changes on disk.
 */
#include "game/text/IconNames.h"

#include <cctype>
#include <map>
#include <optional>

#include "engine/core/json.h"
#include "engine/core/log.h"
#include "engine/core/world.h"
#include "engine/io/data_folder.h"
#include "engine/io/file_read.h"
#include "engine/text/strings.h"

namespace Tintwise::Texts {
namespace {

using Names = std::map<std::string, std::string>;

std::string NamesPath(const std::string& language) {
  return "IconNames/" + language + ".json";
}

// One language's names (empty, logged, when its file is missing or broken).
Names ReadNames(const std::filesystem::path& file, const std::string& language) {
  const std::string path = NamesPath(language);
  std::string why = "it is missing";
  std::optional<std::string> text =
      file.empty() ? std::nullopt : engine::read_file(file, &why, 4 * 1024 * 1024);
  std::optional<engine::JsonDocument> json;
  if (text) json = engine::parse_json(*text, &why);
  Names out;
  if (json && json->is_object() && json->contains("names") && (*json)["names"].is_object()) {
    for (const auto& [frame, name] : (*json)["names"].items())
      if (name.is_string()) out[frame] = name.get<std::string>();
    return out;
  }
  // Reading and parsing leave their own reason in why; a parsed document here means that only its
  // shape was wrong.
  if (json) why = "it has no \"names\" object";
  engine::log::error("Resources/" + path + ": " + why +
                     "; the win screen names the icons in English or by their frame");
  return out;
}

std::string FrameWords(std::string frame) {
  // The cast to unsigned char matters: toupper is undefined for negative char values.
  for (char& c : frame)
    c = c == '_' ? ' ' : static_cast<char>(std::toupper(static_cast<unsigned char>(c)));
  return frame;
}

}  // namespace

std::string IconName(engine::World& world, const std::string& frame) {
  // By file: a test world may read another data folder than the last.
  static std::map<std::string, Names> cache;
  const auto* resources = world.service<engine::Resources>();
  const auto* strings = world.service<engine::text::Strings>();
  if (!resources) return FrameWords(frame);
  const std::string language =
      strings ? strings->language() : std::string(engine::text::Strings::kFallback);
  // When the language is already the fallback, the second turn hits the cache, so nothing is read
  // or logged twice.
  for (const std::string& code : {language, std::string(engine::text::Strings::kFallback)}) {
    const std::filesystem::path file = resources->find(NamesPath(code));
    // A file that was not found has no path to key by, so "?" plus the code keeps its empty
    // result, and its error is logged once.
    const std::string key = file.empty() ? "?" + code : file.string();
    auto it = cache.find(key);
    if (it == cache.end()) it = cache.emplace(key, ReadNames(file, code)).first;
    if (auto name = it->second.find(frame); name != it->second.end()) return name->second;
  }
  return FrameWords(frame);
}

}  // namespace Tintwise::Texts
