// Settings of the online-service providers: ad identifiers and the house video's timing, the
// store page, the analytics file and collector, the remote configuration address, the catalogue's
// image limits, the local account. One table (services_settings.cpp) names every setting once; from
// it come the JSON keys, the environment variables and the command-line options, in this order of
// precedence, lowest first:
//
//   the defaults below
//   services.json in the app data folder, then in the user data folder  {"ad_fill_rate": 0.5}
//   environment TINTWISE_AD_FILL_RATE=0.5
//   command line --ad-fill-rate 0.5 (or --ad-fill-rate=0.5)
//
// The game binary strips its service options from the command line with take_services_options()
// before the engine parses the rest. docs/services.md lists every setting.
#pragma once

#include <filesystem>
#include <functional>
#include <string>
#include <vector>

namespace engine::services {

struct ServicesSettings {
  // Ads (the house network's identifiers: replace them with a real network's).
  std::string ad_app_id = "house-app-tintwise";
  std::string ad_rewarded_unit = "house-rewarded-tintwise";
  std::string ad_interstitial_unit = "house-interstitial-tintwise";
  double ad_load_seconds = 1.5;   // engine seconds from request to loaded (or failed)
  double ad_fill_rate = 1.0;      // share of loads that succeed, 0..1
  double ad_video_seconds = 5.0;  // the house video's length; the reward comes at its end
  std::string ad_reward_type = "coins";
  double ad_reward_amount = 1;
  long long ad_seed = -1;  // fill-rate draws; -1: taken from the world's random

  // The app's page in the store, opened by the rate-us prompt: https only; the app id and the
  // page language go into its query (percent-encoded).
  std::string store_page = "https://play.google.com/store/apps/details";
  std::string store_app_id = "com.tintwise.game";
  std::string store_page_language = "es";

  // Analytics.
  std::string analytics_file = "analytics.jsonl";  // in the user data folder; empty: no file
  std::string analytics_collector;                 // the insert address, http(s); empty: no posting
  int analytics_batch = 20;                        // records per posted batch
  double analytics_flush_seconds = 30;             // a batch not full is posted once this old
  // HTTP basic authentication for the insert address: never logged, never written by the game.
  std::string analytics_user, analytics_password;
  // Not a setting: what the game says it is, sent with every analytics row.
  std::string app_version;

  // Remote configuration: empty reads remote_config.json in the user data folder (a missing
  // file is an empty configuration); else a file path or an http(s) address.
  std::string remote_config;
  double remote_timeout_seconds = 15;
  long long catalogue_image_max_bytes = 2 * 1024 * 1024;
  int catalogue_image_max_side = 1024;  // pixels, either side

  // Local account and sign-in.
  std::string account_name;    // display name; empty: a generated "Player ####"
  bool signin_accepts = true;  // false: the game-services sign-in refuses (to test failures)
};

// One setting, as the table describes it.
struct SettingInfo {
  std::string key;     // JSON key, e.g. "ad_fill_rate"
  std::string option;  // "--ad-fill-rate"
  std::string env;     // "TINTWISE_AD_FILL_RATE"
  std::string help;
};
const std::vector<SettingInfo>& services_setting_infos();

// Sets one setting from text; returns why the text is not acceptable, or "" on success.
std::string set_services_setting(ServicesSettings& settings, const std::string& key,
                                 const std::string& value);

// Reads services.json files (a missing file is fine; a malformed one logs an error and is skipped,
// as is each bad value), then the environment.
ServicesSettings load_services_settings(const std::vector<std::filesystem::path>& files,
                                        ServicesSettings base = {});
void apply_services_environment(ServicesSettings& settings,
                                const std::function<const char*(const char*)>& getenv_fn);

// Removes the service options (and their values) from `args`, applying them. Returns "" or the
// error for a malformed value or a missing one.
std::string take_services_options(std::vector<std::string>& args, ServicesSettings& settings);
std::string services_options_help();

}  // namespace engine::services
