// The game screen in the whole game (headless App over the real data folder, fixed step):
//   BM_FrameDuringFlight: one frame (update and draw) while a swatch flies to its case.
//   BM_IconSwitchSixColors: a six-color icon won, from Next pressed to the next icon shown,
//     with the longest frame of the switch ("stall_ms") and the win sequence before it
//     ("win_ms", where the next icon's art is decoded) as counters.
//   BM_DecodeSixColorArt: decoding the next icon's picture and layers alone, for comparison.
#include <benchmark/benchmark.h>
#include <zip.h>

#include <chrono>
#include <cstdio>
#include <cstdlib>
#include <filesystem>
#include <thread>

#include "engine/app/app.h"
#include "engine/io/data_folder.h"
#include "engine/io/prefs_store.h"
#include "engine/media/image.h"
#include "engine/ui/image.h"
#include "engine/ui/selectable.h"
#include "game/core/GameManager.h"
#include "game/core/LevelFile.h"
#include "game/core/LevelsDataManager.h"
#include "game/core/PlayerSaveManager.h"
#include "game/core/StoreKeys.h"
#include "game/scenes/GameScenes.h"
#include "game/screens/GameUI.h"

namespace {

namespace fs = std::filesystem;
using Clock = std::chrono::steady_clock;
using Tintwise::Monos::GameUI;

const fs::path kData = TINTWISE_DATA_DIR;

double Ms(Clock::duration d) {
  return std::chrono::duration<double, std::milli>(d).count();
}

// The game from start-up to the game screen's first playable icon.
struct Session {
  explicit Session(int iconNumber) {
    fs::remove_all(user);
    {
      // A returning player: the main menu comes up, not the first start's tutorial.
      fs::create_directories(user);
      engine::PrefsStore store(user / "prefs.sqlite");
      store.set_int(Tintwise::Core::Keys::TutorialDone, 1);
      store.commit();
    }
    engine::AppOptions options;
    options.headless = true;
    options.fixed_step = 1.0 / 60;
    options.seed = 5;
    options.app_data = kData;
    options.data_dir = user;
    app = std::make_unique<engine::App>(options);
    Tintwise::Scenes::RegisterGame(*app);
    app->open_start_scene();
    Until([] {
      auto* levels = Tintwise::Core::LevelsDataManager::Instance();
      auto* play = app_find("MainMenu/MainMenuCanvas/Screen/PlayButton");
      return levels && !levels->LevelDatasCandiesGameInfo.empty() && play &&
             play->get_component<engine::ui::Button>()->is_interactable();
    });
    Tintwise::Core::PlayerSaveManager::Instance()->SetIconNumber(iconNumber);
    app_find("MainMenu/MainMenuCanvas/Screen/PlayButton")
        ->get_component<engine::ui::Button>()
        ->on_pointer_click();
    Until([&] { return UI() && UI()->InputAllowed(); });
  }
  ~Session() {
    app.reset();
    fs::remove_all(user);
  }

  static engine::Object* app_find(const std::string& path) {
    auto* app = current;
    if (!app) return nullptr;
    const size_t slash = path.find('/');
    engine::Scene* scene = app->world().find_scene(path.substr(0, slash));
    return scene ? scene->find(path.substr(slash + 1)) : nullptr;
  }
  GameUI* UI() const {
    engine::Object* canvas = app_find("Game/GameCanvas");
    return canvas ? canvas->get_component<GameUI>() : nullptr;
  }
  // Frames as fast as the worker allows; returns the longest one. A minute without the awaited
  // state ends the run: the game no longer gets there, and waiting on would hang the benchmark.
  double Until(const std::function<bool()>& done) {
    current = app.get();
    double longest = 0;
    const auto limit = Clock::now() + std::chrono::minutes(1);
    while (!done()) {
      if (Clock::now() > limit) {
        std::fprintf(stderr,
                     "bench_game_screen: the game did not reach the awaited state in 1 min\n");
        std::exit(2);
      }
      const auto start = Clock::now();
      app->frame();
      longest = std::max(longest, Ms(Clock::now() - start));
      if (!done()) std::this_thread::yield();
    }
    return longest;
  }
  engine::ui::Image* Slot(int color) const {
    for (auto* slot : UI()->availableColors)
      if (slot->object().active_self() && slot->object().name() == std::to_string(color))
        return slot;
    return nullptr;
  }
  std::vector<int> Colors() const {
    return Tintwise::Core::GameManager::Instance()->CurrentLvlDataInfo()->ResultColors.Keys();
  }

