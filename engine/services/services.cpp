/*
 * Turns the settings into the options of the online services, builds the services and registers
 * them with the world under the interfaces game code asks for. The helpers map settings and data
 * folders to options; the constructor then builds the main services before it registers them, and
 * each registration records an undo for the destructor. The objects belong to this class while the
 * world gets plain pointers, so the undos have to run before the services are destroyed.
 */
#include "engine/services/services.h"

#include <SDL.h>

#include <cctype>
#include <filesystem>

#include "engine/ui/text.h"

namespace engine::services {
namespace {

HouseAdsOptions ads_options(World& world, const DataFolders& folders, const ServicesSettings& s) {
  HouseAdsOptions o;
  o.load_seconds = s.ad_load_seconds;
  o.fill_rate = s.ad_fill_rate;
  o.video_seconds = s.ad_video_seconds;
  o.reward = {s.ad_reward_type, s.ad_reward_amount};
  // A setting of 0 or more is used as it stands, so it can be repeated from run to run; a negative
  // one takes a draw from the world's random instead.
  o.seed = s.ad_seed >= 0 ? uint64_t(s.ad_seed) : uint64_t(world.random().range(0, 1 << 30));
  // The data folder's own font (the game's), else the system's copy of it.
  const auto shipped = folders.app_data / "Resources/Fonts/Comfortaa-Bold.ttf";
  o.font = std::filesystem::exists(shipped) ? shipped : ui::find_system_font("Comfortaa-Bold.ttf");
  return o;
}

LocalRemoteConfigOptions config_options(const DataFolders& folders, const ServicesSettings& s) {
  LocalRemoteConfigOptions o;
  o.source = s.remote_config.empty() ? (folders.user_data / "remote_config.json").string()
                                     : s.remote_config;
  // Set only for the default path in the user data folder, which need not exist; a source named in
  // the settings leaves it off.
  o.missing_file_is_empty = s.remote_config.empty();
  o.timeout_seconds = s.remote_timeout_seconds;
  return o;
}

LocalAnalyticsOptions analytics_options(const DataFolders& folders, const ServicesSettings& s,
                                        const LocalAccount& account) {
  LocalAnalyticsOptions o;
  // Joining an empty name would give the folder itself, so an empty setting leaves the file at its
  // default.
  if (!s.analytics_file.empty()) o.file = folders.user_data / s.analytics_file;
  o.collector = s.analytics_collector;
  o.outbox = folders.user_data / "analytics_outbox.jsonl";
  o.batch = s.analytics_batch;
  o.flush_seconds = s.analytics_flush_seconds;
  o.collector_user = s.analytics_user;
  o.collector_password = s.analytics_password;
  // The local account's id is stable per installation, signed in or not: the player a
  // publisher counts.
  o.user_id = account.user_id();
  o.version = s.app_version;
  std::string platform = SDL_GetPlatform();
  // "Windows" becomes "windows". The cast is needed because tolower is undefined for negative char
  // values.
  for (char& c : platform) c = char(std::tolower(static_cast<unsigned char>(c)));
  o.platform = platform;
  return o;
}

}  // namespace

// Callers name T, since deducing it from the pointer would register a service under its concrete
// class instead of its interface.
template <class T>
void Services::provide(T* service) {
  world_.set_service<T>(service);
  unregister_.push_back([this] { world_.set_service<T>(nullptr); });
}

Services::Services(World& world, const DataFolders& folders, Worker& worker, Worker& web,
                   ServicesSettings settings)
    : world_(world), settings_(std::move(settings)) {
  ads_ = std::make_unique<HouseAds>(world, ads_options(world, folders, settings_));
  // Built before the analytics, whose options read this account's user id.
  account_ = std::make_unique<LocalAccount>(
      world,
      LocalAccountOptions{folders.user_data, settings_.account_name, settings_.signin_accepts});
  analytics_ = std::make_unique<LocalAnalytics>(
      world, analytics_options(folders, settings_, *account_), &web);
  remote_config_ =
      std::make_unique<LocalRemoteConfig>(world, web, config_options(folders, settings_));
  platform_ = std::make_unique<LocalServicesPlatform>(worker, folders.user_data);
  messaging_ = std::make_unique<LocalMessaging>(world);

  provide<ServicesSettings>(&settings_);
  provide<AdsService>(ads_.get());
  provide<Analytics>(analytics_.get());
  provide<RemoteConfig>(remote_config_.get());
  provide<GameServicesClient>(account_.get());
  provide<AuthService>(account_.get());
  provide<ServicesPlatform>(platform_.get());
  provide<Messaging>(messaging_.get());
  // A store the world already has stays in place, and with no undo recorded for it, the destructor
  // leaves it registered too.
  if (!world.service<CredentialStore>()) {
    credentials_ = std::make_unique<CredentialStore>(folders.user_data / "credentials");
    provide<CredentialStore>(credentials_.get());
  }
  if (!world.service<UrlOpener>()) {
    url_opener_ = std::make_unique<UrlOpener>();
    provide<UrlOpener>(url_opener_.get());
  }
}

Services::~Services() {
  // Unregistering comes first, so the world no longer hands out these pointers once the objects
  // start to go.
  for (auto& undo : unregister_) undo();
  // A dependency check still on the worker runs its callback there: the platform waits for it
  // before the other services go.
  platform_.reset();
}

}  // namespace engine::services
