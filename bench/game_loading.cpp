// Loading the shipped catalogue and one icon, each beside the raw cost of its work.
//   BM_StartupToLevelsLoaded / BM_StartupToAllLoaded: the managers from creation until
//     OnLevelsLoaded, and until every challenge table is ordered (real data folder).
//   BM_ParseFiveLevelFiles: reading and parsing the five files alone.
//   BM_ParseLongArray / BM_ParseManyKeys: JSON of N records in one array, and of N keys in one
//     object, at 10k and 80k; the time per N stays the same (no quadratic shape).
//   BM_CurrentIconSixColors: GetCurrentLvlDataInfo of a story icon with six colors.
//   BM_DecodeIconImages: decoding that icon's seven PNGs alone.
#include <benchmark/benchmark.h>
#include <zip.h>

#include <chrono>
#include <filesystem>
#include <thread>

#include "engine/core/json.h"
#include "engine/io/data_folder.h"
#include "engine/io/prefs_store.h"
#include "engine/io/worker.h"
#include "game/core/GameManager.h"
#include "game/core/LevelFile.h"
#include "game/core/LevelsDataManager.h"
#include "game/core/PlayerSaveManager.h"
#include "game/frame/ManagersInit.h"

namespace {

using namespace Tintwise::Core;
namespace fs = std::filesystem;

const fs::path kData = TINTWISE_DATA_DIR;

// Member order matters here: world is declared first because worker is built from it, and
// destruction runs in reverse, so world goes last. The levels and game pointers stay null until
// Start, which must run once before Until or any use of them.
struct Game {
  Game()
      : world(std::make_unique<engine::FixedStepClock>(1.0 / 60)),
        store(engine::PrefsStore::kInMemory),
        resources(kData),
        worker(world) {
    // The services are registered as pointers to this struct's own members, so a Game must stay
    // where it was built.
    folders.app_data = kData;
    store.attach(world);
    world.set_service<engine::DataFolders>(&folders);
    world.set_service<engine::Resources>(&resources);
    world.set_service<engine::Worker>(&worker);
    scene = &world.add_scene("Startup", true);
    world.activate_scene(*scene);
  }
  // The destructor body runs before any member is destroyed, so the world shuts down while the
  // worker, resources, folders and store it points to still exist.
  ~Game() { world.shutdown(); }

  void Start() {
    world.instantiate([&]() -> engine::Object& {
      engine::Object& root = scene->create_object("Managers");
      root.add_component<PlayerSaveManager>().testIconNumbers = false;
      levels = &root.add_component<LevelsDataManager>();
      game = &root.add_component<GameManager>();
      root.add_component<Tintwise::Utils::ManagersInit>();
      return root;
    });
  }
  // Frames as fast as the worker allows (yielding so it gets the core).
  void Until(const std::function<bool()>& done) {
    // A condition that already holds costs no frame. It is tested again after the tick so that the
    // last frame does not end with a needless yield.
    while (!done()) {
      world.tick();
      if (!done()) std::this_thread::yield();
    }
  }

