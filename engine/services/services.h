// The online services of one run, made from the settings and registered as world services, so
// game code reaches them as world.service<AdsService>(), world.service<Analytics>(), ... :
//
//   services::ServicesSettings settings = services::load_services_settings(
//       {folders.app_data / "services.json", folders.user_data / "services.json"});
//   services::take_services_options(args, settings);           // before the app's own parser
//   auto online = std::make_unique<services::Services>(world, folders, worker, settings);
//   app.add_dump_section("analytics", [&] { return online->analytics().dump(); });
//
// Also registered: the ServicesSettings themselves, a CredentialStore (user data/credentials)
// and a UrlOpener, unless the world has them already. Destroy it before the worker and the world;
// it unregisters what it registered.
#pragma once

#include <memory>

#include "engine/core/world.h"
#include "engine/io/credential_store.h"
#include "engine/io/data_folder.h"
#include "engine/io/url_opener.h"
#include "engine/io/worker.h"
#include "engine/services/house_ads.h"
#include "engine/services/local_accounts.h"
#include "engine/services/local_analytics.h"
#include "engine/services/local_remote_config.h"
#include "engine/services/services_settings.h"

namespace engine::services {

class Services {
 public:
  // `worker` reads files (the services' dependency check); `web` makes the web requests: the
  // remote configuration and the analytics posts.
  Services(World& world, const DataFolders& folders, Worker& worker, Worker& web,
           ServicesSettings settings);
  ~Services();
  Services(const Services&) = delete;
  Services& operator=(const Services&) = delete;

  const ServicesSettings& settings() const { return settings_; }
  HouseAds& ads() { return *ads_; }
  LocalAnalytics& analytics() { return *analytics_; }
  LocalRemoteConfig& remote_config() { return *remote_config_; }
  LocalAccount& account() { return *account_; }
  LocalServicesPlatform& platform() { return *platform_; }
  LocalMessaging& messaging() { return *messaging_; }

 private:
  template <class T>
  void provide(T* service);

  World& world_;
  ServicesSettings settings_;
  std::unique_ptr<HouseAds> ads_;
  std::unique_ptr<LocalAnalytics> analytics_;
  std::unique_ptr<LocalRemoteConfig> remote_config_;
  std::unique_ptr<LocalAccount> account_;
  std::unique_ptr<LocalServicesPlatform> platform_;
  std::unique_ptr<LocalMessaging> messaging_;
  std::unique_ptr<CredentialStore> credentials_;
  std::unique_ptr<UrlOpener> url_opener_;
  std::vector<std::function<void()>> unregister_;
};

}  // namespace engine::services
