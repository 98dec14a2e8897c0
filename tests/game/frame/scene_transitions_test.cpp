/*
 * Drives the scene transitions manager through start-up loads, switches and failed loads, with
 * small scenes built in code. The fixture registers three scenes, gives the manager a loader with
 * slide-in and exit clips, and records load and unload events in a shared log. Loading runs over
 * many frames, so tests tick the world until a condition holds and then compare the log, the
 * loader state, the current scene and the cameras. Several tests wait for the first load before
 * asking for another, so that a scene is already current.
 */
#include <functional>
#include <stdexcept>
#include <string>
#include <vector>

#include "engine/core/log.h"
#include "engine/fx/animator.h"
#include "engine/scene/scene_manager.h"
#include "game/frame/ScenesTransitionsManager.h"
#include "support/world_fixture.h"

using namespace Tintwise::Utils;
using Tintwise::Configs::SceneLoadingConfig;

namespace {

// Event handlers append here in the order they run. It is global and outlives a test, so the
// fixture's constructor clears it.
std::vector<std::string> g_log;

// Builds a switch request. With a null owner the failure callback is tied to no component's
// lifetime.
ScenesTransitionsManager::SceneSwitch Switch(std::string from, std::string to,
                                             std::function<void()> onFailed = nullptr,
                                             const engine::Component* owner = nullptr) {
  ScenesTransitionsManager::SceneSwitch request;
  request.from = std::move(from);
  request.to = std::move(to);
  request.owner = owner;
  request.onFailed = std::move(onFailed);
  return request;
}

class TransitionsTest : public testing_support::WorldTest {
 protected:
  TransitionsTest() : scenes(world) {
    g_log.clear();
    for (const char* name : {"MainMenu", "Game", "Shop"}) {
      // Each scene gets a camera of its own, so tests can tell by the camera's scene which one is
      // being shown.
      scenes.register_scene(name, [](engine::Scene& s) {
        s.create_object(s.name() + "Camera").add_component<engine::Camera>();
      });
    }
    menu.sceneName = "MainMenu";
    menu.loadMode = engine::LoadMode::Additive;
    game.sceneName = "Game";
    game.loadMode = engine::LoadMode::Additive;
    shop.sceneName = "Shop";
    shop.loadMode = engine::LoadMode::Additive;
  }

  // The manager gets plain pointers to the configs, so these must outlive it; tests pass fixture
  // members or locals that last as long as the test.
  ScenesTransitionsManager& Start(std::vector<const SceneLoadingConfig*> configs) {
    manager =
        world
            .instantiate([&]() -> engine::Object& {
              engine::Object& root = scene->create_object("Managers");
              auto& m = root.add_component<ScenesTransitionsManager>();
              m.scenesLoadingConfig = std::move(configs);
              m.loaderScreenObject = [](engine::World& w) -> engine::Object& {
                engine::Object& loader = w.create_object("Loader");
                auto& animator = loader.add_component<engine::fx::Animator>();
                engine::fx::Clip in, out;
                // The loader slides from 1920 to 0 in half a second, and the exit clip carries it
                // on from 0 to -1920.
                in.track(engine::fx::Property::Position).key(0, {0, 1920}).key(0.5f, {0, 0});
                out.track(engine::fx::Property::Position).key(0, {0, 0}).key(0.5f, {0, -1920});
                animator.add_state("Idle", {});
                animator.add_state("MoveToCenter", in);
                animator.add_state("Exit", out);
                return loader;
              };
              return root;
            })
            .get_component<ScenesTransitionsManager>();
    // Handlers are connected before Init, because Init starts loading the marked scenes.
    loaded = manager->OnSceneLoaded.connect(
        [](const SceneLoadingConfig& c) { g_log.push_back("loaded " + c.sceneName); });
    // The argument is the scene being switched to, not the one removed: unloading the menu for the
    // shop logs "unloaded->Shop".
    unloaded = manager->OnSceneUnloaded.connect(
        [](const SceneLoadingConfig& c) { g_log.push_back("unloaded->" + c.sceneName); });
    manager->Init();
    return *manager;
  }
  std::string LoaderState() { return manager->loaderScreenAnimator->current_state(); }
  // Ticks until the condition holds, for at most `limit` frames, so a stuck load fails instead of
  // hanging. The assertion leaves only this helper; the calling test carries on after a failure.
  void Until(const std::function<bool()>& done, int limit = 600) {
    for (int i = 0; i < limit && !done(); ++i) world.tick();
    ASSERT_TRUE(done());
  }

