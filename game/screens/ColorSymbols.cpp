/*
 * Lays a numbered shape over a color swatch while the saved color-blind setting is on. The shape
 * lives in a child looked up by name, which is made on first need and reused afterwards, so a new
 * color only swaps its sprite. The setting is read on each call, so a swatch already on screen
 * changes only when ShowColorSymbol runs for it again.
 */
#include "game/screens/ColorSymbols.h"

#include <cstdio>

#include "engine/core/world.h"
#include "engine/io/data_folder.h"
#include "engine/io/prefs_store.h"
#include "engine/ui/rect_transform.h"
#include "game/core/LevelsDataManager.h"
#include "game/core/PlayerSaveManager.h"
#include "game/core/StoreKeys.h"

namespace Tintwise::Monos {
namespace {

constexpr const char* kSymbolName = "Symbol";
// 0.24 off each side leaves 0.52 of the swatch, about 99 units of a 190-unit one.
constexpr float kInset = 0.24f;  // the symbol spans the middle half of the swatch

engine::ui::Image* FindSymbol(engine::Object& swatch) {
  engine::Object* child = swatch.find(kSymbolName);
  return child ? child->get_component<engine::ui::Image>() : nullptr;
}

engine::ui::Image& MakeSymbol(engine::Object& swatch) {
  engine::Object& child = swatch.create_child(kSymbolName);
  auto& rect = child.add_component<engine::ui::RectTransform>();
  rect.set_anchors({kInset, kInset}, {1 - kInset, 1 - kInset});
  rect.set_size_delta({0, 0});
  rect.set_anchored_position({0, 0});  // centred, whatever the swatch's pivot
  auto& image = child.add_component<engine::ui::Image>();
  image.preserve_aspect = true;
  image.raycast_target = false;  // a press goes to the swatch
  return image;
}

}  // namespace

bool ColorBlindAssistOn() {
  auto* save = Core::PlayerSaveManager::Instance();
  return save && save->Store().get_int(Core::Keys::ColorBlindAssist) == 1;
}

void ShowColorSymbol(engine::ui::Image& swatch, int colorIndex) {
  engine::ui::Image* symbol = FindSymbol(swatch.object());
  const bool wanted =
      ColorBlindAssistOn() && colorIndex >= 1 && colorIndex <= Core::LevelsDataManager::kColorCount;
  // A symbol that is not wanted is hidden, but none is created just to be hidden.
  if (!wanted) {
    if (symbol) symbol->object().set_active(false);
    return;
  }
  if (!symbol) symbol = &MakeSymbol(swatch.object());
  char path[64];
  std::snprintf(path, sizeof path, "Sprites/ui/symbols/symbol_%02d", colorIndex);
  if (const auto* resources = swatch.world().service<engine::Resources>())
    symbol->sprite = resources->load_sprite(path);
  symbol->color = {255, 255, 255, 255};
  // If no sprite could be loaded, the child stays hidden instead of drawing an empty white square.
  symbol->object().set_active(symbol->sprite != nullptr);
}

void HideColorSymbol(engine::ui::Image& swatch) {
  if (engine::ui::Image* symbol = FindSymbol(swatch.object())) symbol->object().set_active(false);
}

}  // namespace Tintwise::Monos
