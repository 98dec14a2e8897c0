// Reading back what the pipeline shipped, as the game will: level files, the two packages, and
// the icon as the player finally sees it (the layers stacked over the picture).
#pragma once

#include <memory>
#include <string>
#include <vector>

#include "image.h"
#include "level_rules.h"
#include "package.h"

namespace tintwise::content {

// All records of a level file: every member array of the top-level object, in document order.
std::vector<LevelRecord> ReadLevelFile(const std::string& path);

class DataFolder {
 public:
  explicit DataFolder(const std::string& root);
  const std::string& Root() const { return root_; }
  // The package entry of a sprite ("bn_apple" -> "bn_apple.webp"), empty when absent.
  std::string PictureEntry(const std::string& frame) const;
  std::string LayerEntry(int color, const std::string& frame) const;
  Image Picture(const std::string& frame) const;
  Image Layer(int color, const std::string& frame) const;
  // The picture with the layers of `colors` over it, in that order.
  Image Stacked(const std::string& frame, const std::vector<int>& colors) const;

 private:
  std::string root_;
  std::unique_ptr<PackageReader> pictures_, layers_;
};

}  // namespace tintwise::content