  engine::SceneManager scenes;
  SceneLoadingConfig menu, game, shop;
  ScenesTransitionsManager* manager = nullptr;
  engine::Connection loaded, unloaded;
};

TEST_F(TransitionsTest, StartUpLoadsTheMarkedSceneBehindTheLoader) {
  menu.toBeInitLoaded = true;
  auto& m = Start({&menu, &game, &shop});
  EXPECT_EQ(m.nameScenesDict.size(), 3u);
  EXPECT_EQ(LoaderState(), "MoveToCenter");
  std::vector<std::string> progress;
  // The condition also records each new progress text as frames pass, skipping repeats.
  Until([&] {
    if (progress.empty() || progress.back() != m.LoadingProgress())
      progress.push_back(m.LoadingProgress());
    return m.CurrentScene() != nullptr;
  });
  // The scene can be current before its event is sent, so the log needs a wait of its own.
  Until([&] { return !g_log.empty(); });
  EXPECT_EQ(g_log, (std::vector<std::string>{"loaded MainMenu"}));
  EXPECT_EQ(m.PreviousScene(), nullptr) << "the first load has no previous scene";
  EXPECT_EQ(m.currentCamera, nullptr);
  EXPECT_TRUE(scenes.is_loaded("MainMenu"));
  EXPECT_EQ(scenes.active()->name(), "MainMenu");
  // The text must be seen at 90 % and must not show 100 % before the scene is current.
  EXPECT_NE(std::find(progress.begin(), progress.end(), "90 %"), progress.end());
  for (auto& p : progress) EXPECT_NE(p, "100 %");
  frames(2);
  EXPECT_EQ(LoaderState(), "Exit");
}

TEST_F(TransitionsTest, TheFirstLoadFindsTheLoaderInPlaceALaterSwitchSlidesItIn) {
  menu.toBeInitLoaded = true;
  auto& m = Start({&menu, &game, &shop});
  const engine::Transform& loader = m.loaderScreen->transform();
  EXPECT_EQ(LoaderState(), "MoveToCenter");
  EXPECT_EQ(loader.y, 0) << "covering before the first frame, with nothing to slide over";
  Until([&] { return LoaderState() == "Exit"; });
  // Forty frames outlast the half-second exit clip, so the switch starts with the loader off
  // screen.
  frames(40);  // out of the way
  m.SwitchScene(Switch("MainMenu", "Game"));
  EXPECT_EQ(LoaderState(), "MoveToCenter");
  EXPECT_EQ(loader.y, 1920) << "a switch slides the loader in from its start";
  // Fifteen frames fall within the half-second slide, so the loader must be strictly between its
  // two ends.
  frames(15);
  EXPECT_GT(loader.y, 0);
  EXPECT_LT(loader.y, 1920);
}

TEST_F(TransitionsTest, NothingMarkedCallsTheCallbackAtOnce) {
  auto& m = Start({&menu, &game, &shop});
  bool called = false;
  // No frame is ticked before the check, so the callback has to run inside the call itself.
  m.CallLoadScenes([&] { called = true; });
  EXPECT_TRUE(called);
}

TEST_F(TransitionsTest, SeveralMarkedScenesLoadOneAfterTheOther) {
  menu.toBeInitLoaded = true;
  shop.toBeInitLoaded = true;
  // The order of this list decides the order of loading: the shop comes first although the menu
  // was marked first.
  Start({&shop, &menu, &game});
  Until([&] { return g_log.size() == 2; });
  EXPECT_EQ(g_log, (std::vector<std::string>{"loaded Shop", "loaded MainMenu"}));
}

TEST_F(TransitionsTest, SwitchLoadsTheTargetThenUnloadsTheSource) {
  menu.toBeInitLoaded = true;
  auto& m = Start({&menu, &game, &shop});
  Until([&] { return g_log.size() == 1; });
  frames(2);
  g_log.clear();
  bool after_loaded_saw_event = false;
  // The unload is started from the callback of the load, so the menu goes only once the shop is in
  // place. Additive mode keeps the menu loaded until then.
  m.start_routine(m.LoadScene(&shop, shop.loadMode, [&](engine::AsyncOperation&) {
    after_loaded_saw_event = g_log == std::vector<std::string>{"loaded Shop"};
    m.start_routine(m.UnloadScene(&menu, &shop));
  }));
  EXPECT_EQ(m.PreviousScene(), nullptr) << "taken half a second in";
  Until([&] { return g_log.size() == 2; });
  EXPECT_TRUE(after_loaded_saw_event) << "onAfterLoaded runs after every OnSceneLoaded handler";
  EXPECT_EQ(g_log, (std::vector<std::string>{"loaded Shop", "unloaded->Shop"}));
  EXPECT_EQ(m.PreviousScene(), &menu);
  EXPECT_EQ(m.CurrentScene(), &shop);
  // "Test" is the fixture's own scene, which no switch touches.
  EXPECT_EQ(scenes.loaded_names(), (std::vector<std::string>{"Test", "Shop"}));
  ASSERT_NE(m.currentCamera, nullptr);
  EXPECT_TRUE(m.currentCamera->enabled());
  EXPECT_EQ(m.currentCamera->object().scene().name(), "Shop");
}

TEST_F(TransitionsTest, AFailedLoadLeavesTheCurrentSceneAloneAndTheLoaderExits) {
  scenes.register_scene("Broken", [](engine::Scene& s) {
    s.create_object("Half");
    throw std::runtime_error("its art is missing");
  });
  menu.toBeInitLoaded = true;
  auto& m = Start({&menu, &game, &shop});
  Until([&] { return g_log.size() == 1; });
  frames(2);
  ASSERT_EQ(LoaderState(), "Exit");
  // A scene that is not registered, one whose builder throws half-way, and one that goes away
  // after its activation was allowed (the current scene's camera is off by then).
  for (const char* name : {"Nowhere", "Broken", "Shop"}) {
    SCOPED_TRACE(name);
    SceneLoadingConfig failing;
    // The config is a local that the routine points to; waiting for the handle below ensures that
    // the load has ended before it goes out of scope.
    failing.sceneName = name;
    engine::log::Capture capture;
    // Single mode is used on purpose: even a load that is not additive must leave the menu loaded
    // when it fails.
    auto h = m.start_routine(m.LoadScene(&failing, engine::LoadMode::Single));
    EXPECT_EQ(LoaderState(), "MoveToCenter");
    if (failing.sceneName == "Shop") {
      // At 90 % the new scene exists but is not yet current, and the menu's camera is already off.
      // Removing the scene at this point makes the load fail late, so the camera has to be
      // switched back on.
      Until([&] { return m.LoadingProgress() == "90 %"; });
      ASSERT_NE(m.currentCamera, nullptr);
      EXPECT_FALSE(m.currentCamera->enabled());
      world.remove_scene(*scenes.get("Shop"));
    }
    Until([&] { return h.done(); });
    EXPECT_TRUE(capture.contains_error(std::string("'") + name + "'"));
    EXPECT_EQ(m.CurrentScene(), &menu);
    // The one entry is the menu's load at start-up.
    EXPECT_EQ(g_log.size(), 1u) << "nothing is announced";
    frames(1);
    EXPECT_EQ(LoaderState(), "Exit") << "the loader never covers the screen for good";
    EXPECT_TRUE(scenes.is_loaded("MainMenu"));
    EXPECT_EQ(scenes.active()->name(), "MainMenu");
    engine::Camera* camera = scenes.find_active_camera();
    ASSERT_NE(camera, nullptr) << "the current scene's camera is on again";
    EXPECT_EQ(camera->object().scene().name(), "MainMenu");
  }
}

TEST_F(TransitionsTest, SwitchSceneLooksRecordsUpAndTellsTheOwnerOfAFailure) {
  scenes.register_scene("Broken", [](engine::Scene&) { throw std::runtime_error("no art"); });
  SceneLoadingConfig broken;
  broken.sceneName = "Broken";
  menu.toBeInitLoaded = true;
  auto& m = Start({&menu, &game, &shop, &broken});
  Until([&] { return g_log.size() == 1; });
  int failures = 0;
  {
    engine::log::Capture capture;
    // An unknown target is refused before any loading, so the return value reports it and the
    // callback is not used.
    EXPECT_FALSE(m.SwitchScene(Switch("MainMenu", "Nowhere", [&] { ++failures; })));
    EXPECT_TRUE(capture.contains_error("'Nowhere'"));
    EXPECT_EQ(failures, 0) << "no switch started: the caller knows at once";
  }
  // A failed load calls back once, after the scene manager's own line; an owner gone by then
  // is not called.
  engine::Object& owner = scene->create_object("Owner");
  auto& ownerPart = owner.add_component<engine::Camera>();
  // The first round passes no owner and expects one call. The second passes the component and
  // destroys its object while the load is under way, so neither the callback nor the manager's
  // error line may follow.
  for (bool ownerGone : {false, true}) {
    SCOPED_TRACE(ownerGone);
    failures = 0;
    engine::log::Capture capture;
    ASSERT_TRUE(m.SwitchScene(Switch(
        "MainMenu", "Broken", [&] { ++failures; }, ownerGone ? &ownerPart : nullptr)));
    if (ownerGone) owner.destroy();
    frames(60);  // the loader's half-second slide, then the build that throws
    EXPECT_EQ(LoaderState(), "Exit");
    EXPECT_EQ(failures, ownerGone ? 0 : 1);
    EXPECT_EQ(capture.contains_error("switch to 'Broken' failed"), !ownerGone);
    EXPECT_EQ(m.CurrentScene(), &menu);
    EXPECT_EQ(m.PreviousScene(), nullptr) << "a failed load names no scene it came from";
  }
  auto toGame = Switch("MainMenu", "Game");
  toGame.autoClear = false;
  m.SwitchScene(std::move(toGame));
  // The three entries are the menu's first load, the load of Game and the unload event; the failed
  // switches added none.
  Until([&] { return g_log.size() == 3; });
  EXPECT_EQ(g_log[1], "loaded Game");
  // The request's autoClear value can be read back after the switch. It does not keep the old
  // scene, since the menu is unloaded all the same.
  EXPECT_FALSE(m.AutoClear());
  EXPECT_FALSE(scenes.is_loaded("MainMenu"));
}

}  // namespace
