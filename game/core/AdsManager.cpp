/*
 * Connects the game to the advertising service and keeps a rewarded video requested. InitSdk reads
 * the settings, starts the service, then sets up the interstitial and the rewarded video, each
 * with its handlers attached before its first load. After that the notifications drive the state:
 * closing a video requests the next one, while a failed load only sets a flag that
 * CheckForVideoReady acts on. The manager's own subscriptions are held in ownHandlers and those of
 * the screens in a map by token; VideoListeners bundles three such tokens for one screen.
 */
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

// The order matters: the unit ids must be read before the two Init calls use them, and the service
// is initialised before anything is loaded. Without a service rewardBasedVideo stays null, so
// VideoRewardIsLoaded gives false and the AddListener calls return 0.
void AdsManager::InitSdk() {
  service = world().service<AdsService>();
  if (!service) {
    engine::log::error("AdsManager: no advertising service; videos stay unavailable");
    return;
  }
  // Stands in when no settings are registered. It is a local, so `settings` must not be kept
  // beyond this function; the ids are copied into members.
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
  // HandleOnInterstitialAdLoaded, ...FailedToLoad, ...Opened and ...LeavingApplication do
  // nothing; ...Closed asks for the next one.
  auto& ad = *interstitial;
  ownHandlers.push_back(ad.loaded.subscribe(*this, [] {}));
  ownHandlers.push_back(ad.failed_to_load.subscribe(*this, [](const std::string&) {}));
  ownHandlers.push_back(ad.opening.subscribe(*this, [] {}));
  // Each close starts another load through the same object, so these subscriptions are made once
  // and serve later loads too.
  ownHandlers.push_back(ad.closed.subscribe(*this, &AdsManager::RequestInterstitial));
  ownHandlers.push_back(ad.left_application.subscribe(*this, [] {}));
  RequestInterstitial();
}

void AdsManager::RequestInterstitial() {
  interstitialRequest = AdsService::default_request();
  interstitial->load(interstitialRequest);
}

void AdsManager::InitRewardVideo() {
  // The service hands out a reference and keeps the object; only the pointer is stored here,
  // unlike the interstitial, which this class owns.
  rewardBasedVideo = &service->rewarded_video();
  auto& v = *rewardBasedVideo;
  ownHandlers.push_back(v.loaded.subscribe(*this, &AdsManager::HandleRewardBasedVideoLoaded));
  ownHandlers.push_back(
      v.failed_to_load.subscribe(*this, &AdsManager::HandleRewardBasedVideoFailedToLoad));
  ownHandlers.push_back(v.opening.subscribe(*this, &AdsManager::HandleRewardBasedVideoOpened));
  ownHandlers.push_back(v.started.subscribe(*this, &AdsManager::HandleRewardBasedVideoStarted));
  ownHandlers.push_back(v.rewarded.subscribe(*this, &AdsManager::HandleRewardBasedVideoRewarded));
  ownHandlers.push_back(v.closed.subscribe(*this, &AdsManager::HandleRewardBasedVideoClosed));
  ownHandlers.push_back(
      v.left_application.subscribe(*this, &AdsManager::HandleRewardBasedVideoLeftApplication));
  RequestRewardBasedVideo();
}

bool AdsManager::VideoRewardIsLoaded() const {
  return rewardBasedVideo && rewardBasedVideo->is_loaded();
}

// True means that the video was asked to show, not that it was watched to the end; the reward
// arrives separately through the rewarded notification.
bool AdsManager::ShowRewardedVideo() {
  if (!VideoRewardIsLoaded()) return false;
  rewardBasedVideo->show();
  return true;
}

// Despite the name, this returns the video whether or not it is loaded, and null without a
// service. It is also where a failed load is retried: the flag stays set until a load succeeds, so
// each call before then sends another request.
engine::services::RewardedVideo* AdsManager::CheckForVideoReady() {
  if (videoLoadFailed) {
    adIsPlayingFlag = false;
    RequestRewardBasedVideo();
  }
  return rewardBasedVideo;
}

void AdsManager::RequestRewardBasedVideo() {
  engine::services::AdRequest request = AdsService::default_request();
  if (!rewardBasedVideo && service) rewardBasedVideo = &service->rewarded_video();
  if (!rewardBasedVideo) return;
  // Counted after the null check, so RequestCount() includes only loads really passed to the
  // video.
  ++requests;
  rewardBasedVideo->load(request, rewardedUnitId);
  engine::log::info("Vireo ads Video Reward request.");
}

