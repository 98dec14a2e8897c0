// AdsManager's state machine over the house network, whose notifications really are raised on
// the network's own thread and reach the manager and the screens on the main thread.
#include <gtest/gtest.h>

#include <thread>

#include "engine/services/house_video_overlay.h"
#include "services_fixture.h"

namespace {

using testing_support::tick_until;

// Plays the ads manager through load, show, reward, close and failure by ticking a game world, and
// judges it by its request count, its playing flag and counters in listeners. A test begins with
// start_ads, which writes the ad settings before start_game runs, so later changes to the settings
// are not what is tested. After that it waits with tick_until or frames, because a notification
// takes effect in a later frame. Two tests raise a notification on a thread of their own and join
// it before ticking, to look at the state between raise and delivery.
class AdsManagerTest : public testing_support::ServicesTest {
 protected:
  void start_ads(double fill, double load = 0.5, double video = 1.0) {
    settings.ad_fill_rate = fill;
    settings.ad_load_seconds = load;
    settings.ad_video_seconds = video;
    start_game();
  }
  // Searches the front scene afresh on each call and gives null when it holds no such object. The
  // tests use the result without a check, so call this after a video was shown.
  engine::services::HouseVideoOverlay* overlay() {
    engine::Object* o = world.scenes().front()->find("HouseVideo");
    return o ? o->get_component<engine::services::HouseVideoOverlay>() : nullptr;
  }
  void load_first() {
    // A failed ASSERT returns from this helper alone; the calling test then runs on without a
    // loaded video.
    ASSERT_TRUE(tick_until(
        world, [&] { return ads->VideoRewardIsLoaded(); }, 120));
  }
  // What a screen's controller is to the listener operations: the owner of its handlers.
  engine::Component& screen(const char* name = "Screen") {
    return scene->create_object(name).add_component<engine::Component>();
  }
};

TEST_F(AdsManagerTest, RequestsOneVideoAtStartAndShowsOnlyWhenLoaded) {
  start_ads(1.0);
  EXPECT_EQ(ads->RequestCount(), 1);
  EXPECT_FALSE(ads->ShowRewardedVideo()) << "still loading";
  EXPECT_FALSE(ads->adIsPlaying());
  load_first();
  EXPECT_FALSE(ads->VideoLoadFailed());
  EXPECT_TRUE(ads->Interstitial() != nullptr);
}

TEST_F(AdsManagerTest, ClosedWithoutRewardRequestsAgainAndGrantsNothing) {
  // Five seconds of video outlast the 30 frames below, so the close comes before a reward is due.
  start_ads(1.0, 0.5, 5.0);
  load_first();
  int rewards = 0, closed = 0;
  bool closedOnMain = false;
  engine::Component& shop = screen();
  auto r = ads->AddListenerToVideoReward(shop, [&](const engine::services::Reward&) { ++rewards; });
  auto c = ads->AddListenerToVideoRewardClosed(shop, [&] {
    ++closed;
    closedOnMain = engine::on_main_thread();  // so a screen may refresh its buttons at once
  });
  ASSERT_TRUE(ads->ShowRewardedVideo());
  ASSERT_TRUE(tick_until(
      world, [&] { return ads->adIsPlaying(); }, 5));
  frames(30);
  EXPECT_TRUE(ads->adIsPlaying());
  overlay()->close();
  ASSERT_TRUE(tick_until(
      world, [&] { return closed > 0; }, 5));
  EXPECT_TRUE(closedOnMain);
  EXPECT_FALSE(ads->adIsPlaying());
  EXPECT_EQ(rewards, 0);
  // One request at start plus one for the close.
  EXPECT_EQ(ads->RequestCount(), 2);
  ads->RemoveListenerToVideoReward(r);
  ads->RemoveListenerToVideoRewardClosed(c);
}

TEST_F(AdsManagerTest, RewardThenCloseMakesExactlyOneNewRequest) {
  start_ads(1.0, 0.5, 1.0);
  load_first();
  int rewards = 0;
  bool playingAtReward = true;
  ads->AddListenerToVideoReward(screen(), [&](const engine::services::Reward&) { ++rewards; });
  ads->ShowRewardedVideo();
  ASSERT_TRUE(tick_until(
      world, [&] { return rewards > 0; }, 120));
  // Read while the overlay is still open: the reward alone ends the playing state, but the count
  // of 1 shows that the next request waits for the close.
  playingAtReward = ads->adIsPlaying();
  EXPECT_FALSE(playingAtReward);
  EXPECT_EQ(ads->RequestCount(), 1);
  overlay()->close();
  frames(3);
  EXPECT_FALSE(ads->adIsPlaying());
  EXPECT_EQ(ads->RequestCount(), 2);
  EXPECT_EQ(rewards, 1);
}

TEST_F(AdsManagerTest, FailedLoadWaitsForCheckForVideoReady) {
  start_ads(0.0, 0.2);
  ASSERT_TRUE(tick_until(
      world, [&] { return ads->VideoLoadFailed(); }, 60));
  frames(200);
  EXPECT_EQ(ads->RequestCount(), 1) << "no retry by timer or by the failure handler";
  EXPECT_FALSE(ads->ShowRewardedVideo());
  EXPECT_FALSE(ads->adIsPlaying());
  // The last load failed, so this call makes a request and the count goes from 1 to 2. The same
  // call after a success, below, leaves it at 2.
  EXPECT_NE(ads->CheckForVideoReady(), nullptr);
  EXPECT_EQ(ads->RequestCount(), 2);
  // A loaded notification, from a thread of its own, clears the failure in the next frame.
  std::thread network([&] { services->ads().rewarded_video().loaded.raise(); });
  // Joined first, so the raise is complete and only the missing frame can explain the unchanged
  // flag.
  network.join();
  EXPECT_TRUE(ads->VideoLoadFailed()) << "nothing changes off the main thread";
  frames(1);
  EXPECT_FALSE(ads->VideoLoadFailed());
  ads->CheckForVideoReady();
  EXPECT_EQ(ads->RequestCount(), 2) << "no request while the last load succeeded";
}

TEST_F(AdsManagerTest, ScreenListenersSeeLoadsUntilRemoved) {
  start_ads(1.0, 0.1);
  int loads = 0;
  auto token = ads->AddListenerToVideoLoaded(screen(), [&] { ++loads; });
  EXPECT_NE(token, 0u);
  load_first();
  frames(2);
  EXPECT_EQ(loads, 1);
  ads->RemoveListenerToVideoLoaded(token);
  ads->CheckForVideoReady();
  // Gives the removed handler another load to hear; loads would pass 1 if it were still connected.
  ads->RequestRewardBasedVideo();
  frames(20);
  EXPECT_EQ(loads, 1);
}

TEST_F(AdsManagerTest, AListenerRemovedOrDestroyedBeforeTheRewardArrivesIsNotCalled) {
  start_ads(1.0);
  struct Case {
    const char* what;
    bool destroy;  // else removed
  };
  for (const Case& c : {Case{"removed", false}, Case{"destroyed", true}}) {
    SCOPED_TRACE(c.what);
    int gone = 0, kept = 0;
    engine::Component& leaving = screen("Leaving");
    engine::Component& staying = screen("Staying");
    auto token =
        ads->AddListenerToVideoReward(leaving, [&](const engine::services::Reward&) { ++gone; });
    // Proves that the reward was delivered, without which gone == 0 would say nothing.
    auto witness =
        ads->AddListenerToVideoReward(staying, [&](const engine::services::Reward&) { ++kept; });
    // The network raises; before the next frame hands it over, the screen goes.
    std::thread network([&] { services->ads().rewarded_video().rewarded.raise({"coins", 1}); });
    network.join();
    if (c.destroy)
      leaving.object().destroy();
    else
      ads->RemoveListenerToVideoReward(token);
    frames(2);
    EXPECT_EQ(kept, 1);
    EXPECT_EQ(gone, 0);
    // The first token's listener is gone by now in both cases, so a repeated removal must be
    // harmless. The witness has to go because its handler refers to this pass's kept, and the next
    // pass raises again.
    ads->RemoveListenerToVideoReward(token);
    ads->RemoveListenerToVideoReward(witness);
  }
}

}  // namespace
