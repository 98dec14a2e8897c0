// The game screen in a test world: the managers it talks to (scene transitions, sound, progress,
// levels, game, analytics, ads over the local services), the three scenes with the real "Game"
// builder, and small level files written per test. Fixed 1/60 s step, headless.
#pragma once

#include <algorithm>
#include <functional>
#include <memory>
#include <string>
#include <vector>

#include "engine/core/log.h"
#include "engine/fx/animator.h"
#include "engine/io/prefs_store.h"
#include "engine/scene/camera.h"
#include "engine/scene/scene_manager.h"
#include "engine/services/services.h"
#include "engine/ui/image.h"
#include "engine/ui/selectable.h"
#include "engine/ui/text.h"
#include "game/core/AdsManager.h"
#include "game/core/AnalyticsEventsManager.h"
#include "game/core/GameManager.h"
#include "game/core/LevelsDataManager.h"
#include "game/core/PlayerSaveManager.h"
#include "game/core/SoundManager.h"
#include "game/core/StoreKeys.h"
#include "game/frame/ScenesTransitionsManager.h"
#include "game/scenes/GameScenes.h"
#include "game/screens/GameUI.h"
#include "support/game_fixture.h"

namespace game_screen_test {

using namespace Tintwise;
using Configs::SceneLoadingConfig;
using Monos::GameUI;

// Runs the game screen headless, with real managers over local services, and lets a test drive it
// by calls and read back what it shows. A test writes its levels with WriteContent, calls Start to
// build the services and managers, then OpenGame to load the "Game" scene through the transitions
// manager. After that it presses palette colors, advances frames with Wait or Until, and reads
// slots, cases, sounds, events and stored values. The readers look the screen up in the world at
// each call, so they follow a reloaded scene. Helpers that go through the managers need Start
// first, and those that read the palette need OpenGame.
class GameScreenTest : public testing_support::GameTest {
 public:
  using Level = testing_support::GameTest::Level;

 protected:
  GameScreenTest() : sceneManager(world) {
    // Additive loading puts a scene beside those already in the world, so opening "Game" does not
    // replace the scene the fixture itself runs in.
    for (SceneLoadingConfig* c : {&menu, &game, &shop}) c->loadMode = engine::LoadMode::Additive;
    menu.sceneName = "MainMenu";
    game.sceneName = "Game";
    shop.sceneName = "Shop";
    settings.ad_load_seconds = 0.2;  // a test may set another before Start
    // These two scenes get just a camera, named after the scene ("MainMenuCamera"), which is
    // enough for a transition to have somewhere to go.
    for (const char* name : {"MainMenu", "Shop"})
      sceneManager.register_scene(name, [](engine::Scene& s) {
        s.create_object(s.name() + "Camera").add_component<engine::Camera>();
      });
    sceneManager.register_scene("Game", Scenes::BuildGameScene);
  }
  // The screens go first, then the base fixture's scene, and the services last, so that nothing in
  // a scene outlives the services while it is torn down. A scene that was not loaded is found as
  // null and skipped.
  ~GameScreenTest() override {
    for (auto& s : std::vector<engine::Scene*>{world.find_scene("Game"), world.find_scene("Shop"),
                                               world.find_scene("MainMenu")})
      if (s) world.remove_scene(*s);
    world.remove_scene(*scene);
    services.reset();
  }

