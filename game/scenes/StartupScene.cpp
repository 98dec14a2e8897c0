// The start-up scene: the managers, in the order they come up, with a release's tuning values,
// and the loading screen.
#include <string>

#include "engine/core/world.h"
#include "engine/media/audio.h"
#include "game/configs/SceneLoadingConfig.h"
#include "game/configs/SceneNames.h"
#include "game/core/AdsManager.h"
#include "game/core/AnalyticsEventsManager.h"
#include "game/core/GameManager.h"
#include "game/core/GameServicesManager.h"
#include "game/core/LevelsDataManager.h"
#include "game/core/MessagingInitializer.h"
#include "game/core/PlayerSaveManager.h"
#include "game/core/RemoteConfigManager.h"
#include "game/core/ServicesDependencyCheck.h"
#include "game/core/SoundManager.h"
#include "game/frame/ManagersInit.h"
#include "game/frame/ScenesTransitionsManager.h"
#include "game/scenes/GameScenes.h"
#include "game/scenes/SceneKit.h"

namespace Tintwise::Scenes {
namespace {

using Configs::SceneLoadingConfig;

// The scene records: every screen scene loads beside the start-up scene.
const SceneLoadingConfig kMainMenu{Configs::SceneNames::kMainMenu, nullptr, nullptr,
                                   engine::LoadMode::Additive,     true,    true};
// Points to the main menu's record, as the shop's does, while the menu's own record has null in
// that place.
const SceneLoadingConfig kGame{Configs::SceneNames::kGame, &kMainMenu, nullptr,
                               engine::LoadMode::Additive, false,      true};
const SceneLoadingConfig kShop{Configs::SceneNames::kShop, &kMainMenu, nullptr,
                               engine::LoadMode::Additive, false,      true};

// Sets the save manager's values in one place. The test switches are all off; the test amounts
// beside them are filled in all the same. It runs straight after the component is added, before
// the managers that follow it exist.
void ReleaseTuning(Core::PlayerSaveManager& save) {
  save.useRemoteConfig = true;
  save.testIconNumbers = false;
  save.testLifes = false;
  save.testInitLifes = 5;
  save.testPowerUps = false;
  save.testHammerAmount = 2;
  save.testPaintbrushAmount = 2;
  save.testChallenges = false;
  save.testTutorial = false;
  save.testIcons = false;
  save.startingChallengeLifes = 5;
  save.rouletteInitialWaitingTime = 300;
  save.useWaitPerLevel = false;
  save.iconAmountToShowAd = 2;
}

}  // namespace

void BuildStartupScene(engine::Scene& scene) {
  engine::Object& root = scene.create_object("Managers");
  // Comes first, so a manager that looks for an audio source on this object can find one.
  root.add_component<engine::AudioSource>();

  auto& scenes = root.add_component<Utils::ScenesTransitionsManager>();
  // The function itself is handed over, not called; BuildLoadingScreen at the end is a different
  // one and runs at once.
  scenes.loaderScreenObject = BuildLoaderScreen;
  // Keeps the addresses of the records, which must therefore outlive this function; as constants
  // at namespace scope they do.
  scenes.scenesLoadingConfig = {&kMainMenu, &kGame, &kShop};

  auto& sound = root.add_component<Core::SoundManager>();
  sound.soundsData = SoundTable(scene.world());

  auto& save = root.add_component<Core::PlayerSaveManager>();
  ReleaseTuning(save);
  auto& levels = root.add_component<Core::LevelsDataManager>();
  auto& game = root.add_component<Core::GameManager>();
  // The online services come after the saved progress: analytics reads the lives at start-up.
  auto& gameServices = root.add_component<Core::GameServicesManager>();
  auto& analytics = root.add_component<Core::AnalyticsEventsManager>();
  auto& ads = root.add_component<Core::AdsManager>();
  auto& remote = root.add_component<Core::RemoteConfigManager>();
  // A release value like those in ReleaseTuning, but set here because it belongs to another
  // manager.
  remote.isDeveloperMode = false;
  // This component and the next are not in the list given to ManagersInit below.
  root.add_component<ServicesDependencyCheck>();
  root.add_component<MessagingInitializer>();

  // Added last, when all nine managers it points to exist. The list repeats the order in which
  // they were added, with the saved progress ahead of analytics. A new manager needs both its
  // component above and an entry here, at the same place in the order.
  auto& init = root.add_component<Utils::ManagersInit>();
  init.Managers = {&scenes,       &sound,     &save, &levels, &game,
                   &gameServices, &analytics, &ads,  &remote};

  BuildLoadingScreen(scene);
}

}  // namespace Tintwise::Scenes
