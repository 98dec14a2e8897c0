#include "game/scenes/GameScenes.h"

#include <cstdlib>

#include "engine/app/app.h"
#include "engine/core/log.h"
#include "engine/io/worker.h"
#include "engine/services/services.h"
#include "engine/text/language.h"
#include "game/configs/SceneNames.h"
#include "game/scenes/GameDump.h"
#include "game/text/Texts.h"

namespace Tintwise::Scenes {
namespace {

// The online services: settings from the data folders' services.json, the environment, then the
// command line; the providers live until the scenes are gone.
void StartServices(engine::App& app, std::vector<std::string> args) {
  namespace svc = engine::services;
  const auto& folders = app.folders();
  // The environment is read (and a bad value reported) once, by load_services_settings.
  svc::ServicesSettings settings = svc::load_services_settings(
      {folders.app_data / "services.json", folders.user_data / "services.json"});
  svc::take_services_options(args, settings);  // already checked by main()
  settings.app_version = app.options().version;
  auto* worker = app.world().service<engine::Worker>();
  if (!worker) {
    engine::log::error("The online services need the app's worker thread; they stay off.");
    return;
  }
  auto services = std::make_shared<svc::Services>(app.world(), folders, *worker,
                                                  *engine::WebWorker::of(app.world()), settings);
  svc::Services* online = services.get();
  app.add_dump_section("analytics", [online] { return online->analytics().dump(); });
  // What the insert address has not taken yet: a script waits for it to reach 0.
  app.add_dump_section("analyticsOutbox", [online] {
    return nlohmann::json{{"unsent", online->analytics().unsent()}};
  });
  app.adopt(std::move(services));
}

// The texts in every language, shown in the player's choice or the system's language.
void StartLanguages(engine::App& app) {
  auto strings = std::make_shared<engine::text::Strings>();
  Texts::AddLanguages(*strings);
  strings->set_language(
      Texts::StartLanguage(*strings, app.store(), engine::text::system_languages()));
  engine::log::info("Language: " + strings->language());
  app.world().set_service<engine::text::Strings>(strings.get());
  app.adopt(std::move(strings));
}

}  // namespace

void RegisterGame(engine::App& app, const std::vector<std::string>& args) {
  StartLanguages(app);
  StartServices(app, args);
  engine::SceneManager& scenes = app.scenes();
  scenes.register_scene(kStartupSceneName, BuildStartupScene);
  scenes.register_scene(Configs::SceneNames::kMainMenu, BuildMainMenuScene, MainMenuPictures());
  scenes.register_scene(Configs::SceneNames::kGame, BuildGameScene, GamePictures());
  scenes.register_scene(Configs::SceneNames::kShop, BuildShopScene, ShopPictures());
  scenes.register_scene(kGallerySceneName, BuildGalleryScene);
  engine::World* world = &app.world();
  app.add_dump_section("game", [world] { return GameDumpSection(*world); });
  app.add_dump_section("gallery", [world] { return GalleryDumpSection(*world); });
  app.set_start_scene(kStartupSceneName);
}

}  // namespace Tintwise::Scenes
