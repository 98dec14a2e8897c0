// The one owner of the rewarded-video service: initialises it at start-up, keeps one video
// requested, tells the screens whether a video is ready, shows it on request and passes the
// loaded, rewarded and closed notifications on to subscribed screens. It grants nothing
// itself. Also prepares an interstitial, which is never shown.
//
// The service raises its notifications on a thread of its own: the manager's handlers only
// write the two atomic flags and log; screen handlers added with the AddListener operations run
// on that thread too and must post their work to the main-thread queue.
#pragma once

#include <atomic>
#include <cstdint>
#include <functional>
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

  ListenerToken AddListenerToVideoReward(RewardHandler rewardHandler);
  void RemoveListenerToVideoReward(ListenerToken token);
  ListenerToken AddListenerToVideoRewardClosed(NotifyHandler rewardHandler);
  void RemoveListenerToVideoRewardClosed(ListenerToken token);
  ListenerToken AddListenerToVideoLoaded(NotifyHandler rewardHandler);
  void RemoveListenerToVideoLoaded(ListenerToken token);

  // How many rewarded-video loads were asked for (state dump, tests).
  int RequestCount() const { return requests; }
  const engine::services::InterstitialAd* Interstitial() const { return interstitial.get(); }

 protected:
  void on_destroy() override;

 private:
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
  // Written on the service's thread, read on the main thread.
  std::atomic<bool> videoLoadFailed{false};
  std::atomic<bool> adIsPlayingFlag{false};
  std::atomic<int> requests{0};
  std::vector<std::function<void()>> ownHandlers;
};

}  // namespace Tintwise::Core
