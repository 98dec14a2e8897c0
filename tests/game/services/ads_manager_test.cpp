// AdsManager's state machine over the house network, whose notifications really arrive on the
// network's own thread.
#include <gtest/gtest.h>

#include <atomic>
#include <thread>

#include "engine/services/house_video_overlay.h"
#include "services_fixture.h"

namespace {

using testing_support::tick_until;

class AdsManagerTest : public testing_support::ServicesTest {
 protected:
  void start_ads(double fill, double load = 0.5, double video = 1.0) {
    settings.ad_fill_rate = fill;
    settings.ad_load_seconds = load;
    settings.ad_video_seconds = video;
    start_game();
  }
  engine::services::HouseVideoOverlay* overlay() {
    engine::Object* o = world.scenes().front()->find("HouseVideo");
    return o ? o->get_component<engine::services::HouseVideoOverlay>() : nullptr;
  }
  void load_first() {
    ASSERT_TRUE(tick_until(
        world, [&] { return ads->VideoRewardIsLoaded(); }, 120));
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
  start_ads(1.0, 0.5, 5.0);
  load_first();
  std::atomic<int> rewards{0};
  std::atomic<bool> closedOnMain{false};
  std::atomic<bool> closedOffMain{false};
  auto r = ads->AddListenerToVideoReward([&](const engine::services::Reward&) { ++rewards; });
  auto c = ads->AddListenerToVideoRewardClosed([&] {
    closedOffMain = !engine::on_main_thread();
    world.main_queue().post([&] { closedOnMain = true; });  // what a screen does
  });
  ASSERT_TRUE(ads->ShowRewardedVideo());
  ASSERT_TRUE(tick_until(
      world, [&] { return ads->adIsPlaying(); }, 5));
  frames(30);
  EXPECT_TRUE(ads->adIsPlaying());
  overlay()->close();
  ASSERT_TRUE(tick_until(
      world, [&] { return closedOnMain.load(); }, 5));
  EXPECT_TRUE(closedOffMain) << "the closed notification comes from the network's thread";
  EXPECT_FALSE(ads->adIsPlaying());
  EXPECT_EQ(rewards, 0);
  EXPECT_EQ(ads->RequestCount(), 2);
  ads->RemoveListenerToVideoReward(r);
  ads->RemoveListenerToVideoRewardClosed(c);
}

TEST_F(AdsManagerTest, RewardThenCloseMakesExactlyOneNewRequest) {
  start_ads(1.0, 0.5, 1.0);
  load_first();
  std::atomic<int> rewards{0};
  bool playingAtReward = true;
  ads->AddListenerToVideoReward([&](const engine::services::Reward&) { ++rewards; });
  ads->ShowRewardedVideo();
  ASSERT_TRUE(tick_until(
      world, [&] { return rewards > 0; }, 120));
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
  EXPECT_NE(ads->CheckForVideoReady(), nullptr);
  EXPECT_EQ(ads->RequestCount(), 2);
  // A loaded notification, from a thread of its own, clears the failure.
  std::thread network([&] { services->ads().rewarded_video().loaded.raise(); });
  network.join();
  EXPECT_FALSE(ads->VideoLoadFailed());
  ads->CheckForVideoReady();
  EXPECT_EQ(ads->RequestCount(), 2) << "no request while the last load succeeded";
}

TEST_F(AdsManagerTest, ScreenListenersSeeLoadsUntilRemoved) {
  start_ads(1.0, 0.1);
  std::atomic<int> loads{0};
  auto token = ads->AddListenerToVideoLoaded([&] { ++loads; });
  load_first();
  frames(2);
  EXPECT_EQ(loads, 1);
  ads->RemoveListenerToVideoLoaded(token);
  ads->CheckForVideoReady();
  ads->RequestRewardBasedVideo();
  frames(20);
  EXPECT_EQ(loads, 1);
}

}  // namespace
