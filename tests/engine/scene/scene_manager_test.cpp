/*
 * Drives scene loads and unloads frame by frame and checks what is loaded, active and alive after
 * each step. A test registers builders, starts an operation and ticks the world until it is done
 * or held at 0.9, where it waits for allow_activation(). Results are read from the operation, from
 * the manager's list of loaded scenes and from a global event list that a small component writes
 * to as its objects wake and die. The fixture clears that list before each test. The world also
 * holds a persistent scene named "Test", which is why that name leads the expected lists.
 */
#include "engine/scene/scene_manager.h"

#include <filesystem>
#include <future>
#include <set>
#include <stdexcept>
#include <string>
#include <vector>

#include "engine/core/log.h"
#include "engine/io/data_folder.h"
#include "engine/io/worker.h"
#include "engine/media/image.h"
#include "support/frame_wait.h"
#include "support/temp_folder.h"
#include "support/world_fixture.h"

using engine::LoadMode;
using engine::SceneManager;

namespace {

// Global because the components that write to it are made inside builders, which are handed
// nothing but the scene. The order of entries is part of what the tests compare.
std::vector<std::string> g_events;

// The scene's name is read when the event fires, so an object is recorded under the scene it
// belongs to at that moment.
class Announce : public engine::Component {
 protected:
  void awake() override { g_events.push_back("awake " + object().scene().name()); }
  void on_destroy() override { g_events.push_back("destroy " + object().scene().name()); }
};

class SceneManagerTest : public testing_support::WorldTest {
 protected:
  // Both scenes share one builder, which takes the root's name from the scene: "Menu" gets
  // "MenuRoot". The root alone carries Announce, so a scene adds one awake line, and the child
  // camera gives the camera search something to find.
  SceneManagerTest() : scenes(world) {
    g_events.clear();
    for (const char* name : {"Menu", "Game"}) {
      scenes.register_scene(name, [](engine::Scene& s) {
        engine::Object& root = s.create_object(s.name() + "Root");
        root.add_component<Announce>();
        root.create_child("Camera").add_component<engine::Camera>();
      });
    }
  }

  // Returns the number of ticks it took: 0 if the operation was already done, and limit + 1 (101
  // by default) if it never finished. Running out of ticks is no failure in itself, so callers
  // check the outcome themselves.
  int frames_until_done(const std::shared_ptr<engine::SceneOperation>& op, int limit = 100) {
    int n = 0;
    while (!op->is_done() && n++ < limit) world.tick();
    return n;
  }

