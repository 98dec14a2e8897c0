// The pieces of the "Game" scene's builder (GameScene.cpp): the play area there, the overlays
// and the win screen in GameSceneOverlays.cpp. Each fills the GameUI fields of what it makes and
// binds its controls.
#pragma once

#include <string>

#include "engine/core/object.h"
#include "engine/ui/image.h"
#include "engine/ui/text.h"

namespace Tintwise::Monos {
class GameUI;
}

namespace Tintwise::Scenes {

// Sorting orders of the game screen's canvases: the play area, its overlays, and the level
// group, which stays above the win screen so a level-up is seen.
inline constexpr int kWinOrder = 10;
inline constexpr int kOverlayOrder = 20;
inline constexpr int kLevelGroupOrder = 15;
// Color layers an icon may have: the screen stacks this many over its picture.
inline constexpr int kLayers = 6;

// A dialog panel centred across the overlay at `centreY`, and a title ribbon across its top.
engine::ui::Image& AddPanel(engine::Object& overlay, const char* picture, float centreY,
                            engine::Vec2 size);
engine::ui::Text& AddRibbon(engine::Object& panel, engine::text::Phrase title);

void BuildWinScreen(engine::Object& screen, Monos::GameUI& ui);
void BuildGameOverlays(engine::Object& screen, Monos::GameUI& ui);
// The no-lives overlay with the wait, the spin wheel and the rate-us prompt.
void BuildLivesOverlays(engine::Object& screen, Monos::GameUI& ui);

}  // namespace Tintwise::Scenes
