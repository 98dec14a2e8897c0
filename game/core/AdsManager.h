// The one owner of the rewarded-video service: initialises it at start-up, keeps one video
// requested, tells the screens whether a video is ready, shows it on request and passes the
// loaded, rewarded and closed notifications on to subscribed screens. It grants nothing
// itself. Also prepares an interstitial, which is never shown.
//
// The service raises its notifications on a thread of its own; they reach the manager's
// handlers and the screens' (the AddListener operations) on the main thread, in the next
// frame, so a screen's handler may grant a reward or refresh its buttons at once. A listener
// whose component has been destroyed, or that was removed, is not called.
#pragma once

#include <cstdint>
#include <functional>
#include <map>
#include <memory>
#include <string>
#include <vector>

#include "engine/services/ads.h"
#include "game/frame/InitializableBehaviour.h"

namespace Tintwise::Core {

class AdsManager : public Utils::InitializableSingleton<AdsManager> {
 public:
  static constexpr const char* kFullTypeName = "Tintwise.Core.AdsManager";
  using RewardHandler = std::function<void(const engine::services::Reward&)>;
  using NotifyHandler = std::function<void()>;
  using ListenerToken = uint64_t;

  void AfterManagersInit() override;

  bool VideoLoadFailed() const { return videoLoadFailed; }
  bool adIsPlaying() const { return adIsPlayingFlag; }
  bool VideoRewardIsLoaded() const;
  bool ShowRewardedVideo();
  engine::services::RewardedVideo* CheckForVideoReady();
  void RequestRewardBasedVideo();

  // `listener` is the screen the handler belongs to: once it is destroyed the handler is not
  // called. Tokens are never 0; 0 means there was no video service to listen to.
  ListenerToken AddListenerToVideoReward(const engine::Component& listener,
                                         RewardHandler rewardHandler);
  void RemoveListenerToVideoReward(ListenerToken token);
  ListenerToken AddListenerToVideoRewardClosed(const engine::Component& listener,
                                               NotifyHandler rewardHandler);
  void RemoveListenerToVideoRewardClosed(ListenerToken token);
  ListenerToken AddListenerToVideoLoaded(const engine::Component& listener,
                                         NotifyHandler rewardHandler);
  void RemoveListenerToVideoLoaded(ListenerToken token);

  // How many rewarded-video loads were asked for (state dump, tests).
  int RequestCount() const { return requests; }
  const engine::services::InterstitialAd* Interstitial() const { return interstitial.get(); }

 private:
  template <class Signal, class Handler>
  ListenerToken Listen(Signal& signal, const engine::Component& listener, Handler handler);
  void InitSdk();
  void InitInterstitial();
  void InitRewardVideo();
  void RequestInterstitial();

  void HandleRewardBasedVideoLoaded();
  void HandleRewardBasedVideoFailedToLoad(const std::string& message);
  void HandleRewardBasedVideoOpened();
  void HandleRewardBasedVideoStarted();
  void HandleRewardBasedVideoRewarded(const engine::services::Reward& reward);
  void HandleRewardBasedVideoClosed();
  void HandleRewardBasedVideoLeftApplication();

  engine::services::AdsService* service = nullptr;
  engine::services::RewardedVideo* rewardBasedVideo = nullptr;
  std::unique_ptr<engine::services::InterstitialAd> interstitial;
  engine::services::AdRequest interstitialRequest;
  std::string rewardedUnitId, interstitialUnitId;
  bool videoLoadFailed = false;
  bool adIsPlayingFlag = false;
  int requests = 0;
  std::vector<engine::services::ServiceConnection> ownHandlers;
  std::map<ListenerToken, engine::services::ServiceConnection> listeners;
  ListenerToken lastListener = 0;
};

// The rewarded-video notices a screen with video buttons listens to (reward, loaded, closed),
// registered once and removed together; the screen keeps one as a member.
class VideoListeners {
 public:
  VideoListeners() = default;
  VideoListeners(const VideoListeners&) = delete;
  VideoListeners& operator=(const VideoListeners&) = delete;
  ~VideoListeners() { Remove(); }

  bool Registered() const { return ads != nullptr; }
  // Does nothing without a manager or when already registered.
  void Register(AdsManager* manager, const engine::Component& screen,
                AdsManager::RewardHandler onReward, AdsManager::NotifyHandler onLoaded,
                AdsManager::NotifyHandler onClosed);
  // Only while that manager is still the one running: at shutdown it may be gone.
  void Remove();

 private:
  AdsManager* ads = nullptr;
  AdsManager::ListenerToken reward = 0, loaded = 0, closed = 0;
};

}  // namespace Tintwise::Core
