// The house ad network: a local AdsService that really plays a video, offline.
//
// A load takes `load_seconds` of engine time and succeeds with probability `fill_rate`
// (draws from its own seeded generator, so a seeded run repeats). show() puts a full-screen
// overlay above everything: a short animation, a countdown and a close button. When the
// countdown ends the video pays out (`rewarded`, with the configured type and amount); closing
// earlier grants nothing. The "Learn more" button reports leaving the application. Every
// notification is raised on the network's own thread (ServiceDispatcher), never inside the
// caller's call. The interstitial loads the same way and is never shown.
//
// Overlay objects (for scripts): "HouseVideo/Close", "HouseVideo/LearnMore",
// "HouseVideo/Countdown" (text), "HouseVideo/Screen/Progress" (fill).
#pragma once

#include <atomic>
#include <filesystem>
#include <memory>
#include <random>
#include <string>

#include "engine/core/world.h"
#include "engine/services/ad_dispatcher.h"
#include "engine/services/ads.h"

namespace engine::services {

struct HouseAdsOptions {
  double load_seconds = 1.5;
  double fill_rate = 1.0;
  double video_seconds = 5.0;
  Reward reward{"coins", 1};
  uint64_t seed = 1;
  std::filesystem::path font;  // the overlay's font; empty: labels draw nothing
};

class HouseRewardedVideo;

class HouseAds final : public AdsService {
 public:
  HouseAds(World& world, HouseAdsOptions options);
  ~HouseAds() override;

  void initialize(const std::string& app_id) override;
  RewardedVideo& rewarded_video() override;
  std::unique_ptr<InterstitialAd> create_interstitial(const std::string& unit_id) override;

  bool initialized() const { return initialized_; }
  ServiceDispatcher& dispatcher() { return dispatcher_; }
  // Draws one fill-rate outcome (any thread).
  bool fills();
  const HouseAdsOptions& options() const { return options_; }
  World& world() { return world_; }

 private:
  World& world_;
  HouseAdsOptions options_;
  ServiceDispatcher dispatcher_;
  std::mutex random_mutex_;
  std::mt19937_64 random_;
  std::atomic<bool> initialized_{false};
  std::shared_ptr<HouseRewardedVideo> video_;
};

}  // namespace engine::services
