/*
 * Uses one table of member pointers in both directions: the current fields of PlayerSaveManager
 * are read out as defaults, and checked server values are written back through the same rows.
 * AfterManagersInit has to run first, because it sets the playerSaveManager pointer the later
 * steps rely on. Control then passes to FinishAsync, which waits for the fetch, applies the values
 * and starts the catalogue routine. That routine fills allCrossPromotiondata and then adds the
 * pictures to its entries in place, so entries can be present while crossPromotionLoaded is still
 * false.
 */
#include "game/core/RemoteConfigManager.h"

#include <charconv>
#include <cstdint>

#include "engine/core/json.h"
#include "engine/core/log.h"
#include "engine/core/world.h"
#include "engine/io/url_opener.h"
#include "engine/io/web_request.h"
#include "engine/io/worker.h"
#include "engine/services/services_settings.h"
#include "game/core/PlayerSaveManager.h"

namespace Tintwise::Core {
namespace {

// The remotely configurable tuning fields, in key order: each key is its field's name. A number
// outside its range is a broken or hostile server's, never a tuning choice: it is refused.
// Developer switches (the test modes, which rewrite the saved progress at start) are registered
// as defaults like the rest but only ever come from the local settings: a server that sends one
// is logged and ignored, so no server can wipe every player's progress.
struct TuningKey {
  const char* name;
  // A row sets either flag or number and leaves the other null. The loops test flag first and
  // otherwise go through number, so a row with neither would dereference a null member pointer.
  bool PlayerSaveManager::*flag;
  int PlayerSaveManager::*number;
  // Both bounds are inclusive and are read for number rows only.
  int min = 0, max = 0;
  bool developer = false;
};

using P = PlayerSaveManager;
constexpr int kMaxIcon = 100000;            // icon numbers, far beyond any catalogue
constexpr int kMaxLives = 100;              // lives a player starts with
constexpr int kMaxPowerUps = 1000;          // hammers, paintbrushes
constexpr int kMaxWaitSeconds = 7 * 86400;  // a week of waiting for the wheel
const TuningKey kTuningKeys[] = {
    {"testIconNumbers", &P::testIconNumbers, nullptr, 0, 0, true},
    {"mainGameStartingIcon", nullptr, &P::mainGameStartingIcon, 1, kMaxIcon},
    {"xmasStartingIcon", nullptr, &P::xmasStartingIcon, 1, kMaxIcon},
    {"motorStartingIcon", nullptr, &P::motorStartingIcon, 1, kMaxIcon},
    {"usaSportsStartingIcon", nullptr, &P::usaSportsStartingIcon, 1, kMaxIcon},
    {"candiesStartingIcon", nullptr, &P::candiesStartingIcon, 1, kMaxIcon},
    {"testLifes", &P::testLifes, nullptr, 0, 0, true},
    {"testInitLifes", nullptr, &P::testInitLifes, 0, kMaxLives},
    {"testPowerUps", &P::testPowerUps, nullptr, 0, 0, true},
    {"testHammerAmount", nullptr, &P::testHammerAmount, 0, kMaxPowerUps},
    {"testPaintbrushAmount", nullptr, &P::testPaintbrushAmount, 0, kMaxPowerUps},
    {"testChallenges", &P::testChallenges, nullptr, 0, 0, true},
    {"testTutorial", &P::testTutorial, nullptr, 0, 0, true},
    {"testIcons", &P::testIcons, nullptr, 0, 0, true},
    {"startingChallengeLifes", nullptr, &P::startingChallengeLifes, 1, kMaxLives},
    {"rouletteInitialWaitingTime", nullptr, &P::rouletteInitialWaitingTime, 0, kMaxWaitSeconds},
    {"useWaitPerLevel", &P::useWaitPerLevel, nullptr},
    {"iconAmountToShowAd", nullptr, &P::iconAmountToShowAd, 0, kMaxIcon},
};

// Why a fetched value cannot go into its field, or "" when it can (and is in `number`).
std::string NumberProblem(const TuningKey& key, const std::string& text, int& number) {
  // On a range failure number already holds the refused value, so the caller may use it only when
  // the result is empty. For startingChallengeLifes the text "0" parses, then gives "is outside
  // 1..100".
  if (!RemoteConfigManager::ParseInt32(text, number)) return "is not a whole number";
  if (number < key.min || number > key.max)
    return "is outside " + std::to_string(key.min) + ".." + std::to_string(key.max);
  return "";
}

const char* kRule = "-----------------------------";

}  // namespace

engine::services::RemoteConfig* RemoteConfigManager::Service() const {
  return world().service<engine::services::RemoteConfig>();
}

// The defaults are copied out of the fields before the fetch starts, so they hold the local
// settings and not values from the server. Clearing configValues first keeps a repeated call from
// listing each key twice.
void RemoteConfigManager::AfterManagersInit() {
  playerSaveManager = PlayerSaveManager::Instance();
  configValues.clear();
  engine::services::RemoteConfig* config = Service();
  if (!playerSaveManager || !config) {
    engine::log::error("RemoteConfigManager: no PlayerSaveManager or remote configuration service");
    return;
  }
  if (isDeveloperMode) {
    remoteConfigSet.developerMode = true;
    config->set_developer_mode(true);
  }
  AddDefaultConfigValues();
  config->set_defaults(configValues);
  GetRemoteConfigValues();
}

void RemoteConfigManager::AddDefaultConfigValues() {
  for (const TuningKey& key : kTuningKeys) {
    if (key.flag)
      configValues.emplace_back(key.name, playerSaveManager->*key.flag);
    else
      configValues.emplace_back(key.name, playerSaveManager->*key.number);
  }
}

void RemoteConfigManager::GetRemoteConfigValues() {
  std::shared_ptr<engine::AsyncOperation> fetch = Service()->fetch(/*cache_expiry_seconds=*/0);
  if (!fetch->is_done()) start_routine(FinishAsync(fetch));
}

engine::Routine RemoteConfigManager::FinishAsync(std::shared_ptr<engine::AsyncOperation> _task) {
  co_await engine::wait_for(_task);
  if (_task->failed()) {
    engine::log::error("Remote configuration fetch failed: " + _task->error());
    co_return;
  }
  // With remote configuration switched off the routine stops here even after a successful fetch:
  // nothing is activated, no field changes and no catalogue is loaded.
  if (!playerSaveManager->useRemoteConfig) co_return;
  engine::services::RemoteConfig* config = Service();
  config->activate();
  ApplyFetchedValues(*config);
  start_routine(LoadCrossPromotionData());
  // Comes after ApplyFetchedValues because the record is rebuilt from the tuning fields, which
  // must already hold their new values.
  playerSaveManager->SetDataValues();
}

// Trims surrounding blanks, then requires the rest to be one 32-bit decimal number: " +7 " gives
// 7, while "12a" stops before the end and "3000000000" overflows, so both are refused. On failure
// out is left untouched.
bool RemoteConfigManager::ParseInt32(const std::string& text, int& out) {
  size_t begin = text.find_first_not_of(" \t\r\n"), end = text.find_last_not_of(" \t\r\n");
  // Blank text must leave here, since begin and end are both npos and the pointer arithmetic below
  // would be meaningless.
  if (begin == std::string::npos) return false;
  const char* first = text.data() + begin;
  const char* last = text.data() + end + 1;
  // std::from_chars accepts a minus sign but no plus sign, so the plus is stepped over by hand.
  if (*first == '+') ++first;
  int32_t value = 0;
  auto [ptr, ec] = std::from_chars(first, last, value);
  if (ec != std::errc() || ptr != last) return false;
  out = value;
  return true;
}

// A bad value leaves its field as it was (the default the service was given), so a broken
// server can never start a player with 0 lives.
void RemoteConfigManager::ApplyFetchedValues(engine::services::RemoteConfig& config) {
  engine::log::FileErrors errors("Remote configuration");
  for (const TuningKey& key : kTuningKeys) {
    engine::services::ConfigValue value = config.get_value(key.name);
    if (key.developer) {
      // Only a value whose source is Remote is logged; a developer switch that merely comes back
      // as its registered default is skipped silently.
      if (value.source == engine::services::ConfigValue::Source::Remote)
        engine::log::error(std::string("Remote configuration: the server sends the developer "
                                       "switch ") +
                           key.name + " ('" + engine::log::excerpt(value.text) +
                           "'); developer switches come from the local settings only, it keeps "
                           "its value");
      continue;
    }
    std::string why;
    if (key.flag) {
      if (std::optional<bool> on = value.read_bool())
        playerSaveManager->*key.flag = *on;
      else
        why = "is not true or false";
    } else {
      // Parsed into a local first, because NumberProblem can leave an out-of-range number behind;
      // the field is written only once the reason is empty.
      int number = 0;
      why = NumberProblem(key, value.text, number);
      if (why.empty()) playerSaveManager->*key.number = number;
    }
    if (!why.empty())
      errors.error(std::string("Remote configuration: ") + key.name + " " + why + " ('" +
                   engine::log::excerpt(value.text) + "'); it keeps its value");
  }
}

engine::Routine RemoteConfigManager::LoadCrossPromotionData() {
  allCrossPromotiondata.clear();
  std::string json = Service() ? Service()->get_value(CROSS_PROMOTION_KEY).text : "";
  // Without catalogue text the routine ends quietly: crossPromotionLoaded is not set and myAction
  // is not raised, as on the error exits below.
  if (json.empty()) co_return;
  engine::Worker* worker = world().service<engine::Worker>();
  if (!worker) {
    engine::log::error("Cross-promotion: no worker to read the catalogue on");
    co_return;
  }
  // A catalogue of thousands of entries would stall a frame: it is parsed on the worker.
  auto parsed = std::make_shared<engine::AsyncResult<std::optional<Catalogue>>>();
  // The text is moved into the job, so the worker reads its own copy. The completion callback
  // shares ownership of parsed, which this routine waits on.
  if (!worker->run(
          parsed, [json = std::move(json)] { return ParseCatalogue(json); },
          [parsed](std::optional<Catalogue> catalogue) {
            parsed->complete_with(std::move(catalogue));
          }))
    co_return;
  co_await engine::wait_for(parsed);
  // Two different failures meet here: the job itself failed, or it ran and ParseCatalogue returned
  // nothing because the text had the wrong shape.
  if (parsed->failed() || !parsed->value()) {
    engine::log::error(
        "Cross-promotion catalogue is not valid JSON of groups of entries; no catalogue");
    co_return;
  }
  BuildCatalogue(*parsed->value());
  co_await DownloadImages();
  // Set before the event is raised, so a handler that checks the flag already finds it true.
  // Pictures that failed to download do not prevent this.
  crossPromotionLoaded = true;
  myAction.raise();
}

// Every entry of every group, in document order; nothing unless the whole text is a catalogue.
std::optional<RemoteConfigManager::Catalogue> RemoteConfigManager::ParseCatalogue(
    const std::string& json) {
  std::string why;
  // Text that does not parse becomes an empty document, which is not an object, so it fails the
  // same validity test as JSON of the wrong shape.
  engine::JsonDocument doc = engine::parse_json(json, &why).value_or(engine::JsonDocument());
  bool valid = doc.is_object();
  for (auto& [group, entries] : doc.items()) {
    valid = valid && entries.is_array();
    if (valid)
      for (auto& entry : entries) valid = valid && entry.is_object();
  }
  if (!valid) return std::nullopt;
  Catalogue catalogue;
  // A second pass, begun only after the whole text has been checked, so one malformed group
  // rejects everything and no partial catalogue is returned.
  for (auto& [group, entries] : doc.items()) {
    std::vector<CrossPromotionData>& out = catalogue.emplace_back();
    for (auto& entry : entries) {
      // A missing or non-string field becomes an empty string instead of rejecting the entry: a
      // name given as the number 5 is read as "".
      auto text = [&](const char* k) {
        return entry.contains(k) && entry[k].is_string() ? entry[k].get<std::string>() : "";
      };
      out.push_back({text("name"), text("imageURL"), text("appURL")});
    }
  }
  return catalogue;
}

// Flattens the groups into allCrossPromotiondata and moves the entries out, so the catalogue
// passed in is spent afterwards. An entry with a bad appURL is still added, since OpenAppURL
// checks the address again.
void RemoteConfigManager::BuildCatalogue(Catalogue& catalogue) {
  engine::log::info("--");
  engine::log::FileErrors errors("Cross-promotion catalogue");
  for (std::vector<CrossPromotionData>& entries : catalogue) {
    engine::log::info(kRule);
    // Restarts with each group, so the index in the log is the position within the group, not
    // within the flattened list.
    int i = 0;
    for (CrossPromotionData& data : entries) {
      std::string prefix = "allCrossPromotionData[" + std::to_string(i++) + "]";
      engine::log::info(prefix + ".name: " + engine::log::excerpt(data.name));
      engine::log::info(prefix + ".imageURL: " + engine::UrlOpener::for_log(data.imageURL));
      engine::log::info(prefix + ".appURL: " + engine::UrlOpener::for_log(data.appURL));
      if (!engine::UrlOpener::is_web_address(data.appURL))
        errors.error(prefix + ".appURL is not an http(s) address; it will not be opened");
      // The move comes last because the log lines above still read data. The sprite stays null
      // until DownloadImages fills it in.
      allCrossPromotiondata.push_back({std::move(data), nullptr});
    }
    engine::log::info(kRule);
  }
}

engine::Routine RemoteConfigManager::DownloadImages() {
  engine::services::ServicesSettings defaults;
  const auto* settings = world().service<engine::services::ServicesSettings>();
  if (!settings) settings = &defaults;
  engine::WebOptions options;
  options.max_bytes = size_t(settings->catalogue_image_max_bytes);
  options.max_image_side = settings->catalogue_image_max_side;  // checked before decoding
  engine::Worker* worker = engine::WebWorker::of(world());
  for (size_t i = 0; i < allCrossPromotiondata.size(); ++i) {
    // The address is copied and the entry is reached by index again after the wait, so no
    // reference into the vector is held while the routine is suspended.
    std::string url = allCrossPromotiondata[i].data.imageURL;
    if (url.empty()) continue;
    // The address comes from remote configuration: never let it read this device's files.
    if (!engine::UrlOpener::is_web_address(url)) {
      engine::log::error("Cross-promotion image " + engine::UrlOpener::for_log(url) +
                         " is not an http(s) address; not downloaded");
      continue;
    }
    if (!worker) {
      engine::log::error("Cross-promotion: no worker for image downloads");
      // Ends the loop, where the other failures only skip an entry: without a worker no later
      // image could be downloaded either, and the error is logged once.
      break;
    }
    auto request = engine::WebRequest::get_image(*worker, url, options);
    co_await engine::wait_for(request);
    if (request->failed()) {
      engine::log::error(request->error());
      continue;
    }
    allCrossPromotiondata[i].sprite = request->value();
  }
}

// Returns false when the address is refused, when the world has no opener, or when the opener
// reports failure; only the refusal is logged here.
bool RemoteConfigManager::OpenAppURL(engine::World& world, const CrossPromotionData& entry) {
  if (!engine::UrlOpener::is_web_address(entry.appURL)) {
    engine::log::error("Cross-promotion: refusing to open '" +
                       engine::UrlOpener::for_log(entry.appURL) + "', not an http(s) address");
    return false;
  }
  engine::UrlOpener* opener = world.service<engine::UrlOpener>();
  return opener && opener->open(entry.appURL);
}

}  // namespace Tintwise::Core
