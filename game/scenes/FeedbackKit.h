// Scene data for the confirmations the menus give: a toast (a short message that pops in and
// fades) and the lives counter (a heart and the count, which pops on a gain with a toast under
// it). Positions follow SceneKit's Place: anchored at `anchor` of the parent, pivot there too.
#pragma once

#include <string>

#include "engine/core/object.h"
#include "engine/ui/text.h"

class LivesCounter;
class Toast;

namespace Tintwise::Scenes {

// White text gets a shadow; dark ink on a light panel needs none.
Toast& AddToast(engine::Object& parent, std::string name, engine::Vec2 anchor,
                engine::Vec2 position, engine::Vec2 box, int size,
                engine::Rgba color = {255, 255, 255, 255});

// The story lives, the count and the toast of a gain in `ink` (white gets a shadow that keeps it
// readable on the skies). The toast shows above the counter or below it, wherever there is room.
LivesCounter& AddLivesCounter(engine::Object& parent, engine::Vec2 anchor, engine::Vec2 position,
                              bool gainAbove, engine::Rgba ink = {255, 255, 255, 255});

}  // namespace Tintwise::Scenes
