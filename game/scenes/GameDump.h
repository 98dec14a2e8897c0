// The game's part of the state dump: the current game, its icon, the icon numbers, lives, level.
#pragma once

#include <nlohmann/json.hpp>

#include "game/core/LevelDataInfo.h"

namespace Tintwise::Scenes {

nlohmann::json GameDumpSection();
// The current icon's part of it: names of its picture and layers (null where a sprite is missing).
nlohmann::json IconSection(const Core::LevelDataInfo& icon);

}  // namespace Tintwise::Scenes
