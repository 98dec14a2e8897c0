// One entry of the cross-promotion catalogue (another game to advertise) and its downloaded
// image. The more-games panel skips entries without a sprite.
#pragma once

#include <string>

#include "engine/media/texture.h"

namespace Tintwise::Core {

struct CrossPromotionData {
  std::string name;
  std::string imageURL;
  std::string appURL;
};

struct CrossPromotionDataWithImage {
  CrossPromotionData data;
  engine::SpriteRef sprite;  // none until (unless) its image downloaded
};

}  // namespace Tintwise::Core
