// The game's names, which the engine takes from the game's options: the title names the window
// and what the game tells the player, the file name its folders, its log and its error lines.
#pragma once

namespace Tintwise::Configs {

inline constexpr const char* kGameTitle = "Tintwise";
inline constexpr const char* kGameFileName = "tintwise";

}  // namespace Tintwise::Configs