  // The story and one challenge (XMAS), every sprite in the packages unless left out.
  void WriteContent(const std::vector<Level>& story, const std::vector<Level>& xmas = {},
                    const std::vector<std::string>& missing = {}) {
    // Start reads this to decide whether to wait for the challenge levels, so WriteContent has to
    // come before it.
    hasChallenge = !xmas.empty();
    write_levels(Core::LevelsDataManager::LEVELS_DATA_FILE_NAME, story);
    write_levels(Core::LevelsDataManager::CHRISTMAS_FILE_NAME, xmas);
    // The other challenge files are written too, with no levels in them.
    for (const char* file :
         {Core::LevelsDataManager::MOTOR_FILE_NAME, Core::LevelsDataManager::USA_SPORTS_FILE_NAME,
          Core::LevelsDataManager::CANDIES_FILE_NAME})
      write_levels(file, {});
    std::vector<std::string> bn, parts;
    for (const auto* list : {&story, &xmas})
      for (const Level& level : *list) {
        // A level with frame "tri" and result 3, 7, 12 asks for the icon "bn_tri" and the parts
        // "3_tri", "7_tri" and "12_tri". Colors outside the result get no part.
        bn.push_back("bn_" + level.frame);
        for (int c : level.result) parts.push_back(std::to_string(c) + "_" + level.frame);
      }
    // Names are matched whole: listing "7_tri" as missing drops that one part and leaves "bn_tri"
    // and the other parts in place.
    auto keep = [&](std::vector<std::string>& v) {
      std::erase_if(v, [&](const std::string& n) {
        return std::find(missing.begin(), missing.end(), n) != missing.end();
      });
    };
    keep(bn);
    keep(parts);
    write_package("bn_icons", bn);
    write_package("guessed_icons_parts", parts);
  }

  // Starts the managers with a release's switches and `lifes` story lives.
  void Start(int lifes = 5, const std::function<void(Core::PlayerSaveManager&)>& tune = {}) {
    settings.analytics_file = "";
    services =
        std::make_unique<engine::services::Services>(world, folders, *worker, *worker, settings);
    start([&](engine::Object& root) {
      transitions = &root.add_component<Utils::ScenesTransitionsManager>();
      transitions->scenesLoadingConfig = {&menu, &game, &shop};
      auto& sound = root.add_component<Core::SoundManager>();
      // One entry for each sound, its position cast to the enum value, with a null clip: no audio
      // is loaded.
      for (size_t i = 0; i < Core::kSoundNames.size(); ++i)
        sound.soundsData.push_back({static_cast<Core::Sounds>(i), nullptr});
      save = &root.add_component<Core::PlayerSaveManager>();
      save->testIconNumbers = false;
      save->testTutorial = false;
      save->testIcons = false;
      save->testLifes = true;
      save->testInitLifes = lifes;
      // Runs after the defaults above, so a test can override any of them, and before the levels,
      // game, analytics and ads managers are added. It may also add a component to the same object
      // through `save.object()`.
      if (tune) tune(*save);
      root.add_component<Core::LevelsDataManager>();
      root.add_component<Core::GameManager>();
      analytics = &root.add_component<Core::AnalyticsEventsManager>();
      ads = &root.add_component<Core::AdsManager>();
    });
    // Connected once the managers have started, so scenesLoaded lists the loads that finish after
    // this point, in order.
    loaded = transitions->OnSceneLoaded.connect(
        [this](const SceneLoadingConfig& c) { scenesLoaded.push_back(c.sceneName); });
    // Levels and icon packages arrive over several frames. A failed ASSERT leaves Start only, not
    // the test that called it.
    ASSERT_TRUE(testing_support::tick_until(world, [] {
      auto* levels = Core::LevelsDataManager::Instance();
      return levels->GuessedIconsPackage() && !levels->LevelDatas().empty();
    }));
    // Without a challenge the XMAS list would stay empty and this wait would fail at its frame
    // limit.
    if (hasChallenge) {  // the challenge files follow the story
      ASSERT_TRUE(testing_support::tick_until(world, [] {
        return !Core::LevelsDataManager::Instance()->LevelDatasXmasGameInfo.empty();
      }));
    }
  }

  // Loads "Game" through the scene manager, as the menu does, and waits for a playable icon.
  void OpenGame(Core::GameType type = Core::GameType::DEFAULT) {
    // Type and challenge flag are set before the load, so the screen finds them in place when it
    // starts. Every type but DEFAULT counts as a challenge.
    Game().SetCurrentGameType(type);
    Game().SetItIsChallenge(type != Core::GameType::DEFAULT);
    transitions->start_routine(transitions->LoadScene(&game, game.loadMode, nullptr, false, true));
    // The load is a routine spread over frames, so UI() is null at first; that test has to come
    // before InputAllowed().
    ASSERT_TRUE(Until([&] { return UI() && UI()->InputAllowed(); }));
  }

