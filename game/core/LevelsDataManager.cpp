#include "game/core/LevelsDataManager.h"

#include <algorithm>
#include <charconv>
#include <cstdio>
#include <set>
#include <system_error>

#include "engine/core/log.h"
#include "engine/core/world.h"
#include "engine/io/data_folder.h"
#include "engine/io/prefs_store.h"
#include "engine/io/web_request.h"
#include "game/configs/GameNames.h"
#include "game/core/GameManager.h"
#include "game/core/LevelFile.h"
#include "game/core/PlayerSaveManager.h"
#include "game/core/StoreKeys.h"

namespace Tintwise::Core {

std::string ColorSpriteName(int colorIndex) {
  char name[64];
  std::snprintf(name, sizeof name, "Sprites/interface/colors/color%02d", colorIndex);
  return name;
}

namespace {
using M = LevelsDataManager;
}

const std::array<M::GameTypeLevels, 5> M::kGameTypeLevels = {{
    {GameType::DEFAULT, LEVELS_DATA_FILE_NAME, &M::levelDatas, &M::LevelDatasGameInfo},
    {GameType::XMAS, CHRISTMAS_FILE_NAME, &M::christmasLevelDatas, &M::LevelDatasXmasGameInfo},
    {GameType::MOTOR, MOTOR_FILE_NAME, &M::motorLevelDatas, &M::LevelDatasMotorGameInfo},
    {GameType::USA_SPORTS, USA_SPORTS_FILE_NAME, &M::usaSportsLevelDatas,
     &M::LevelDatasUsaSportsGameInfo},
    {GameType::CANDIES, CANDIES_FILE_NAME, &M::candiesLevelDatas, &M::LevelDatasCandiesGameInfo},
}};

const LevelsDataManager::GameTypeLevels* LevelsDataManager::ForGameType(GameType gameType) {
  for (const auto& row : kGameTypeLevels)
    if (row.type == gameType) return &row;
  return nullptr;
}

void LevelsDataManager::Init() {
  InitializableSingleton::Init();
  const auto* folders = world().service<engine::DataFolders>();
  dataFolder =
      folders ? folders->app_data : engine::default_app_data_folder(Configs::kGameFileName);
  ClearCatalogue();
  loading = start_routine(LoadLevelsData());
}

void LevelsDataManager::ClearCatalogue() {
  storyLoaded = false;
  challengesLoaded = false;
  for (const auto& row : kGameTypeLevels) {
    (this->*row.records).clear();
    (this->*row.table).clear();
  }
  colorSprites.clear();
  loadingStepsDone = 0;
}

void LevelsDataManager::Clear() {
  InitializableSingleton::Clear();
  levelDatas.clear();
  LevelDatasGameInfo.clear();
  colorSprites.clear();
}

engine::Routine LevelsDataManager::LoadColorSprites() {
  const auto* resources = world().service<engine::Resources>();
  const std::filesystem::path root = resources ? resources->root() : dataFolder / "Resources";
  engine::Worker* worker = Worker();
  // Decoded on the worker, so the start-up's first frame does not wait for 35 pictures; the
  // sprites are made here, on the main thread. Without a worker they are decoded in place.
  if (!worker) {
    const engine::Resources fallback(dataFolder);
    const engine::Resources& from = resources ? *resources : fallback;
    for (int n = 1; n <= kColorCount; ++n) colorSprites[n] = from.load_sprite(ColorSpriteName(n));
    LoadingStepDone();
    OnColorSpritesLoaded.raise();
    co_return;
  }
  using Decoded = std::vector<engine::Image>;
  auto decoded = std::make_shared<engine::AsyncResult<Decoded>>();
  worker->run(
      decoded,
      [root] {
        const engine::Resources from(root.parent_path());
        Decoded images;
        for (int n = 1; n <= kColorCount; ++n) images.push_back(from.decode(ColorSpriteName(n)));
        return images;
      },
      [decoded](Decoded images) { decoded->complete_with(std::move(images)); });
  co_await engine::wait_for(decoded);
  for (int n = 1; n <= kColorCount; ++n) {
    engine::Image& image = decoded->value()[static_cast<size_t>(n - 1)];
    colorSprites[n] =
        image.empty()
            ? nullptr
            : engine::Sprite::from_image(
                  std::filesystem::path(ColorSpriteName(n)).filename().string(), std::move(image));
  }
  LoadingStepDone();
  OnColorSpritesLoaded.raise();
}

engine::Worker* LevelsDataManager::Worker() {
  return world().service<engine::Worker>();
}

void LevelsDataManager::LoadingStepDone(int steps) {
  loadingStepsDone = std::min(loadingStepsDone + steps, LOADING_STEPS);
}

// ---- Loading ---------------------------------------------------------------------------------

namespace {

// A file over the cap is refused before it is read, not after.
std::optional<std::string> ReadLevelText(const std::string& path, std::string* error) {
  return engine::read_file(path, error, LevelFile::kMaxFileBytes);
}

}  // namespace

// The text is read (or fetched) and parsed on the worker: a level file of many megabytes must
// not hold up frames. The records are appended here, on the main thread.
engine::Routine LevelsDataManager::ReadLevelFile(std::string fileName,
                                                 std::vector<Pocos::LevelData>& target) {
  const std::string path = (dataFolder / fileName).string();
  engine::Worker* worker = Worker();
  if (!worker) {
    engine::log::error("Level file " + fileName +
                       " cannot be read (no worker thread is set up); its levels are left out.");
    co_return;
  }
  std::optional<std::string> text;
  std::string error;
  if (path.find("://") != std::string::npos) {
    // A data folder behind an address (a platform that serves its data that way).
    auto request = engine::WebRequest::get_text(*engine::WebWorker::of(world()), path);
    co_await engine::wait_for(request);
    if (request->failed())
      error = request->error();
    else
      text = std::move(request->value());
  }
  auto parsed = std::make_shared<engine::AsyncResult<std::vector<Pocos::LevelData>>>();
  bool queued = worker->run(
      parsed,
      [path, fileName, text = std::move(text), error]() mutable {
        if (!text) text = ReadLevelText(path, &error);
        if (!text) {
          engine::log::error("Level file " + fileName + " cannot be read (" + error +
                             "); its levels are left out.");
          return std::vector<Pocos::LevelData>();
        }
        return LevelFile::Parse(*text, fileName);
      },
      [parsed](std::vector<Pocos::LevelData> records) {
        parsed->complete_with(std::move(records));
      });
  if (!queued) co_return;  // shutting down
  co_await engine::wait_for(parsed);
  if (parsed->failed()) {
    engine::log::error("Level file " + fileName + " could not be parsed (" + parsed->error() +
                       "); its levels are left out.");
    co_return;
  }
  for (auto& level : parsed->value()) target.push_back(std::move(level));
}

engine::Routine LevelsDataManager::LoadLevelsData() {
  const int load = ++loadsStarted;
  co_await LoadColorSprites();
  co_await ReadLevelFile(LEVELS_DATA_FILE_NAME, levelDatas);
  LoadingStepDone();
  co_await LoadAssetsBundle();
  storyLoaded = true;
  OnLevelsLoaded.raise();
  if (load != loadsStarted) co_return;  // a handler reloaded the catalogue; that load goes on
  for (GameType type : kChallenges) co_await LoadChallenge(type);
  for (GameType type : kChallenges) *TableFor(type) = SortRandomLevelDatasChallenges(type);
  challengesLoaded = true;
  LoadingStepDone();
  OnChallengesLoaded.raise();
}

engine::Routine LevelsDataManager::LoadAssetsBundle() {
  // Each package on its own: a reload may have stopped a load between the two.
  if (bnIconsPackage && guessedIconsPackage) {
    LoadingStepDone(2);
    co_return;
  }
  engine::Worker* worker = Worker();
  if (!worker) {
    engine::log::error("No worker thread is set up; the icon packages cannot be opened.");
    LoadingStepDone(2);
    co_return;
  }
  if (!bnIconsPackage) {
    auto bn = engine::AssetPackage::open(*worker, ASSET_PACKAGES_BN_ICONS_PATH());
    co_await engine::wait_for(bn);
    bnIconsPackage = bn->value();
  }
  LoadingStepDone();
  if (!guessedIconsPackage) {
    auto parts = engine::AssetPackage::open(*worker, ASSET_PACKAGES_GUESSED_ICONS_PARTS_PATH());
    co_await engine::wait_for(parts);
    guessedIconsPackage = parts->value();
  }
  LoadingStepDone();
}

engine::Routine LevelsDataManager::LoadChallenge(GameType gameType) {
  const GameTypeLevels* row = ForGameType(gameType);
  if (!row) co_return;
  co_await ReadLevelFile(row->fileName, this->*row->records);
  SetLevelDatasInfo(this->*row->records, this->*row->table);
  LoadingStepDone();
}

engine::Routine LevelsDataManager::LoadChristmasData() {
  return LoadChallenge(GameType::XMAS);
}
engine::Routine LevelsDataManager::LoadMotorData() {
  return LoadChallenge(GameType::MOTOR);
}
engine::Routine LevelsDataManager::LoadUsaSportsData() {
  return LoadChallenge(GameType::USA_SPORTS);
}
engine::Routine LevelsDataManager::LoadCandiesData() {
  return LoadChallenge(GameType::CANDIES);
}

// ---- Assembly --------------------------------------------------------------------------------

std::shared_ptr<LevelDataInfo> LevelsDataManager::Assemble(const Pocos::LevelData& record) {
  auto info = std::make_shared<LevelDataInfo>();
  info->IconName = record.Frame;
  info->AvailableColors = record.AvailableColors;
  info->PressedColors = *record.AvailableColors;
  for (int color : record.ResultColors) info->ResultColors.Add(color);
  return info;
}

void LevelsDataManager::SetLevelDatasInfo(const std::vector<Pocos::LevelData>& list,
                                          LevelTable& table) {
  for (size_t i = 0; i < list.size(); ++i) table[static_cast<int>(i) + 1] = Assemble(list[i]);
}

std::shared_ptr<LevelDataInfo> LevelsDataManager::BuildAndGetLevelDataInfoByIndex(
    int lvlDataIndex) const {
  if (lvlDataIndex < 0 || lvlDataIndex >= static_cast<int>(levelDatas.size())) return nullptr;
  return Assemble(levelDatas[static_cast<size_t>(lvlDataIndex)]);
}

LevelTable* LevelsDataManager::TableFor(GameType gameType) {
  const GameTypeLevels* row = ForGameType(gameType);
  return row ? &(this->*row->table) : nullptr;
}

LevelTable& LevelsDataManager::CurrentLevelDatasInfo() {
  const GameManager* gm = GameManager::Instance();
  LevelTable* table = TableFor(gm ? gm->CurrentGameType() : GameType::DEFAULT);
  otherTable.clear();
  return table ? *table : otherTable;
}

void LevelsDataManager::ResetCurrentLvlDataPressedColors() {
  for (auto& [key, info] : CurrentLevelDatasInfo()) info->PressedColors = *info->AvailableColors;
}

void LevelsDataManager::ResetLevelsData() {
  // A load still under way would fill the emptied lists a second time: the new one replaces it.
  stop_routine(loading);
  ClearCatalogue();
  loading = start_routine(LoadLevelsData());
}

// ---- Challenge order -------------------------------------------------------------------------

// Picks uniformly among the keys left, as drawing from a bag does; the picked key's place is
// taken by the last one, so each pick costs the same however many keys there are.
std::string LevelsDataManager::DrawOrder(const LevelTable& table) {
  std::vector<int> keys;
  keys.reserve(table.size());
  for (auto& [key, info] : table) keys.push_back(key);
  std::string order;
  while (!keys.empty()) {
    size_t pick = static_cast<size_t>(world().random().range(0, static_cast<int>(keys.size())));
    order += std::to_string(keys[pick]);
    order += '_';
    keys[pick] = keys.back();
    keys.pop_back();
  }
  return order;
}

namespace {

// The table an order string gives, skipping pieces that are not keys of `current`. `repeated`:
// a key the string names twice (0 when none does), which would play one icon twice.
LevelTable ApplyOrder(const std::string& order, const LevelTable& current, bool& coversAll,
                      int& repeated) {
  repeated = 0;
  LevelTable ordered;
  std::set<int> seen;
  size_t start = 0;
  while (start <= order.size()) {
    size_t end = order.find('_', start);
    if (end == std::string::npos) end = order.size();
    std::string piece = order.substr(start, end - start);
    start = end + 1;
    if (piece.empty()) continue;
    int key = 0;
    const char* last = piece.data() + piece.size();
    if (auto [end, error] = std::from_chars(piece.data(), last, key);
        error != std::errc() || end != last)
      continue;
    auto it = current.find(key);
    if (it == current.end()) continue;
    if (!seen.insert(key).second) {
      if (!repeated) repeated = key;
      continue;
    }
    ordered[static_cast<int>(ordered.size()) + 1] = it->second;
  }
  coversAll = !repeated && !ordered.empty() && seen.size() == current.size();
  return ordered;
}

}  // namespace

LevelTable LevelsDataManager::SortRandomLevelDatasChallenges(GameType gameType) {
  const auto* keys = Keys::ForChallenge(gameType);
  LevelTable* current = TableFor(gameType);
  if (!keys || !current) return {};
  auto* save = PlayerSaveManager::Instance();
  std::string order = save ? save->PlayerData().*keys->sortedField : std::string();
  if (order.empty()) order = DrawOrder(*current);

  bool coversAll = false;
  int repeated = 0;
  LevelTable ordered = ApplyOrder(order, *current, coversAll, repeated);
  if (repeated) {
    // Not an order this game draws: a store edited or damaged.
    engine::log::error(std::string("The saved order of ") + keys->sortedIcons + " names icon " +
                       std::to_string(repeated) + " twice; a new order is drawn.");
  } else if (!coversAll && !current->empty()) {
    // The saved order no longer fits the level file (levels added or removed): draw anew.
    engine::log::info(std::string("The saved order of ") + keys->sortedIcons +
                      " does not fit its levels; a new order is drawn.");
  }
  if (!coversAll && !current->empty()) {
    order = DrawOrder(*current);
    ordered = ApplyOrder(order, *current, coversAll, repeated);
  }
  if (save) save->SaveChallengeOrder(gameType, order);
  return ordered;
}

// The new order is drawn over the file order, as the next start applies it: drawn over the lost
// order instead, its keys would name other icons after a restart. The icons are assembled
// afresh, with every press forgotten.
void LevelsDataManager::RenewChallengeIconsSort(GameType gameType) {
  const GameTypeLevels* row = ForGameType(gameType);
  if (!Keys::ForChallenge(gameType) || !row) return;
  LevelTable fileOrder;
  SetLevelDatasInfo(this->*row->records, fileOrder);
  *TableFor(gameType) = std::move(fileOrder);
  *TableFor(gameType) = SortRandomLevelDatasChallenges(gameType);
}

}  // namespace Tintwise::Core
