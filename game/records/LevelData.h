// One level as a level file stores it.
#pragma once

#include <memory>
#include <string>
#include <vector>

namespace Tintwise::Pocos {

struct LevelData {
  std::string Frame;              // the icon's name; names its sprites in the packages
  std::vector<int> ResultColors;  // the icon's own colors, as color indices
  // Shared with every LevelDataInfo assembled from this record: nothing changes it.
  std::shared_ptr<const std::vector<int>> AvailableColors =
      std::make_shared<const std::vector<int>>();
};

}  // namespace Tintwise::Pocos
