// The pieces of the "MainMenu" scene's builder (MainMenuScene.cpp): the menu itself there, the
// settings with the disclaimer and the reset confirmation, the more-games panel and the
// challenges menu in MainMenuPanels.cpp, the tutorial in TutorialScene.cpp. Each fills the
// fields of what it makes and binds its controls.
#pragma once

#include "engine/core/object.h"

namespace Tintwise::Monos {
class MainMenu;
}

namespace Tintwise::Scenes {

// Sorting orders of the main menu's canvases, all below the loader screen.
inline constexpr int kMenuPanelOrder = 10;  // more games, challenges
inline constexpr int kSettingsOrder = 20;
inline constexpr int kSettingsPopUpOrder = 30;  // disclaimer, reset confirmation
inline constexpr int kTutorialOrder = 40;

void BuildSettings(engine::Object& root, Monos::MainMenu& menu);
void BuildDisclaimer(engine::Object& root, Monos::MainMenu& menu);
void BuildMoreGames(engine::Object& root, Monos::MainMenu& menu);
// The challenges menu is the last canvas below the menu's object: the menu finds it so.
void BuildChallenges(engine::Object& root, Monos::MainMenu& menu);
void BuildTutorial(engine::Object& root, Monos::MainMenu& menu);

// A panel on a dimmed overlay of its own canvas, with a title ribbon: returns the panel.
engine::Object& AddDialog(engine::Object& parent, const std::string& name, int sortingOrder,
                          engine::text::Phrase title, engine::Vec2 size, bool large = true);

}  // namespace Tintwise::Scenes