template <class Signal, class Handler>
AdsManager::ListenerToken AdsManager::Listen(Signal& signal, const engine::Component& listener,
                                             Handler handler) {
  // Incremented before use, so the first token is 1 and 0 stays free to mean "not subscribed". The
  // map holds the connection, and erasing its entry ends the subscription.
  ListenerToken token = ++lastListener;
  listeners.emplace(token, signal.subscribe(listener, std::move(handler)));
  return token;
}

AdsManager::ListenerToken AdsManager::AddListenerToVideoReward(const engine::Component& listener,
                                                               RewardHandler h) {
  return rewardBasedVideo ? Listen(rewardBasedVideo->rewarded, listener, std::move(h)) : 0;
}
void AdsManager::RemoveListenerToVideoReward(ListenerToken t) {
  // Tokens are unique across the three signals, which share one map. Erasing 0 or a token already
  // removed does nothing.
  listeners.erase(t);
}
AdsManager::ListenerToken AdsManager::AddListenerToVideoRewardClosed(
    const engine::Component& listener, NotifyHandler h) {
  return rewardBasedVideo ? Listen(rewardBasedVideo->closed, listener, std::move(h)) : 0;
}
void AdsManager::RemoveListenerToVideoRewardClosed(ListenerToken t) {
  listeners.erase(t);
}
AdsManager::ListenerToken AdsManager::AddListenerToVideoLoaded(const engine::Component& listener,
                                                               NotifyHandler h) {
  return rewardBasedVideo ? Listen(rewardBasedVideo->loaded, listener, std::move(h)) : 0;
}
void AdsManager::RemoveListenerToVideoLoaded(ListenerToken t) {
  listeners.erase(t);
}

// ---- Notifications (main thread, the frame after the service raised them) -----------------------

void AdsManager::HandleRewardBasedVideoLoaded() {
  videoLoadFailed = false;
  engine::log::info("Vireo ads Video Reward Check: video loaded. ");
}
void AdsManager::HandleRewardBasedVideoFailedToLoad(const std::string& message) {
  videoLoadFailed = true;
  engine::log::info("Vireo ads Video Reward Check: failed to load. " + message);
}
void AdsManager::HandleRewardBasedVideoOpened() {
  // Stays true until the reward or the close arrives, whichever comes first; a video closed
  // without a reward is covered by the close handler.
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
  // The video just shown is used up, so the next is requested at once and has time to load before
  // a screen needs it.
  RequestRewardBasedVideo();
  adIsPlayingFlag = false;
  engine::log::info("Vireo ads Video Reward Check: video closed and requesting new one. ");
}
void AdsManager::HandleRewardBasedVideoLeftApplication() {
  engine::log::info("Vireo ads Video Reward Check: on video leaving application. ");
}

// ---- A screen's listeners ------------------------------------------------------------------

void VideoListeners::Register(AdsManager* manager, const engine::Component& screen,
                              AdsManager::RewardHandler onReward,
                              AdsManager::NotifyHandler onLoaded,
                              AdsManager::NotifyHandler onClosed) {
  // A second registration would overwrite the tokens, and the first handlers could then no longer
  // be removed through this object.
  if (!manager || ads) return;
  ads = manager;
  // These tokens are 0 when there is no rewarded video; Registered() is still true then, and
  // Remove copes with the zeros.
  reward = ads->AddListenerToVideoReward(screen, std::move(onReward));
  loaded = ads->AddListenerToVideoLoaded(screen, std::move(onLoaded));
  closed = ads->AddListenerToVideoRewardClosed(screen, std::move(onClosed));
}

void VideoListeners::Remove() {
  if (!ads) return;
  // The stored pointer is compared before it is followed, so a manager that has already gone is
  // not touched.
  if (AdsManager::Instance() == ads) {
    ads->RemoveListenerToVideoReward(reward);
    ads->RemoveListenerToVideoLoaded(loaded);
    ads->RemoveListenerToVideoRewardClosed(closed);
  }
  // Makes a repeated Remove harmless, as when the destructor follows an explicit call, and lets
  // Register work again.
  ads = nullptr;
}

}  // namespace Tintwise::Core
