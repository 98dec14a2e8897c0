// The game's part of the state dump: the current game, its icon, the icon numbers, lives, level.
#pragma once

#include <nlohmann/json.hpp>

namespace Tintwise::Scenes {

nlohmann::json GameDumpSection();

}  // namespace Tintwise::Scenes
