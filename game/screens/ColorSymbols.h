// The color-blind assist on the swatches. With the setting on ("ColorBlindAssist" is 1 in the
// store, switched in the settings), every palette swatch and every placed color of the game
// screen and of the tutorial carries its palette color's symbol (Sprites/ui/symbols/symbol_NN,
// 35 shapes), so no choice rests on color alone; off, no symbol shows. The screens call
// ShowColorSymbol wherever they give a swatch its color:
//
//   slot->sprite = sprites.at(color);
//   Monos::ShowColorSymbol(*slot, color);   // a child "Symbol" in the swatch's middle
#pragma once

#include "engine/ui/image.h"

namespace Tintwise::Monos {

// The setting as the store holds it now (off without a store).
bool ColorBlindAssistOn();
// Gives `swatch` the symbol of palette color `colorIndex` (1..35) when the setting is on, and
// hides it when it is off or the index is no palette color. The symbol takes no presses.
void ShowColorSymbol(engine::ui::Image& swatch, int colorIndex);
// Hides the symbol of a swatch made invisible (a spent palette slot).
void HideColorSymbol(engine::ui::Image& swatch);

}  // namespace Tintwise::Monos
