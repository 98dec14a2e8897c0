/*
 * Fetches two sprites for one frame name in a coroutine: it waits until both packages are
 * available, starts both loads, then hands the results to the two images.
 */
#include "game/screens/PracticeIcon.h"

#include "engine/core/log.h"
#include "engine/io/asset_package.h"
#include "engine/ui/image.h"
#include "game/core/LevelsDataManager.h"

namespace Tintwise::Monos {

void PracticeIcon::start() {
  if (picture && picture->sprite) return;  // already loaded on an earlier showing
  start_routine(Load());
}

engine::Routine PracticeIcon::Load() {
  co_await engine::wait_until([] {
    const auto* levels = Core::LevelsDataManager::Instance();
    return levels && levels->BNIconsPackage() && levels->GuessedIconsPackage();
  });
  const auto* levels = Core::LevelsDataManager::Instance();
  // Held as shared pointers so the packages stay alive while the coroutine is suspended in the
  // waits below.
  const std::shared_ptr<engine::AssetPackage> bn = levels->BNIconsPackage();
  const std::shared_ptr<engine::AssetPackage> parts = levels->GuessedIconsPackage();
  auto pictureLoad = bn->load_sprite("bn_" + frame);
  // Both loads are requested before either is awaited. With frame "red_heart" and color 3 the
  // entries are "bn_red_heart" and "3_red_heart".
  auto layerLoad = parts->load_sprite(std::to_string(rightColor) + "_" + frame);
  co_await engine::wait_for(pictureLoad);
  co_await engine::wait_for(layerLoad);
  if (picture) picture->sprite = pictureLoad->value();
  if (layer) layer->sprite = layerLoad->value();
  if (!pictureLoad->value() || !layerLoad->value())
    engine::log::error("Tintwise [Tutorial]: the practice icon '" + frame +
                       "' is missing from the icon packages");
}

}  // namespace Tintwise::Monos
