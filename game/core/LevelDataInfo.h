// An icon made ready for play: its sprites once loaded, and the palette's working state.
#pragma once

#include <memory>
#include <string>
#include <utility>
#include <vector>

#include "engine/media/texture.h"
#include "game/records/LevelData.h"

namespace Tintwise::Core {

// A map from color index to layer sprite that keeps insertion order: the order the layers are
// loaded and enumerated in.
class ColorLayers {
 public:
  using Entry = std::pair<int, engine::SpriteRef>;
  void Add(int color) { entries_.push_back({color, nullptr}); }
  bool Contains(int color) const { return Find(color) != nullptr; }
  engine::SpriteRef Get(int color) const {
    const Entry* e = Find(color);
    return e ? e->second : nullptr;
  }
  void Set(int color, engine::SpriteRef sprite) {
    for (auto& e : entries_)
      if (e.first == color) e.second = std::move(sprite);
  }
  std::vector<int> Keys() const {
    std::vector<int> keys;
    for (auto& e : entries_) keys.push_back(e.first);
    return keys;
  }
  size_t Count() const { return entries_.size(); }
  auto begin() const { return entries_.begin(); }
  auto end() const { return entries_.end(); }

 private:
  const Entry* Find(int color) const {
    for (auto& e : entries_)
      if (e.first == color) return &e;
    return nullptr;
  }
  std::vector<Entry> entries_;
};

struct LevelDataInfo {
  std::string IconName;
  engine::SpriteRef Bn_Icon;
  ColorLayers ResultColors;
  std::shared_ptr<const std::vector<int>> AvailableColors;  // the record's own array
  std::vector<int> PressedColors;                           // used candidates become -1
};

}  // namespace Tintwise::Core
