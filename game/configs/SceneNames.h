// The names of the screen scenes, written once: the registration, the scene records and every
// screen's switch and opening use these.
#pragma once

namespace Tintwise::Configs::SceneNames {

inline constexpr const char* kMainMenu = "MainMenu";
inline constexpr const char* kGame = "Game";
inline constexpr const char* kShop = "Shop";

}  // namespace Tintwise::Configs::SceneNames