  // Icon art decodes on the worker: each frame yields to it (a bound, not a timing).
  bool Until(const std::function<bool()>& done) { return testing_support::tick_until(world, done); }
  bool Until(const std::function<bool()>& done, int max_frames) {
    return testing_support::tick_until(world, done, max_frames);
  }
  // Rounds to the nearest whole frame at 60 a second: 0.25 s is 15 frames, and 0.005 s is none.
  void Wait(double seconds) { frames(static_cast<int>(seconds * 60 + 0.5)); }

  // Looks at the components of the scene's root objects, not at their children. Null while "Game"
  // is not loaded.
  GameUI* UI() const {
    engine::Scene* s = world.find_scene("Game");
    if (!s) return nullptr;
    for (size_t i = 0; i < s->root_count(); ++i)
      if (auto* ui = s->root(i).get_component<GameUI>()) return ui;
    return nullptr;
  }
  engine::Object* Find(const std::string& path) const {
    engine::Scene* s = world.find_scene("Game");
    return s ? s->find(path) : nullptr;
  }
  // The palette slot showing `color`, or null.
  engine::ui::Image* Slot(int color) const {
    // A slot's object is named after its color number, so color 7 is looked up as "7". Hidden
    // slots are passed over even if their name matches.
    for (auto* slot : UI()->availableColors)
      if (slot->object().active_self() && slot->object().name() == std::to_string(color))
        return slot;
    return nullptr;
  }
  void Press(int color) {
    engine::ui::Image* slot = Slot(color);
    ASSERT_NE(slot, nullptr) << "no slot shows " << color;
    UI()->PressColor(slot);
  }
  // Colors come in slot order, not sorted. The name of every active slot must be a number, or
  // std::stoi throws.
  std::vector<int> ShownSlots() const {
    std::vector<int> colors;
    for (auto* slot : UI()->availableColors)
      if (slot->object().active_self()) colors.push_back(std::stoi(slot->object().name()));
    return colors;
  }
  int ShownCases() const {
    int n = 0;
    // The bool adds 0 or 1. This reads the case's own flag, so a case under a hidden parent still
    // counts, unlike in Shown.
    for (auto* c : UI()->guessedColorCases) n += c->object().active_self();
    return n;
  }
  // Null counts as not shown, so the result of Find can be passed straight in.
  bool Shown(engine::Object* o) const { return o && o->active_in_hierarchy(); }
  // Entries of another kind, or with none, are left out; repeated events stay, in the order of the
  // dump.
  std::vector<std::string> EventNames() {
    std::vector<std::string> names;
    for (auto& e : services->analytics().dump())
      if (e.value("kind", "") == "event") names.push_back(e["name"]);
    return names;
  }
  // Counts over the whole played list, so a test of one action should compare the counts before
  // and after it.
  int SoundCount(Core::Sounds sound) const {
    const auto& played = Core::SoundManager::Instance()->Played();
    return static_cast<int>(std::count(played.begin(), played.end(), sound));
  }
  int Stored(const char* key) { return static_cast<int>(store->get_int(key)); }

  Core::GameManager& Game() { return *Core::GameManager::Instance(); }
  Core::LevelsDataManager& Levels() { return *Core::LevelsDataManager::Instance(); }

  engine::log::Capture quiet;  // the test folder has no UI pictures: their error lines stay here
  engine::SceneManager sceneManager;
  // The transitions manager is given the addresses of these configs, so they must live as long as
  // it does.
  SceneLoadingConfig menu, game, shop;
  engine::services::ServicesSettings settings;
  std::unique_ptr<engine::services::Services> services;
  // Null until Start, which points these at components owned by the root object; the fixture must
  // not delete them.
  Utils::ScenesTransitionsManager* transitions = nullptr;
  Core::PlayerSaveManager* save = nullptr;
  Core::AnalyticsEventsManager* analytics = nullptr;
  Core::AdsManager* ads = nullptr;
  engine::Connection loaded;
  std::vector<std::string> scenesLoaded;
  bool hasChallenge = false;
};

// Icons several screen tests play: three right colors among five, and one among two.
inline const GameScreenTest::Level kThreeOfFive{"tri", {3, 7, 12}, {3, 7, 12, 20, 21}};
inline const GameScreenTest::Level kOneOfTwo{"one", {4}, {4, 9}};

}  // namespace game_screen_test
