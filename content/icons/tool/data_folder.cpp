/*
 * Reads level files and icon sprites back from a data folder. The level reader stands alone and
 * turns JSON into records, while the class holds two packages and finds, decodes and stacks
 * sprites from them. Stacking uses the same lookups as single reads, so a missing sprite raises
 * the same error either way. Images are not cached: each request reads and decodes its entry
 * again.
 */
#include "data_folder.h"

#include <nlohmann/json.hpp>

#include <stdexcept>

#include "codec.h"

namespace tintwise::content {
namespace {

std::string EntryOf(const PackageReader& package, const std::string& sprite) {
  // WebP is tried first, so it wins when a sprite is packed in both forms.
  for (const char* ext : {".webp", ".png"})
    if (package.Has(sprite + ext)) return sprite + ext;
  return "";
}

}  // namespace

std::vector<LevelRecord> ReadLevelFile(const std::string& path) {
  std::vector<uint8_t> text = ReadFile(path);
  nlohmann::json json;
  try {
    json = nlohmann::json::parse(text.begin(), text.end());
  } catch (const std::exception& e) {
    throw std::runtime_error(path + ": not JSON: " + e.what());
  }
  if (!json.is_object()) throw std::runtime_error(path + ": the top level must be an object");
  std::vector<LevelRecord> records;
  for (auto& [member, array] : json.items()) {
    if (!array.is_array())
      throw std::runtime_error(path + ": member " + member + " is not an array of levels");
    for (auto& r : array) {
      // A missing field or a wrong type throws here, and the catch adds the path, the member and
      // the record's own text. Color ranges are not checked at this point; LevelProblems does
      // that.
      try {
        records.push_back({r.at("Frame").get<std::string>(),
                           r.at("ResultColors").get<std::vector<int>>(),
                           r.at("AvailableColors").get<std::vector<int>>()});
      } catch (const std::exception& e) {
        throw std::runtime_error(path + ": a level of " + member + " is malformed: " + e.what() +
                                 ": " + r.dump());
      }
    }
  }
  return records;
}

DataFolder::DataFolder(const std::string& root)
    : root_(root),
      pictures_(std::make_unique<PackageReader>(root + "/AssetBundles/bn_icons")),
      layers_(std::make_unique<PackageReader>(root + "/AssetBundles/guessed_icons_parts")) {}

std::string DataFolder::PictureEntry(const std::string& frame) const {
  return EntryOf(*pictures_, "bn_" + frame);
}

std::string DataFolder::LayerEntry(int color, const std::string& frame) const {
  return EntryOf(*layers_, std::to_string(color) + "_" + frame);
}

Image DataFolder::Picture(const std::string& frame) const {
  std::string entry = PictureEntry(frame);
  if (entry.empty()) throw std::runtime_error("bn_icons has no picture bn_" + frame);
  return Decode(pictures_->Read(entry));
}

Image DataFolder::Layer(int color, const std::string& frame) const {
  std::string entry = LayerEntry(color, frame);
  if (entry.empty())
    throw std::runtime_error("guessed_icons_parts has no layer " + std::to_string(color) + "_" +
                             frame);
  return Decode(layers_->Read(entry));
}

// An empty color list gives the bare picture.
Image DataFolder::Stacked(const std::string& frame, const std::vector<int>& colors) const {
  Image image = Picture(frame);
  for (int c : colors) {
    Image layer = Layer(c, frame);
    // CompositeOver walks the picture's pixels and reads the layer at the same index, so a smaller
    // layer would be read past its end.
    if (layer.width != image.width || layer.height != image.height)
      throw std::runtime_error("layer " + std::to_string(c) + "_" + frame +
                               " is not the picture's size");
    CompositeOver(image, layer);
  }
  return image;
}

}  // namespace tintwise::content
