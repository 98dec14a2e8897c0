// The game's part of the state dump: the current game, its icon, the icon numbers, lives, level,
// and the open screens' states (the game screen's phase, the main menu's state), which a script
// or a test waits on instead of waiting out a fixed time.
#pragma once

#include <nlohmann/json.hpp>

#include "game/core/LevelDataInfo.h"

namespace engine {
class World;
}

namespace Tintwise::Scenes {

nlohmann::json GameDumpSection(engine::World& world);
// The current icon's part of it: names of its picture and layers (null where a sprite is missing).
nlohmann::json IconSection(const Core::LevelDataInfo& icon);

}  // namespace Tintwise::Scenes
