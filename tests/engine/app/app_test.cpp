// The App in process, headless on the fixed clock: the loop's events, the back action, dump
// sections and shutdown.
#include <gtest/gtest.h>

#include <SDL.h>

#include <fstream>

#include "engine/app/app.h"
#include "engine/app/demo_scene.h"
#include "engine/io/prefs_store.h"
#include "support/process.h"

namespace {

class AppTest : public ::testing::Test {
 protected:
  engine::AppOptions options(const std::string& script_text) {
    std::string script = dir / "script.txt";
    std::ofstream(script) << script_text;
    engine::AppOptions o;
    o.headless = true;
    o.fixed_step = 0.02;
    o.seed = 9;
    o.data_dir = dir / "data";
    o.script = script;
    return o;
  }

  static void push_key(SDL_Keycode key) {
    SDL_Event event{};
    event.type = SDL_KEYDOWN;
    event.key.keysym.sym = key;
    SDL_PushEvent(&event);
  }

  app_test::TempDir dir;
};

TEST_F(AppTest, EscapeRaisesBackOnceAndTheScriptBackToo) {
  engine::App app(options("frames 2\nback\nframes 1\n"));
  ASSERT_EQ(app.world().service<engine::App>(), &app);  // how components find it
  int backs = 0;
  auto back = app.back_pressed().connect([&] { ++backs; });
  push_key(SDLK_ESCAPE);
  push_key(SDLK_a);  // other keys are not the back action
  EXPECT_EQ(app.run(), 0);
  EXPECT_EQ(backs, 2);
  EXPECT_EQ(app.world().time().frame_count(), 4u);
}

TEST_F(AppTest, QuitEventEndsTheRunEvenMidScript) {
  engine::App app(options("frames 100000\n"));
  SDL_Event quit{};
  quit.type = SDL_QUIT;
  SDL_PushEvent(&quit);
  EXPECT_EQ(app.run(), 0);
  EXPECT_LT(app.world().time().frame_count(), 100000u);
}

TEST_F(AppTest, AMalformedScriptFileStopsBeforeTheFirstFrame) {
  engine::App app(options("frames 2\nwiat 1\n"));
  EXPECT_EQ(app.run(), engine::kExitUsage);
  EXPECT_EQ(app.world().time().frame_count(), 0u);
}

TEST_F(AppTest, DumpHasTheFixedPartAndTheGameSections) {
  engine::App app(options("frames 3\n"));
  engine::register_demo_scene(app);
  app.scenes().load_startup(engine::kDemoSceneName);
  int lives = 5;
  app.add_dump_section("lives", [&] { return nlohmann::json(lives); });
  app.add_dump_section("broken", []() -> nlohmann::json { throw std::runtime_error("no game"); });
  ASSERT_EQ(app.run(), 0);
  lives = 4;  // sections are read when the dump is made
  app.store()->set_string("Name", "player");
  nlohmann::json dump = app.dump();
  EXPECT_EQ(dump.at("frame"), 3);
  EXPECT_EQ(dump.at("scenes"), nlohmann::json::array({engine::kDemoSceneName}));
  EXPECT_EQ(dump.at("loading"), nlohmann::json::array());
  EXPECT_EQ(dump.at("sections").at("lives"), 4);
  EXPECT_TRUE(dump.at("sections").at("broken").is_null());
  EXPECT_EQ(dump.at("sections").at("app").at("renderer"), "headless");
  EXPECT_EQ(dump.at("sections").at("app").at("seed"), 9);
  EXPECT_EQ(dump.at("store").at("Name"), "player");
  bool logged = false;
  for (const auto& line : dump.at("errors"))
    logged |= line.get<std::string>().find("section 'broken' failed") != std::string::npos;
  EXPECT_TRUE(logged);
  app.state_dump().remove_section("lives");
  EXPECT_FALSE(app.dump().at("sections").contains("lives"));
}

TEST_F(AppTest, ASceneHeldBackFromActivationIsListedAsLoading) {
  engine::App app(options("frames 3\n"));
  engine::register_demo_scene(app);
  app.scenes().load_startup(engine::kDemoSceneName);
  app.scenes().register_scene("Next", [](engine::Scene& s) { s.create_object("Panel"); });
  auto op = app.scenes().load_async("Next", engine::LoadMode::Additive, /*allow_activation=*/false);
  ASSERT_EQ(app.run(), 0);
  nlohmann::json dump = app.dump();
  EXPECT_EQ(dump.at("scenes"), nlohmann::json::array({engine::kDemoSceneName}));
  EXPECT_EQ(dump.at("loading"), nlohmann::json::array({"Next"}));
  for (const auto& object : dump.at("objects")) EXPECT_NE(object.at("path"), "Panel");
}

TEST_F(AppTest, HiddenObjectsAreLeftOutOfTheDump) {
  engine::App app(options("frames 1\n"));
  engine::register_demo_scene(app);
  engine::Scene* scene = app.scenes().load_startup(engine::kDemoSceneName);
  ASSERT_TRUE(scene);
  scene->find("Canvas/Sound")->set_active(false);
  ASSERT_EQ(app.run(), 0);
  nlohmann::json dump = app.dump();
  for (const auto& object : dump.at("objects")) {
    EXPECT_NE(object.at("path"), "Canvas/Sound");
    EXPECT_NE(object.at("path"), "Canvas/Sound/Checkmark");
  }
}

TEST_F(AppTest, TheStoreIsCommittedWhenTheAppCloses) {
  {
    engine::App app(options("frames 1\n"));
    ASSERT_EQ(app.run(), 0);
    app.store()->set_int("Lifes", 3);  // after the last frame: only the shutdown commits it
  }
  engine::PrefsStore reopened(dir.path() / "data" / "prefs.sqlite");
  EXPECT_EQ(reopened.get_int("Lifes"), 3);
}

}  // namespace
