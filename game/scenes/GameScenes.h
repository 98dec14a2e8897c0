// The scene data of the game: the start-up scene with every manager and its tuning values, the
// loader screen, the three screen scenes, and the widget gallery. RegisterGame() registers them
// all with the app's scene manager, adds the game's section to the state dump, and names the
// start-up scene as the one to open (`--scene gallery` opens the gallery instead).
#pragma once

#include <string>
#include <vector>

#include <nlohmann/json.hpp>

namespace engine {
class App;
class Scene;
class World;
class Object;
}  // namespace engine

namespace Tintwise::Scenes {

inline constexpr const char* kStartupSceneName = "Startup";
inline constexpr const char* kGallerySceneName = "gallery";

// `args`: the command line, for the online services' own options.
void RegisterGame(engine::App& app, const std::vector<std::string>& args = {});

void BuildStartupScene(engine::Scene& scene);
void BuildMainMenuScene(engine::Scene& scene);
void BuildGameScene(engine::Scene& scene);
void BuildShopScene(engine::Scene& scene);
// Every button, toggle and decorative widget in its states, each on its own named object.
void BuildGalleryScene(engine::Scene& scene);
// The gallery's widgets and clicks (the "gallery" dump section); null while it is not loaded.
nlohmann::json GalleryDumpSection(engine::World& world);
engine::Object& BuildLoaderScreen(engine::World& world);
// The start-up loading screen, part of the start-up scene.
void BuildLoadingScreen(engine::Scene& scene);
// The built-in pictures of the loading screen (AppOptions::startup_pictures).
std::vector<std::string> StartupPictures();
// The built-in pictures each screen scene's builder loads (decoded ahead of the build).
std::vector<std::string> MainMenuPictures();
std::vector<std::string> GamePictures();
std::vector<std::string> ShopPictures();

}  // namespace Tintwise::Scenes
