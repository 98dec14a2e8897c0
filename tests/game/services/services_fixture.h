// A game world with the local online services and the managers that use them.
#pragma once

#include <functional>
#include <memory>

#include "engine/core/log.h"
#include "engine/services/services.h"
#include "game/core/AdsManager.h"
#include "game/core/AnalyticsEventsManager.h"
#include "game/core/GameManager.h"
#include "game/core/GameServicesManager.h"
#include "game/core/PlayerSaveManager.h"
#include "game/core/RemoteConfigManager.h"
#include "support/game_fixture.h"

namespace testing_support {

class ServicesTest : public GameTest {
 protected:
  ~ServicesTest() override {
    world.remove_scene(*scene);  // managers go before the services they subscribed to
    services.reset();
  }

  // Makes the services from `settings`, then starts the managers (tuned by `tune`).
  void start_game(const std::function<void(Tintwise::Core::PlayerSaveManager&)>& tune = {}) {
    settings.analytics_file = "analytics.jsonl";
    services =
        std::make_unique<engine::services::Services>(world, folders, *worker, *worker, settings);
    using namespace Tintwise::Core;
    start([&](engine::Object& root) {
      root.add_component<GameManager>();
      save = &root.add_component<PlayerSaveManager>();
      save->testIconNumbers = false;
      save->testTutorial = false;
      if (tune) tune(*save);
      root.add_component<GameServicesManager>();
      analytics = &root.add_component<AnalyticsEventsManager>();
      ads = &root.add_component<AdsManager>();
      remote = &root.add_component<RemoteConfigManager>();
      if (tuneRemote) tuneRemote(*remote);
    });
  }

  // Ends this run of the game (managers, then services) over the same folders and makes a
  // fresh scene for the next start_game().
  void end_run() {
    if (!services) return;
    tick_until(world, [&] { return worker->busy() == 0; });
    frames(2);
    world.remove_scene(*scene);
    services.reset();
    scene = &world.add_scene("Test", /*persistent=*/true);
    world.activate_scene(*scene);
  }

  // Scene data of RemoteConfigManager, set before the managers start.
  std::function<void(Tintwise::Core::RemoteConfigManager&)> tuneRemote;
  engine::services::ServicesSettings settings;
  std::unique_ptr<engine::services::Services> services;
  Tintwise::Core::PlayerSaveManager* save = nullptr;
  Tintwise::Core::AnalyticsEventsManager* analytics = nullptr;
  Tintwise::Core::AdsManager* ads = nullptr;
  Tintwise::Core::RemoteConfigManager* remote = nullptr;
};

}  // namespace testing_support
