#include "game/core/RemoteConfigManager.h"

#include <charconv>
#include <cstdint>

#include <nlohmann/json.hpp>

#include "engine/core/log.h"
#include "engine/core/world.h"
#include "engine/io/url_opener.h"
#include "engine/io/web_request.h"
#include "engine/io/worker.h"
#include "engine/services/services_settings.h"
#include "game/core/PlayerSaveManager.h"

namespace Tintwise::Core {
namespace {

// The remotely configurable tuning fields, in key order: each key is its field's name.
struct TuningKey {
  const char* name;
  bool PlayerSaveManager::*flag;
  int PlayerSaveManager::*number;
};

using P = PlayerSaveManager;
const TuningKey kTuningKeys[] = {
    {"testIconNumbers", &P::testIconNumbers, nullptr},
    {"mainGameStartingIcon", nullptr, &P::mainGameStartingIcon},
    {"xmasStartingIcon", nullptr, &P::xmasStartingIcon},
    {"motorStartingIcon", nullptr, &P::motorStartingIcon},
    {"usaSportsStartingIcon", nullptr, &P::usaSportsStartingIcon},
    {"candiesStartingIcon", nullptr, &P::candiesStartingIcon},
    {"testLifes", &P::testLifes, nullptr},
    {"testInitLifes", nullptr, &P::testInitLifes},
    {"testPowerUps", &P::testPowerUps, nullptr},
    {"testHammerAmount", nullptr, &P::testHammerAmount},
    {"testPaintbrushAmount", nullptr, &P::testPaintbrushAmount},
    {"testChallenges", &P::testChallenges, nullptr},
    {"testTutorial", &P::testTutorial, nullptr},
    {"testIcons", &P::testIcons, nullptr},
    {"startingChallengeLifes", nullptr, &P::startingChallengeLifes},
    {"rouletteInitialWaitingTime", nullptr, &P::rouletteInitialWaitingTime},
    {"useWaitPerLevel", &P::useWaitPerLevel, nullptr},
    {"iconAmountToShowAd", nullptr, &P::iconAmountToShowAd},
};

const char* kRule = "-----------------------------";

}  // namespace

engine::services::RemoteConfig* RemoteConfigManager::Service() const {
  return world().service<engine::services::RemoteConfig>();
}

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
  if (!playerSaveManager->useRemoteConfig) co_return;
  engine::services::RemoteConfig* config = Service();
  config->activate();
  ApplyFetchedValues(*config);
  start_routine(LoadCrossPromotionData());
  playerSaveManager->SetDataValues();
}

bool RemoteConfigManager::ParseInt32(const std::string& text, int& out) {
  size_t begin = text.find_first_not_of(" \t\r\n"), end = text.find_last_not_of(" \t\r\n");
  if (begin == std::string::npos) return false;
  const char* first = text.data() + begin;
  const char* last = text.data() + end + 1;
  if (*first == '+') ++first;
  int32_t value = 0;
  auto [ptr, ec] = std::from_chars(first, last, value);
  if (ec != std::errc() || ptr != last) return false;
  out = value;
  return true;
}

void RemoteConfigManager::ApplyFetchedValues(engine::services::RemoteConfig& config) {
  for (const TuningKey& key : kTuningKeys) {
    engine::services::ConfigValue value = config.get_value(key.name);
    if (key.flag) {
      playerSaveManager->*key.flag = value.as_bool();
      continue;
    }
    int number = 0;
    if (!ParseInt32(value.text, number))
      engine::log::error(std::string("Remote configuration: ") + key.name +
                         " is not a whole number ('" + value.text + "'); it is set to 0");
    playerSaveManager->*key.number = number;
  }
}

engine::Routine RemoteConfigManager::LoadCrossPromotionData() {
  allCrossPromotiondata.clear();
  std::string json = Service() ? Service()->get_value(CROSS_PROMOTION_KEY).text : "";
  if (json.empty()) co_return;
  if (!BuildCatalogue(json)) co_return;
  co_await DownloadImages();
  crossPromotionLoaded = true;
  myAction.raise();
}

// Every entry of every group, in document order; nothing is kept unless the whole text is a
// catalogue.
bool RemoteConfigManager::BuildCatalogue(const std::string& json) {
  nlohmann::ordered_json doc =
      nlohmann::ordered_json::parse(json, nullptr, /*allow_exceptions=*/false);
  bool valid = doc.is_object();
  for (auto& [group, entries] : doc.items()) {
    valid = valid && entries.is_array();
    if (valid)
      for (auto& entry : entries) valid = valid && entry.is_object();
  }
  if (!valid) {
    engine::log::error(
        "Cross-promotion catalogue is not valid JSON of groups of entries; no catalogue");
    return false;
  }
  engine::log::info("--");
  for (auto& [group, entries] : doc.items()) {
    engine::log::info(kRule);
    int i = 0;
    for (auto& entry : entries) {
      auto text = [&](const char* k) {
        return entry.contains(k) && entry[k].is_string() ? entry[k].get<std::string>() : "";
      };
      CrossPromotionData data{text("name"), text("imageURL"), text("appURL")};
      std::string prefix = "allCrossPromotionData[" + std::to_string(i++) + "]";
      engine::log::info(prefix + ".name: " + data.name);
      engine::log::info(prefix + ".imageURL: " + data.imageURL);
      engine::log::info(prefix + ".appURL: " + data.appURL);
      if (!engine::UrlOpener::is_web_address(data.appURL))
        engine::log::error(prefix + ".appURL is not an http(s) address; it will not be opened");
      allCrossPromotiondata.push_back({std::move(data), nullptr});
    }
    engine::log::info(kRule);
  }
  return true;
}

engine::Routine RemoteConfigManager::DownloadImages() {
  engine::services::ServicesSettings defaults;
  const auto* settings = world().service<engine::services::ServicesSettings>();
  if (!settings) settings = &defaults;
  engine::WebOptions options;
  options.max_bytes = size_t(settings->catalogue_image_max_bytes);
  options.max_image_side = settings->catalogue_image_max_side;  // checked before decoding
  engine::Worker* worker = world().service<engine::Worker>();
  for (size_t i = 0; i < allCrossPromotiondata.size(); ++i) {
    std::string url = allCrossPromotiondata[i].data.imageURL;
    if (url.empty()) continue;
    // The address comes from remote configuration: never let it read this device's files.
    if (!engine::UrlOpener::is_web_address(url)) {
      engine::log::error("Cross-promotion image " + url +
                         " is not an http(s) address; not downloaded");
      continue;
    }
    if (!worker) {
      engine::log::error("Cross-promotion: no worker for image downloads");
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

bool RemoteConfigManager::OpenAppURL(engine::World& world, const CrossPromotionData& entry) {
  if (!engine::UrlOpener::is_web_address(entry.appURL)) {
    engine::log::error("Cross-promotion: refusing to open '" + entry.appURL +
                       "', not an http(s) address");
    return false;
  }
  engine::UrlOpener* opener = world.service<engine::UrlOpener>();
  return opener && opener->open(entry.appURL);
}

}  // namespace Tintwise::Core