  // The world belongs to the base class, so it is built before this manager and destroyed after
  // it.
  SceneManager scenes;
};

TEST_F(SceneManagerTest, HeldLoadStopsAtNinetyPercentUntilAllowed) {
  auto op = scenes.load_async("Menu", LoadMode::Additive, /*allow_activation=*/false);
  std::vector<std::string> order;
  op->on_completed([&](engine::AsyncOperation&) { order.push_back("first"); });
  // More frames than the load needs, to show that it stays at 0.9 rather than passing through.
  frames(10);
  EXPECT_FLOAT_EQ(op->progress(), 0.9f);
  EXPECT_FALSE(op->is_done());
  EXPECT_FALSE(scenes.is_loaded("Menu"));
  EXPECT_TRUE(g_events.empty()) << "objects of a held scene are not alive yet";

  op->allow_activation();
  // The build is already behind it, so a single tick after the permission has to finish the load.
  frames(1);
  EXPECT_TRUE(op->is_done());
  EXPECT_TRUE(scenes.is_loaded("Menu"));
  EXPECT_EQ(g_events, (std::vector<std::string>{"awake Menu"}));
  op->on_completed([&](engine::AsyncOperation&) { order.push_back("late"); });
  EXPECT_EQ(order, (std::vector<std::string>{"first", "late"}))
      << "a handler added after completion runs at once, after the earlier ones";
}

TEST_F(SceneManagerTest, UnloadFollowsTheSameProtocol) {
  frames_until_done(scenes.load_async("Menu", LoadMode::Additive));
  // While held, the scene still counts as loaded; its objects die once the unload is allowed.
  auto op = scenes.unload_async("Menu", /*allow_activation=*/false);
  frames(5);
  EXPECT_FLOAT_EQ(op->progress(), 0.9f);
  EXPECT_TRUE(scenes.is_loaded("Menu"));
  op->allow_activation();
  frames(1);
  EXPECT_TRUE(op->is_done());
  EXPECT_FALSE(scenes.is_loaded("Menu"));
  EXPECT_EQ(g_events.back(), "destroy Menu");
}

TEST_F(SceneManagerTest, AdditiveKeepsOthersAndSingleReplacesAllButPersistent) {
  frames_until_done(scenes.load_async("Menu", LoadMode::Additive));
  frames_until_done(scenes.load_async("Game", LoadMode::Additive));
  EXPECT_EQ(scenes.loaded_names(), (std::vector<std::string>{"Test", "Menu", "Game"}));
  // The new scene has the same name as one it replaces, so the list must end with one Menu, not
  // two or none.
  frames_until_done(scenes.load_async("Menu", LoadMode::Single));
  EXPECT_EQ(scenes.loaded_names(), (std::vector<std::string>{"Test", "Menu"}))
      << "the persistent scene stays; the earlier Menu and Game go";
  EXPECT_EQ(scenes.active()->name(), "Menu");
}

TEST_F(SceneManagerTest, ASingleLoadFailsTheHeldLoadWhoseSceneItRemoved) {
  auto held = scenes.load_async("Menu", LoadMode::Additive, /*allow_activation=*/false);
  // Three frames bring the load to its hold, so its scene exists, though not yet active, when the
  // single load clears the others away.
  frames(3);
  ASSERT_FLOAT_EQ(held->progress(), 0.9f);
  engine::log::Capture capture;
  frames_until_done(scenes.load_async("Game", LoadMode::Single));
  ASSERT_TRUE(held->is_done()) << "removing its scene ends the held load at once";
  EXPECT_TRUE(held->failed());
  // The message has to name both the scene that was lost and the one whose load removed it.
  EXPECT_NE(held->error().find("'Menu'"), std::string::npos) << held->error();
  EXPECT_NE(held->error().find("'Game'"), std::string::npos) << held->error();
  EXPECT_TRUE(capture.contains_error("Menu"));
  // Permission that comes after the failure must not bring the scene back or wake its objects.
  held->allow_activation();
  frames(2);
  EXPECT_EQ(scenes.loaded_names(), (std::vector<std::string>{"Test", "Game"}));
  EXPECT_EQ(std::count(g_events.begin(), g_events.end(), "awake Menu"), 0);
}

TEST_F(SceneManagerTest, AnUnloadWhoseSceneWentMeanwhileFailsAndSparesItsSuccessor) {
  frames_until_done(scenes.load_async("Menu", LoadMode::Additive));
  // Held on purpose, so that the scene can vanish between the request and the permission.
  auto unload = scenes.unload_async("Menu", /*allow_activation=*/false);
  frames(3);
  ASSERT_FLOAT_EQ(unload->progress(), 0.9f);
  engine::log::Capture capture;
  frames_until_done(scenes.load_async("Game", LoadMode::Single));
  EXPECT_TRUE(unload->failed());
  EXPECT_NE(unload->error().find("'Game'"), std::string::npos) << unload->error();
  // A new Menu may well take the old one's memory: the held unload must not mistake it.
  frames_until_done(scenes.load_async("Menu", LoadMode::Additive));
  unload->allow_activation();
  frames(2);
  EXPECT_TRUE(scenes.is_loaded("Menu")) << "the unload was for the scene that went";
}

TEST_F(SceneManagerTest, ABuilderThatThrowsFailsItsLoadAndLeavesNothingBehind) {
  // Throws with one object made directly in the scene and another inside a nested instantiate(),
  // so both the scene and the unfinished instantiate have to be undone.
  scenes.register_scene("Broken", [](engine::Scene& s) {
    s.create_object("Half").add_component<Announce>();
    s.world().instantiate([&]() -> engine::Object& {
      s.create_object("Inner").add_component<Announce>();
      throw std::runtime_error("sprite 'Logo' is missing");
    });
  });
  frames_until_done(scenes.load_async("Menu", LoadMode::Additive));
  ASSERT_TRUE(scenes.set_active("Menu"));
  engine::log::Capture capture;
  // A single load would normally remove Menu. As the builder fails, Menu must still be loaded and
  // active afterwards, so the others may go only once the build has succeeded.
  auto op = scenes.load_async("Broken", LoadMode::Single);
  frames_until_done(op);
  EXPECT_TRUE(op->failed());
  EXPECT_TRUE(capture.contains_error("'Broken'"));
  EXPECT_TRUE(capture.contains_error("sprite 'Logo' is missing"));
  EXPECT_EQ(scenes.get("Broken"), nullptr) << "no half-built scene is left";
  EXPECT_EQ(scenes.loaded_names(), (std::vector<std::string>{"Test", "Menu"}));
  EXPECT_EQ(scenes.active()->name(), "Menu");

  // The start-up path reports the same failure by returning null; the exception does not reach the
  // caller.
  EXPECT_EQ(scenes.load_startup("Broken"), nullptr);
  EXPECT_EQ(scenes.get("Broken"), nullptr);

  // Emptied so that the next comparison shows just what the following load wakes.
  g_events.clear();
  frames_until_done(scenes.load_async("Game", LoadMode::Additive));
  EXPECT_EQ(g_events, (std::vector<std::string>{"awake Game"}))
      << "the broken builders hold nothing back and leave nothing to wake";
}

TEST_F(SceneManagerTest, ActiveSceneAndCameras) {
  frames_until_done(scenes.load_async("Menu", LoadMode::Additive));
  frames_until_done(scenes.load_async("Game", LoadMode::Additive));
  EXPECT_TRUE(scenes.set_active("Game"));
  EXPECT_EQ(scenes.active()->name(), "Game");
  engine::log::Capture capture;
  EXPECT_FALSE(scenes.set_active("Nowhere"));
  EXPECT_TRUE(capture.contains_error("Nowhere"));

  // Game is the active scene, yet the camera found is Menu's: the search does not favour the
  // active scene. With Menu's camera disabled it moves on to Game's, and with both disabled it
  // gives null.
  engine::Camera* first = scenes.find_active_camera();
  ASSERT_NE(first, nullptr);
  EXPECT_EQ(first->object().scene().name(), "Menu");
  first->set_enabled(false);
  engine::Camera* second = scenes.find_active_camera();
  ASSERT_NE(second, nullptr);
  EXPECT_EQ(second->object().scene().name(), "Game");
  second->set_enabled(false);
  EXPECT_EQ(scenes.find_active_camera(), nullptr);
}

TEST_F(SceneManagerTest, UnknownScenesFailWithAnErrorLine) {
  engine::log::Capture capture;
  auto load = scenes.load_async("Nope", LoadMode::Additive);
  // No frame has run since the call: an unknown name fails at once, and the caller still gets an
  // operation to ask, not null.
  EXPECT_TRUE(load->is_done());
  EXPECT_TRUE(load->failed());
  // Menu is registered but was never loaded, so there is nothing to unload.
  auto unload = scenes.unload_async("Menu");
  EXPECT_TRUE(unload->failed());
  auto persistent = scenes.unload_async("Test");
  EXPECT_TRUE(persistent->failed()) << "the start-up scene lives for the whole run";
  // One error line for each of the three refused calls.
  EXPECT_EQ(capture.errors().size(), 3u);
}

TEST_F(SceneManagerTest, KeptAliveObjectsSurviveASingleLoad) {
  frames_until_done(scenes.load_async("Menu", LoadMode::Additive));
  engine::Object* root = scenes.get("Menu")->find("MenuRoot");
  ASSERT_NE(root, nullptr);
  // Moves the object into the persistent scene. It is not made anew, so the pointer taken before
  // the load stays good after Menu is gone.
  world.keep_alive(*root);
  frames_until_done(scenes.load_async("Game", LoadMode::Single));
  EXPECT_EQ(&root->scene(), scenes.get("Test"));
  EXPECT_TRUE(root->active_in_hierarchy());
  EXPECT_EQ(std::count(g_events.begin(), g_events.end(), "destroy Menu"), 0);
}

TEST_F(SceneManagerTest, StartupSceneIsBuiltAndAliveAtOnce) {
  scenes.register_scene(
      "Startup", [](engine::Scene& s) { s.create_object("Managers").add_component<Announce>(); });
  // No tick follows: the call itself must build the scene and wake its objects.
  engine::Scene* startup = scenes.load_startup("Startup");
  ASSERT_NE(startup, nullptr);
  EXPECT_TRUE(startup->persistent());
  EXPECT_EQ(g_events, (std::vector<std::string>{"awake Startup"}));
}

// A scene's pictures are decoded on the worker before its builder runs: the build finds them
// ready and decodes nothing on the main thread; what it did not take is not kept.
TEST_F(SceneManagerTest, PicturesAreDecodedAheadAndTheBuildWaitsForThem) {
  // Declared before the resources and the worker, so the folder is still there until both are
  // gone.
  testing_support::TempFolder data;
  std::filesystem::create_directories(data / "Resources/Sprites");
  for (const char* name : {"a", "b", "unused", "late"})
    engine::save_png(engine::Image(2, 2, {1, 2, 3, 255}),
                     data / "Resources/Sprites" / (std::string(name) + ".png"));
  engine::Resources resources(data.path());
  engine::Worker worker(world, "pictures");
  scenes.decode_pictures_with(resources, worker);
  // Keeps the three sprites in use after the build, which the last part of the test depends on.
  std::vector<engine::SpriteRef> held;
  scenes.register_scene("Pictures",
                        [&](engine::Scene& s) {
                          s.create_object("Root");
                          for (const char* name : {"Sprites/a", "Sprites/b", "Sprites/late"})
                            held.push_back(resources.load_sprite(name));
                        },
                        {"Sprites/a", "Sprites/b", "Sprites/unused"});

  // The worker is busy elsewhere: the load holds before its build.
  std::promise<void> release;
  // Blocks the worker's thread until release is set. A shared future can be copied, unlike a plain
  // one, so the job that holds it can be copied too.
  worker.post([gate = release.get_future().share()] { gate.wait(); });
  auto op = scenes.load_async("Pictures", LoadMode::Additive);
  frames(10);
  EXPECT_FALSE(scenes.is_loaded("Pictures"));
  // The load waits at 0.1, before the builder has run, and not at the 0.9 of a held activation.
  EXPECT_FLOAT_EQ(op->progress(), 0.1f);
  release.set_value();
  // Decoding runs on a real thread, so the number of frames it takes cannot be fixed in advance.
  ASSERT_TRUE(testing_support::tick_until(world, [&] { return op->is_done(); }));
  EXPECT_FALSE(op->failed());
  ASSERT_EQ(held.size(), 3u);
  for (const auto& sprite : held) EXPECT_NE(sprite, nullptr);
  // Only the picture left off the list was decoded in place.
  EXPECT_EQ(resources.decoded_in_place(), (std::set<std::string>{"Sprites/late"}));
  // What the build did not take was dropped, not kept for ever: a later load decodes it anew.
  resources.load_sprite("Sprites/unused");
  EXPECT_TRUE(resources.decoded_in_place().count("Sprites/unused"));
  // Pictures in use are not decoded again for a second scene.
  scenes.register_scene("Again", [](engine::Scene& s) { s.create_object("Root"); }, {"Sprites/a"});
  auto again = scenes.load_async("Again", LoadMode::Additive);
  // Sprites/a is still held from the first scene, so a few frames are enough with no decoding to
  // wait for.
  frames(3);
  EXPECT_TRUE(again->is_done());
}

}  // namespace