  engine::World world;
  engine::PrefsStore store;
  engine::DataFolders folders;
  engine::Resources resources;
  engine::Worker worker;
  engine::Scene* scene = nullptr;
  LevelsDataManager* levels = nullptr;
  GameManager* game = nullptr;
};

// Looks for the story file alone. SkipWithError does not leave the calling benchmark, so each
// caller has to return when this gives false.
bool HaveData(benchmark::State& state) {
  if (fs::exists(kData / LevelsDataManager::LEVELS_DATA_FILE_NAME)) return true;
  state.SkipWithError("no data folder: build with the content");
  return false;
}

// The Game lives inside the loop body, so building and shutting down the world are part of the
// time as well as the loading.
void BM_StartupToLevelsLoaded(benchmark::State& state) {
  if (!HaveData(state)) return;
  for (auto _ : state) {
    Game g;
    bool loaded = false;
    g.Start();
    // Connecting has to wait for Start, which sets levels. An event raised inside Start would be
    // missed, so the wait below also ends once GuessedIconsPackage is not null.
    auto connection = g.levels->OnLevelsLoaded.connect([&] { loaded = true; });
    g.Until([&] { return loaded || g.levels->GuessedIconsPackage() != nullptr; });
  }
}
BENCHMARK(BM_StartupToLevelsLoaded)->Unit(benchmark::kMillisecond);

// One table stands for all of them: the wait ends when LevelDatasCandiesGameInfo has entries. The
// figure covers the whole load only as long as that table is filled last, so a change in the
// loading order needs a change here.
void BM_StartupToAllLoaded(benchmark::State& state) {
  if (!HaveData(state)) return;
  for (auto _ : state) {
    Game g;
    g.Start();
    g.Until([&] { return !g.levels->LevelDatasCandiesGameInfo.empty(); });
  }
}
BENCHMARK(BM_StartupToAllLoaded)->Unit(benchmark::kMillisecond);

void BM_ParseFiveLevelFiles(benchmark::State& state) {
  if (!HaveData(state)) return;
  const char* files[] = {LevelsDataManager::LEVELS_DATA_FILE_NAME,
                         LevelsDataManager::CHRISTMAS_FILE_NAME, LevelsDataManager::MOTOR_FILE_NAME,
                         LevelsDataManager::USA_SPORTS_FILE_NAME,
                         LevelsDataManager::CANDIES_FILE_NAME};
  for (auto _ : state) {
    // Summing the record counts and handing the total to DoNotOptimize gives every parse a used
    // result, so the compiler cannot drop the work. Reading from disk happens inside the loop and
    // is timed too.
    size_t records = 0;
    for (const char* f : files)
      records += LevelFile::Parse(*engine::read_file(kData / f), f).size();
    benchmark::DoNotOptimize(records);
  }
}
BENCHMARK(BM_ParseFiveLevelFiles)->Unit(benchmark::kMillisecond);

void BM_ParseLongArray(benchmark::State& state) {
  std::string text = "{\"l\":[";
  for (int64_t i = 0; i < state.range(0); ++i)
    text += R"({"Frame":"x","ResultColors":[1],"AvailableColors":[1,2]},)";
  // Each record was added with a trailing comma, and the last one is overwritten with the closing
  // bracket. For two records the text goes from {"l":[{..},{..}, to {"l":[{..},{..}] before the
  // final brace. This needs at least one record, or the opening bracket would be overwritten
  // instead.
  text.back() = ']';
  text += "}";
  for (auto _ : state) benchmark::DoNotOptimize(engine::parse_json(text, nullptr));
  // Reports records per second, which should come out about equal at 10000 and 80000 if parsing is
  // linear; a quadratic parser would show a rate about eight times lower at the larger size.
  state.SetItemsProcessed(state.iterations() * state.range(0));
}
BENCHMARK(BM_ParseLongArray)->Arg(10000)->Arg(80000)->Unit(benchmark::kMillisecond);

void BM_ParseManyKeys(benchmark::State& state) {
  std::string text = "{";
  // The index makes every key different, so the object really grows to N members. With N = 2 the
  // text ends as {"key0":1,"key1":1} once the last comma has become the brace.
  for (int64_t i = 0; i < state.range(0); ++i) text += "\"key" + std::to_string(i) + "\":1,";
  text.back() = '}';
  for (auto _ : state) benchmark::DoNotOptimize(engine::parse_json(text, nullptr));
  state.SetItemsProcessed(state.iterations() * state.range(0));
}
BENCHMARK(BM_ParseManyKeys)->Arg(10000)->Arg(80000)->Unit(benchmark::kMillisecond);

// The number of the first story icon with six result colors, once everything has loaded; 0
// (and the benchmark skipped) when there is none.
int LoadedSixColorIcon(Game& g, benchmark::State& state) {
  g.Start();
  g.Until([&] { return !g.levels->LevelDatasCandiesGameInfo.empty(); });
  const auto& levels = g.levels->LevelDatas();
  // Icon numbers start at 1 while the vector starts at 0: a match at index 0 returns 1, which
  // leaves 0 free to mean that none was found.
  for (size_t i = 0; i < levels.size(); ++i)
    if (levels[i].ResultColors.size() == 6) return int(i) + 1;
  state.SkipWithError("no story icon has six colors");
  return 0;
}

// An empty component whose only use is to have an object in the scene that can run the routine
// through start_routine.
class Host : public engine::Component {};

// The game is started and loaded once, before the loop, so the time covers only the routine and
// the frames ticked until its handle is done.
void BM_CurrentIconSixColors(benchmark::State& state) {
  if (!HaveData(state)) return;
  Game g;
  const int icon = LoadedSixColorIcon(g, state);
  if (!icon) return;
  // Set after loading and before the first request, so every iteration asks for the same icon.
  PlayerSaveManager::Instance()->SetIconNumber(icon);
  Host& host = g.scene->create_object("host").add_component<Host>();
  for (auto _ : state) {
    auto h = host.start_routine(g.game->GetCurrentLvlDataInfo(nullptr));
    g.Until([&] { return h.done(); });
  }
  auto info = g.game->CurrentLvlDataInfo();
  // Counts the images that actually arrived: one for Bn_Icon and one for each layer that is not
  // null. A complete six-color icon gives 7 in the label, and a smaller number shows that the time
  // covers less work.
  int loaded = info->Bn_Icon ? 1 : 0;
  for (auto& [color, layer] : info->ResultColors) loaded += layer ? 1 : 0;
  state.SetLabel(info->IconName + ", " + std::to_string(loaded) + " images");
}
BENCHMARK(BM_CurrentIconSixColors)->Unit(benchmark::kMillisecond);

// Returns the entry's whole contents, or an empty string when the archive has no such name. The
// caller relies on the empty result to try the next extension.
std::string Entry(zip_t* zip, const std::string& name) {
  zip_stat_t st;
  if (zip_stat(zip, name.c_str(), 0, &st) != 0) return {};
  std::string bytes(st.size, '\0');
  zip_file_t* f = zip_fopen(zip, name.c_str(), 0);
  zip_fread(f, bytes.data(), st.size);
  zip_fclose(f);
  return bytes;
}

// The encoded bytes are copied out of both archives before the loop, so neither zip access nor
// decompression is in the time, and the archives can be closed before decoding starts.
void BM_DecodeIconImages(benchmark::State& state) {
  if (!HaveData(state)) return;
  Game g;
  const int icon = LoadedSixColorIcon(g, state);
  if (!icon) return;
  const auto& record = g.levels->LevelDatas()[size_t(icon - 1)];
  int error = 0;
  zip_t* bn = zip_open((kData / "AssetBundles/bn_icons").c_str(), ZIP_RDONLY, &error);
  zip_t* parts = zip_open((kData / "AssetBundles/guessed_icons_parts").c_str(), ZIP_RDONLY, &error);
  std::vector<std::string> images;
  // The first extension found wins and ends the lambda. If neither exists nothing is added, so the
  // image count in the label drops below seven.
  auto add = [&](zip_t* zip, const std::string& name) {
    for (const char* ext : {".png", ".webp"}) {
      std::string bytes = Entry(zip, name + ext);
      if (!bytes.empty()) return images.push_back(bytes);
    }
  };
  // For a record with Frame "x" and result color 3, the names looked up are bn_x in the first
  // archive and 3_x in the second, each without its extension.
  add(bn, "bn_" + record.Frame);
  for (int c : record.ResultColors) add(parts, std::to_string(c) + "_" + record.Frame);
  zip_close(bn);
  zip_close(parts);
  for (auto _ : state) {
    for (const std::string& bytes : images)
      benchmark::DoNotOptimize(engine::decode_image(bytes.data(), bytes.size()));
  }
  state.SetLabel(std::to_string(images.size()) + " images");
}
BENCHMARK(BM_DecodeIconImages)->Unit(benchmark::kMillisecond);

}  // namespace
