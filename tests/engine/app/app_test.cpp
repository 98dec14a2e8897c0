// The App in process, headless on the fixed clock: the loop's events, the back action, dump
// sections and shutdown.
#include <gtest/gtest.h>

#include <SDL.h>

#include <fstream>
#include <memory>

#include "engine/app/app.h"
#include "engine/app/demo_scene.h"
#include "engine/core/routine.h"
#include "engine/io/prefs_store.h"
#include "engine/io/worker.h"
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

// run_app's start: the game's setup runs once, after the engine's own steps (it may reach the
// store, the workers and the renderer), and its start scene opens, or the run ends as a usage
// error before any frame when --scene names none that is registered.
TEST_F(AppTest, RunAppSetsTheGameUpOnTheStartedEngine) {
  struct Case {
    const char* scene;
    int status;
  };
  for (const Case& c : {Case{"", 0}, Case{engine::kDemoSceneName, 0}, Case{"Nowhere", 2}}) {
    SCOPED_TRACE(c.scene);
    engine::AppOptions o = options("frames 3\n");
    o.scene = c.scene;
    int setups = 0;
    bool started = false;
    uint64_t frames = 0;
    const int status = engine::run_app(o, [&](engine::App& app) {
      ++setups;
      started = app.store() && app.world().service<engine::Worker>() &&
                app.renderer().output_width() > 0 && app.dump().contains("sections");
      engine::register_demo_scene(app);
      app.set_start_scene(engine::kDemoSceneName);
      // Read as the app closes: its adopted services go before the world.
      app.adopt(std::shared_ptr<void>(new int, [&frames, &app](void* p) {
        delete static_cast<int*>(p);
        frames = app.world().time().frame_count();
      }));
    });
    EXPECT_EQ(status, c.status);
    EXPECT_EQ(setups, 1);
    EXPECT_TRUE(started);
    EXPECT_EQ(frames, c.status == 0 ? 3u : 0u);
  }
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

// A countdown on game time, as the game's timers are: it rings when 1 s has passed.
class Countdown : public engine::Component {
 public:
  void start() override {
    started_at = world().time().time();
    start_routine(Run(*this));
  }
  static engine::Routine Run(Countdown& self) {
    co_await engine::wait_seconds(1);
    self.rang_at = self.world().time().time();
    self.rang_at_frame = self.world().time().frame_count();
  }
  double started_at = -1, rang_at = -1;
  uint64_t rang_at_frame = 0;
};

// The script hides the window 0.4 s into the countdown and shows it 30 s later. Paused (the
// default), no frame runs meanwhile and the game goes on from where it was; with
// --run-when-hidden it plays the time away behind the window.
TEST_F(AppTest, AHiddenWindowPausesTheClockAndTheSoundUnlessAskedToRunOn) {
  struct Case {
    bool pause;
    uint64_t frames_while_hidden;  // of 0.02 s
    double time_shown;             // game seconds once shown and 2 frames later
  };
  const Case cases[] = {{true, 0, 0.44}, {false, 1500, 30.44}};
  for (const Case& c : cases) {
    SCOPED_TRACE(c.pause ? "paused while hidden" : "run when hidden");
    engine::AppOptions o = options("frames 20\nhide\nwait 30\ndump " + (dir / "hidden.json") +
                                   "\nshow\nframes 2\ndump " + (dir / "shown.json") + "\nwait 1\n");
    o.pause_when_hidden = c.pause;
    engine::App app(o);
    app.scenes().register_scene("Timer", [](engine::Scene& scene) {
      scene.create_object("Countdown").add_component<Countdown>();
    });
    engine::Scene* scene = app.scenes().load_startup("Timer");
    ASSERT_TRUE(scene);
    int shown_again = 0;
    auto back = app.shown_again().connect([&] { ++shown_again; });
    ASSERT_EQ(app.run(), 0);
    EXPECT_EQ(shown_again, c.pause ? 1 : 0) << "what counts the wall clock hears of a rest";
    const auto& countdown = *scene->find("Countdown")->get_component<Countdown>();
    const auto read = [&](const std::string& name) {
      return nlohmann::json::parse(std::ifstream(dir / name), nullptr, false);
    };
    const nlohmann::json hidden = read("hidden.json"), shown = read("shown.json");
    ASSERT_FALSE(hidden.is_discarded() || shown.is_discarded());
    const nlohmann::json& app_hidden = hidden.at("sections").at("app");
    EXPECT_EQ(hidden.at("frame"), 20 + c.frames_while_hidden);
    EXPECT_EQ(app_hidden.at("hidden"), c.pause);
    EXPECT_EQ(app_hidden.at("audio_paused"), c.pause);
    EXPECT_NEAR(shown.at("time").get<double>(), c.time_shown, 1e-6);
    EXPECT_EQ(shown.at("sections").at("app").at("hidden"), false);
    EXPECT_EQ(shown.at("sections").at("app").at("audio_paused"), false);  // the sound resumes
    // The countdown lasts its second of game time either way; paused, it rings after the show.
    EXPECT_NEAR(countdown.rang_at - countdown.started_at, 1.0, 0.021);
    EXPECT_EQ(countdown.rang_at_frame > hidden.at("frame").get<uint64_t>(), c.pause);
  }
}

// A phone's browser runs no frame behind a hidden tab: the page's hide and show both arrive
// before the next one. Without a script that is the player away, and the app says so; a
// desktop script goes on through a player's minimise, as above.
TEST_F(AppTest, AHideAndShowBetweenTwoFramesIsAnAbsenceToo) {
  class HideAndShow : public engine::Component {
   public:
    void update() override {
      const uint64_t frame = world().time().frame_count();
      if (frame == 3)
        for (Uint8 what : {SDL_WINDOWEVENT_HIDDEN, SDL_WINDOWEVENT_SHOWN}) {
          SDL_Event event{};
          event.type = SDL_WINDOWEVENT;
          event.window.event = what;
          SDL_PushEvent(&event);
        }
      if (frame == 8) world().service<engine::App>()->quit(0);
    }
  };
  for (const bool scripted : {false, true}) {
    SCOPED_TRACE(scripted ? "a script plays" : "the player plays");
    engine::AppOptions o = options("frames 8\n");
    if (!scripted) o.script.reset();
    engine::App app(o);
    app.scenes().register_scene("Away", [](engine::Scene& scene) {
      scene.create_object("Tab").add_component<HideAndShow>();
    });
    ASSERT_TRUE(app.scenes().load_startup("Away"));
    int shown_again = 0;
    auto back = app.shown_again().connect([&] { ++shown_again; });
    ASSERT_EQ(app.run(), 0);
    EXPECT_EQ(shown_again, scripted ? 0 : 1);
    EXPECT_FALSE(app.dump().at("sections").at("app").at("hidden"));
  }
}

// Behind a hidden window a script can only wait: a command that needs frames fails, naming
// its line, rather than waiting for frames that never come.
TEST_F(AppTest, AScriptThatNeedsFramesWhileHiddenFails) {
  engine::App app(options("frames 1\nhide\nframes 1\n"));
  EXPECT_EQ(app.run(), engine::kExitUsage);
  EXPECT_EQ(app.world().time().frame_count(), 1u);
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
