// The more-games panel: one button per entry of the cross-promotion catalogue that has a
// picture, built when the catalogue is ready (or on the menu's first frame if it already is).
#include "engine/core/world.h"
#include "engine/ui/image.h"
#include "engine/ui/scroll_view.h"
#include "engine/ui/selectable.h"
#include "engine/ui/text.h"
#include "game/core/RemoteConfigManager.h"
#include "game/screens/MainMenu.h"

namespace Tintwise::Monos {

// Opens at once, with no tween, so it checks the busy flag but never sets it.
void MainMenu::ShowMoregames() {
  if (!Refused()) Show(trMoregamesPanel, true);
}

void MainMenu::CloseMoreGames() {
  Show(trMoregamesPanel, false);
}

void MainMenu::ScrollMoreGames(const std::string& key) {
  if (moreGamesScroll && trMoregamesPanel && trMoregamesPanel->active_in_hierarchy())
    moreGamesScroll->handle_key(key);
}

void MainMenu::LoadCrossPromotionButtons() {
  auto* remote = Core::RemoteConfigManager::Instance();
  promotionClicks.clear();
  if (crossPromotionButtons) {
    for (engine::Object* button : *crossPromotionButtons) button->destroy();
    crossPromotionButtons->clear();
  } else {
    crossPromotionButtons.emplace();
  }
  Show(moreGamesEmptyText, true);
  if (!remote || !trMoreGamesContent || !crossPromotionButtonPrefab) return;
  for (const Core::CrossPromotionDataWithImage& entry : remote->allCrossPromotiondata) {
    if (!entry.sprite) continue;
    CrossPromotionEntry built;
    engine::Object& button = world().instantiate([&]() -> engine::Object& {
      built = crossPromotionButtonPrefab(*trMoreGamesContent);
      return *built.object;
    });
    if (built.picture) {
      built.picture->sprite = entry.sprite;
      built.picture->preserve_aspect = true;
    }
    if (built.name) built.name->set_text(entry.data.name);
    if (built.open) {
      engine::World* w = &world();
      Core::CrossPromotionData data = entry.data;
      promotionClicks.push_back(built.open->on_click.connect(
          [w, data] { Core::RemoteConfigManager::OpenAppURL(*w, data); }));
    }
    crossPromotionButtons->push_back(&button);
  }
  Show(moreGamesEmptyText, crossPromotionButtons->empty());
  if (moreGamesScroll) moreGamesScroll->set_scroll_offset(0);  // a new list starts at its top
}

}  // namespace Tintwise::Monos
