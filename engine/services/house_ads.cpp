/*
 * Plays the part of an ad network without any connection. A load settles its outcome in the
 * caller's thread, then queues the answer on the dispatcher, whose thread sets the loaded flag and
 * raises the signal. Showing a video opens the overlay, which reports back through the report
 * functions here, and these queue their signals the same way. HouseAds owns the dispatcher, the
 * random generator and the one video handle that they share.
 */
#include "engine/services/house_ads.h"

#include <cmath>

#include "engine/core/log.h"
#include "engine/services/house_video_overlay.h"

namespace engine::services {

// ---- Rewarded video --------------------------------------------------------------------------

class HouseRewardedVideo final : public RewardedVideo,
                                 public std::enable_shared_from_this<HouseRewardedVideo> {
 public:
  explicit HouseRewardedVideo(HouseAds& network) : network_(network) {}

  void load(const AdRequest&, const std::string& unit_id) override {
    loaded_ = false;
    std::string why = unit_id.empty()           ? "no rewarded ad unit id in the settings"
                      : !network_.initialized() ? "the ad network is not initialized"
                                                : "";
    // A load refused for its settings takes no draw, so it does not shift the outcomes of later
    // loads in a seeded run.
    bool fill = why.empty() && network_.fills();
    if (why.empty() && !fill) why = "no fill: the house network has no video to offer now";
    network_.dispatcher().at(network_.options().load_seconds, [this, why] {
      if (!why.empty()) return failed_to_load.raise(why);
      loaded_ = true;
      loaded.raise();
    });
  }

  bool is_loaded() const override { return loaded_; }

  void show() override {
    // Tests and clears the flag in one step, so one loaded video gives one showing and a repeated
    // call returns here.
    if (!loaded_.exchange(false)) return;
    HouseVideoOverlay::open(network_.world(), weak_from_this(), network_.options().video_seconds,
                            network_.options().font);
    notify([](RewardedVideo& v) { v.opening.raise(); });
    notify([](RewardedVideo& v) { v.started.raise(); });
  }

  // Called by the overlay on the main thread.
  void played_to_end() {
    Reward reward = network_.options().reward;
    // The reward is captured by value because the signal is raised later, on the dispatcher's
    // thread.
    notify([reward](RewardedVideo& v) { v.rewarded.raise(reward); });
  }
  void closed_by_player() {
    notify([](RewardedVideo& v) { v.closed.raise(); });
  }
  void learn_more() {
    notify([](RewardedVideo& v) { v.left_application.raise(); });
  }

 private:
  void notify(std::function<void(RewardedVideo&)> raise) {
    // With no delay the signal is due at once, and signals queued at the same clock time keep
    // their calling order, so opening comes before started.
    network_.dispatcher().at(0, [this, raise = std::move(raise)] { raise(*this); });
  }
  HouseAds& network_;
  std::atomic<bool> loaded_{false};
};

void HouseVideoOverlay::report_end() {
  // The overlay holds only a weak handle, so a report that comes after the video is gone does
  // nothing.
  if (auto video = video_.lock()) static_cast<HouseRewardedVideo&>(*video).played_to_end();
}
void HouseVideoOverlay::report_close() {
  if (auto video = video_.lock()) static_cast<HouseRewardedVideo&>(*video).closed_by_player();
}
void HouseVideoOverlay::report_learn_more() {
  if (auto video = video_.lock()) static_cast<HouseRewardedVideo&>(*video).learn_more();
}

// ---- Interstitial ----------------------------------------------------------------------------

class HouseInterstitial final : public InterstitialAd {
 public:
  HouseInterstitial(HouseAds& network, std::string unit_id)
      : network_(network), unit_id_(std::move(unit_id)) {}
  ~HouseInterstitial() override { *alive_ = false; }

  void load(const AdRequest&) override {
    loaded_ = false;
    bool fill = !unit_id_.empty() && network_.initialized() && network_.fills();
    // The queued answer shares ownership of the flag, so it can still read it after the
    // interstitial is destroyed; reading alive_ through this would touch a dead object.
    std::shared_ptr<std::atomic<bool>> alive = alive_;
    network_.dispatcher().at(network_.options().load_seconds, [this, alive, fill] {
      if (!*alive) return;
      if (!fill) return failed_to_load.raise("no fill for the interstitial");
      loaded_ = true;
      loaded.raise();
    });
  }
  bool is_loaded() const override { return loaded_; }

 private:
  HouseAds& network_;
  std::string unit_id_;
  std::atomic<bool> loaded_{false};
  // The interstitial may go before a load it asked for is delivered.
  std::shared_ptr<std::atomic<bool>> alive_ = std::make_shared<std::atomic<bool>>(true);
};

// ---- Network ---------------------------------------------------------------------------------

HouseAds::HouseAds(World& world, HouseAdsOptions options)
    : world_(world),
      options_(std::move(options)),
      dispatcher_(world, "ads"),
      random_(options_.seed) {
  // Must be held by a shared_ptr, since show() hands the overlay a handle from weak_from_this().
  video_ = std::make_shared<HouseRewardedVideo>(*this);
}

HouseAds::~HouseAds() {
  // Members are destroyed in reverse order, video_ first, while queued callbacks hold a plain
  // pointer to it; stopping here drops them and ends the thread beforehand.
  dispatcher_.stop();
}

void HouseAds::initialize(const std::string& app_id) {
  if (app_id.empty()) {
    log::error("House ads: no ad account id in the settings (ad_app_id); videos will not load");
    return;
  }
  initialized_ = true;
  log::info("House ads: initialized for " + app_id);
}

RewardedVideo& HouseAds::rewarded_video() {
  return *video_;
}

std::unique_ptr<InterstitialAd> HouseAds::create_interstitial(const std::string& unit_id) {
  return std::make_unique<HouseInterstitial>(*this, unit_id);
}

bool HouseAds::fills() {
  // A rate of 1 or more fills without using up a draw. Otherwise the draw lies from 0 up to but
  // not including 1: at a rate of 0.25, 0.2 fills and 0.3 does not, and a rate of 0 never fills.
  if (options_.fill_rate >= 1) return true;
  std::lock_guard lock(random_mutex_);
  return std::uniform_real_distribution<double>(0, 1)(random_) < options_.fill_rate;
}

}  // namespace engine::services
