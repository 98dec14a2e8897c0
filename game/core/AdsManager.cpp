#include "game/core/AdsManager.h"

#include <sstream>

#include "engine/core/log.h"
#include "engine/core/world.h"
#include "engine/services/services_settings.h"

namespace Tintwise::Core {

using engine::services::AdsService;

void AdsManager::AfterManagersInit() {
  InitSdk();
}

// The manager keeps its handlers for the whole run; a manager torn down with its world (tests)
// takes them off the process-wide handle, so the service never calls into a dead manager.
void AdsManager::on_destroy() {
  for (auto& remove : ownHandlers) remove();
  ownHandlers.clear();
  InitializableSingleton::on_destroy();
}

void AdsManager::InitSdk() {
  service = world().service<AdsService>();
  if (!service) {
    engine::log::error("AdsManager: no advertising service; videos stay unavailable");
    return;
  }
  engine::services::ServicesSettings defaults;
  const auto* settings = world().service<engine::services::ServicesSettings>();
  if (!settings) settings = &defaults;
  rewardedUnitId = settings->ad_rewarded_unit;
  interstitialUnitId = settings->ad_interstitial_unit;
  service->initialize(settings->ad_app_id);
  InitInterstitial();
  InitRewardVideo();
  adIsPlayingFlag = false;
}

void AdsManager::InitInterstitial() {
  interstitial = service->create_interstitial(interstitialUnitId);
  interstitial->loaded.add([] {});                              // HandleOnInterstitialAdLoaded
  interstitial->failed_to_load.add([](const std::string&) {});  // ...FailedToLoad
  interstitial->opening.add([] {});                             // ...Opened
  interstitial->closed.add([this] { RequestInterstitial(); });  // ...Closed
  interstitial->left_application.add([] {});                    // ...LeavingApplication
  RequestInterstitial();
}

void AdsManager::RequestInterstitial() {
  interstitialRequest = AdsService::default_request();
  interstitial->load(interstitialRequest);
}

void AdsManager::InitRewardVideo() {
  rewardBasedVideo = &service->rewarded_video();
  auto& v = *rewardBasedVideo;
  auto keep = [this](auto& signal, auto token) {
    ownHandlers.push_back([&signal, token] { signal.remove(token); });
  };
  keep(v.loaded, v.loaded.add([this] { HandleRewardBasedVideoLoaded(); }));
  keep(v.failed_to_load, v.failed_to_load.add([this](const std::string& m) {
    HandleRewardBasedVideoFailedToLoad(m);
  }));
  keep(v.opening, v.opening.add([this] { HandleRewardBasedVideoOpened(); }));
  keep(v.started, v.started.add([this] { HandleRewardBasedVideoStarted(); }));
  keep(v.rewarded, v.rewarded.add([this](const engine::services::Reward& r) {
    HandleRewardBasedVideoRewarded(r);
  }));
  keep(v.closed, v.closed.add([this] { HandleRewardBasedVideoClosed(); }));
  keep(v.left_application,
       v.left_application.add([this] { HandleRewardBasedVideoLeftApplication(); }));
  RequestRewardBasedVideo();
}

bool AdsManager::VideoRewardIsLoaded() const {
  return rewardBasedVideo && rewardBasedVideo->is_loaded();
}

bool AdsManager::ShowRewardedVideo() {
  if (!VideoRewardIsLoaded()) return false;
  rewardBasedVideo->show();
  return true;
}

engine::services::RewardedVideo* AdsManager::CheckForVideoReady() {
  if (videoLoadFailed) {
    adIsPlayingFlag = false;
    RequestRewardBasedVideo();
  }
  return rewardBasedVideo;
}

// May run on the service's thread (from the closed notification).
void AdsManager::RequestRewardBasedVideo() {
  engine::services::AdRequest request = AdsService::default_request();
  if (!rewardBasedVideo && service) rewardBasedVideo = &service->rewarded_video();
  if (!rewardBasedVideo) return;
  ++requests;
  rewardBasedVideo->load(request, rewardedUnitId);
  engine::log::info("Vireo ads Video Reward request.");
}

AdsManager::ListenerToken AdsManager::AddListenerToVideoReward(RewardHandler h) {
  return rewardBasedVideo ? rewardBasedVideo->rewarded.add(std::move(h)) : 0;
}
void AdsManager::RemoveListenerToVideoReward(ListenerToken t) {
  if (rewardBasedVideo) rewardBasedVideo->rewarded.remove(t);
}
AdsManager::ListenerToken AdsManager::AddListenerToVideoRewardClosed(NotifyHandler h) {
  return rewardBasedVideo ? rewardBasedVideo->closed.add(std::move(h)) : 0;
}
void AdsManager::RemoveListenerToVideoRewardClosed(ListenerToken t) {
  if (rewardBasedVideo) rewardBasedVideo->closed.remove(t);
}
AdsManager::ListenerToken AdsManager::AddListenerToVideoLoaded(NotifyHandler h) {
  return rewardBasedVideo ? rewardBasedVideo->loaded.add(std::move(h)) : 0;
}
void AdsManager::RemoveListenerToVideoLoaded(ListenerToken t) {
  if (rewardBasedVideo) rewardBasedVideo->loaded.remove(t);
}

// ---- Notifications (the service's thread) ------------------------------------------------------

void AdsManager::HandleRewardBasedVideoLoaded() {
  videoLoadFailed = false;
  engine::log::info("Vireo ads Video Reward Check: video loaded. ");
}
void AdsManager::HandleRewardBasedVideoFailedToLoad(const std::string& message) {
  videoLoadFailed = true;
  engine::log::info("Vireo ads Video Reward Check: failed to load. " + message);
}
void AdsManager::HandleRewardBasedVideoOpened() {
  adIsPlayingFlag = true;
  engine::log::info("Vireo ads Video Reward Check: video opened. ");
}
void AdsManager::HandleRewardBasedVideoStarted() {
  engine::log::info("Vireo ads Video Reward Check: video started. ");
}
void AdsManager::HandleRewardBasedVideoRewarded(const engine::services::Reward& reward) {
  adIsPlayingFlag = false;
  std::ostringstream amount;
  amount << reward.amount;
  engine::log::info("Type: " + reward.type + " Amount: " + amount.str());
}
void AdsManager::HandleRewardBasedVideoClosed() {
  RequestRewardBasedVideo();
  adIsPlayingFlag = false;
  engine::log::info("Vireo ads Video Reward Check: video closed and requesting new one. ");
}
void AdsManager::HandleRewardBasedVideoLeftApplication() {
  engine::log::info("Vireo ads Video Reward Check: on video leaving application. ");
}

}  // namespace Tintwise::Core
