// The scene data of the game: the start-up scene with every manager and its tuning values, the
// loader screen, and the three screen scenes. RegisterGame() registers them all with the app's
// scene manager, adds the game's section to the state dump, and loads the start-up scene.
#pragma once

#include <string>
#include <vector>

namespace engine {
class App;
class Scene;
class World;
class Object;
}  // namespace engine

namespace Tintwise::Scenes {

inline constexpr const char* kStartupSceneName = "Startup";

// `args`: the command line, for the online services' own options.
void RegisterGame(engine::App& app, const std::vector<std::string>& args = {});

void BuildStartupScene(engine::Scene& scene);
void BuildMainMenuScene(engine::Scene& scene);
void BuildGameScene(engine::Scene& scene);
void BuildShopScene(engine::Scene& scene);
engine::Object& BuildLoaderScreen(engine::World& world);
// The start-up loading screen, part of the start-up scene.
void BuildLoadingScreen(engine::Scene& scene);

}  // namespace Tintwise::Scenes