  static inline engine::App* current = nullptr;
  fs::path user = fs::temp_directory_path() / ("tintwise-bench-" + std::to_string(::getpid()));
  std::unique_ptr<engine::App> app;
};

// The story's records, read straight from the data folder.
std::vector<Tintwise::Pocos::LevelData> Story() {
  const char* file = Tintwise::Core::LevelsDataManager::LEVELS_DATA_FILE_NAME;
  auto text = engine::read_file(kData / file);
  return text ? Tintwise::Core::LevelFile::Parse(*text, file)
              : std::vector<Tintwise::Pocos::LevelData>{};
}

int SixColorIcon() {
  const auto story = Story();
  for (size_t i = 0; i < story.size(); ++i)
    if (story[i].ResultColors.size() == 6) return int(i) + 1;
  return 0;
}

bool HaveData(benchmark::State& state) {
  if (fs::exists(kData / Tintwise::Core::LevelsDataManager::LEVELS_DATA_FILE_NAME)) return true;
  state.SkipWithError("no data folder: build with the content");
  return false;
}

void BM_FrameDuringFlight(benchmark::State& state) {
  if (!HaveData(state)) return;
  Session s(1);
  s.UI()->movingToCaseSpeedMod = 0.0001f;  // the swatch stays in the air
  s.UI()->PressColor(s.Slot(s.Colors()[0]));
  for (auto _ : state) s.app->frame();
  if (!s.UI()->MovingColor()) state.SkipWithError("the flight ended");
}
BENCHMARK(BM_FrameDuringFlight)->Unit(benchmark::kMillisecond);

void BM_IconSwitchSixColors(benchmark::State& state) {
  if (!HaveData(state)) return;
  const int six = SixColorIcon();
  if (!six) return state.SkipWithError("no six-color story icon");
  double stall = 0, win = 0;
  std::unique_ptr<Session> session;
  for (auto _ : state) {
    state.PauseTiming();
    session.reset();
    session = std::make_unique<Session>(six - 1);  // winning the icon before prepares the six
    Session& s = *session;
    for (int color : s.Colors()) {
      s.UI()->PressColor(s.Slot(color));
      s.Until([&] { return s.UI()->InputAllowed() || s.UI()->WinSequenceRunning(); });
    }
    const auto won = Clock::now();
    stall = std::max(stall, s.Until([&] { return s.UI()->winNextButton->active_in_hierarchy(); }));
    win = Ms(Clock::now() - won);
    state.ResumeTiming();
    s.UI()->NextIcon();
    stall = std::max(stall, s.Until([&] { return s.UI()->InputAllowed(); }));
  }
  session.reset();
  state.counters["stall_ms"] = stall;
  state.counters["win_ms"] = win;
}
BENCHMARK(BM_IconSwitchSixColors)->Unit(benchmark::kMillisecond)->Iterations(3);

std::string Entry(zip_t* zip, const std::string& name) {
  for (const char* ext : {".webp", ".png"}) {
    zip_stat_t st;
    const std::string entry = name + ext;
    if (zip_stat(zip, entry.c_str(), 0, &st) != 0) continue;
    std::string bytes(st.size, '\0');
    zip_file_t* f = zip_fopen(zip, entry.c_str(), 0);
    zip_fread(f, bytes.data(), st.size);
    zip_fclose(f);
    return bytes;
  }
  return {};
}

void BM_DecodeSixColorArt(benchmark::State& state) {
  if (!HaveData(state)) return;
  const int six = SixColorIcon();
  if (!six) return state.SkipWithError("no six-color story icon");
  const auto record = Story()[size_t(six - 1)];
  int error = 0;
  zip_t* bn = zip_open((kData / "AssetBundles/bn_icons").c_str(), ZIP_RDONLY, &error);
  zip_t* parts = zip_open((kData / "AssetBundles/guessed_icons_parts").c_str(), ZIP_RDONLY, &error);
  std::vector<std::string> images{Entry(bn, "bn_" + record.Frame)};
  for (int c : record.ResultColors)
    images.push_back(Entry(parts, std::to_string(c) + "_" + record.Frame));
  zip_close(bn);
  zip_close(parts);
  for (auto _ : state)
    for (const std::string& bytes : images)
      benchmark::DoNotOptimize(engine::decode_image(bytes.data(), bytes.size()));
  state.SetLabel(record.Frame + ", " + std::to_string(images.size()) + " images");
}
BENCHMARK(BM_DecodeSixColorArt)->Unit(benchmark::kMillisecond);

}  // namespace
