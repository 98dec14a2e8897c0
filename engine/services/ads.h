// The advertising service as the game sees it: a process-wide rewarded-video handle and
// interstitial ads, each reporting through notifications raised on the service's own thread,
// as a real ad network does. Game code subscribes (service_signal.h) and hears them on the
// main thread, in the next frame.
//
//   AdsService& ads = *world.service<AdsService>();
//   ads.initialize(settings.ad_app_id);
//   RewardedVideo& video = ads.rewarded_video();
//   loaded = video.loaded.subscribe(*this, [this] { button->set_interactable(true); });
//   video.load(AdsService::default_request(), settings.ad_rewarded_unit);
//   if (video.is_loaded()) video.show();                 // main thread
#pragma once

#include <memory>
#include <string>

#include "engine/services/service_signal.h"

namespace engine::services {

// An ad request: the default one carries no targeting and no extras.
struct AdRequest {};

struct Reward {
  std::string type;
  double amount = 0;
};

class RewardedVideo {
 public:
  virtual ~RewardedVideo() = default;
  // Any thread. The answer comes as `loaded` or `failed_to_load`.
  virtual void load(const AdRequest& request, const std::string& unit_id) = 0;
  // Any thread.
  virtual bool is_loaded() const = 0;
  // Main thread; does nothing unless a video is loaded.
  virtual void show() = 0;

  ServiceSignal<> loaded;
  ServiceSignal<const std::string&> failed_to_load;  // the network's message
  ServiceSignal<> opening;
  ServiceSignal<> started;
  ServiceSignal<const Reward&> rewarded;
  ServiceSignal<> closed;
  ServiceSignal<> left_application;
};

class InterstitialAd {
 public:
  virtual ~InterstitialAd() = default;
  virtual void load(const AdRequest& request) = 0;
  virtual bool is_loaded() const = 0;

  ServiceSignal<> loaded;
  ServiceSignal<const std::string&> failed_to_load;
  ServiceSignal<> opening;
  ServiceSignal<> closed;
  ServiceSignal<> left_application;
};

class AdsService {
 public:
  virtual ~AdsService() = default;
  virtual void initialize(const std::string& app_id) = 0;
  // The one rewarded-video handle of the process.
  virtual RewardedVideo& rewarded_video() = 0;
  virtual std::unique_ptr<InterstitialAd> create_interstitial(const std::string& unit_id) = 0;
  static AdRequest default_request() { return {}; }
};

}  // namespace engine::services
