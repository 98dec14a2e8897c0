// The house ad network: loads timed in engine time, fill rate, notifications raised on the
// network's own thread, the overlay's countdown and its close button.
#include <gtest/gtest.h>

#include <atomic>
#include <mutex>
#include <thread>
#include <vector>

#include "engine/services/house_ads.h"
#include "engine/services/house_video_overlay.h"
#include "support/world_fixture.h"

namespace {

using namespace engine::services;

// Records every notification with the thread it arrived on.
struct Recorder {
  // Guards both lists: notifications arrive on the network's thread while the test reads from its
  // own.
  std::mutex mutex;
  std::vector<std::string> seen;
  // Entry i is the thread that delivered seen[i]; note() adds to both under one lock so that the
  // indices stay in step.
  std::vector<std::thread::id> threads;
  void note(std::string what) {
    std::lock_guard lock(mutex);
    seen.push_back(std::move(what));
    threads.push_back(std::this_thread::get_id());
  }
  // Hands out a copy, so the caller can compare it without holding the lock.
  std::vector<std::string> names() {
    std::lock_guard lock(mutex);
    return seen;
  }
  // The handlers keep a pointer to this recorder, so it must outlive the network whose video it
  // watches.
  void watch(RewardedVideo& v) {
    v.loaded.add([this] { note("loaded"); });
    v.failed_to_load.add([this](const std::string& m) { note("failed:" + m); });
    v.opening.add([this] { note("opening"); });
    v.started.add([this] { note("started"); });
    v.rewarded.add([this](const Reward& r) { note("rewarded:" + r.type); });
    v.closed.add([this] { note("closed"); });
    v.left_application.add([this] { note("left"); });
  }
};

class HouseAdsTest : public testing_support::WorldTest {
 protected:
  // The fixed seed makes the fill draws the same on each run. The recorder is attached before the
  // network is handed out, so no notification of a later load is missed.
  std::unique_ptr<HouseAds> make(double fill = 1.0, double load = 0.5, double video = 1.0) {
    HouseAdsOptions o;
    o.load_seconds = load;
    o.fill_rate = fill;
    o.video_seconds = video;
    o.reward = {"lives", 2};
    o.seed = 7;
    auto ads = std::make_unique<HouseAds>(world, o);
    ads->initialize("app");
    recorder.watch(ads->rewarded_video());
    return ads;
  }
  // Looked up afresh on each call because the overlay comes with show() and goes after closing;
  // null means there is none.
  HouseVideoOverlay* overlay() {
    engine::Object* o = world.scenes().front()->find("HouseVideo");
    return o ? o->get_component<HouseVideoOverlay>() : nullptr;
  }
  Recorder recorder;
};

TEST_F(HouseAdsTest, LoadArrivesAfterTheLoadTimeOnTheNetworkThread) {
  auto ads = make(1.0, 0.5);
  RewardedVideo& video = ads->rewarded_video();
  video.load(AdsService::default_request(), "unit");
  EXPECT_TRUE(recorder.names().empty()) << "never inside the caller's call";
  // 29 / 60 is 0.483 s, and the two further frames make 31 / 60 = 0.517 s, just past the 0.5 s
  // load time.
  frames(29);  // 29 steps of 1/60 s: short of half a second
  EXPECT_FALSE(video.is_loaded());
  frames(2);
  EXPECT_TRUE(video.is_loaded());
  ASSERT_EQ(recorder.names(), std::vector<std::string>{"loaded"});
  EXPECT_NE(recorder.threads[0], std::this_thread::get_id());
  EXPECT_EQ(recorder.threads[0], ads->dispatcher().thread_id());
}

TEST_F(HouseAdsTest, NoFillAndMissingIdsFailWithAMessage) {
  struct Case {
    double fill;
    std::string unit;
    std::string message;
  };
  // The second case has a full fill rate, so the empty unit id is the one thing that can make it
  // fail.
  for (const Case& c : {Case{0.0, "unit", "no fill"}, Case{1.0, "", "no rewarded ad unit id"}}) {
    // Declared before the network so that it is destroyed after it.
    Recorder local;
    HouseAdsOptions o;
    o.fill_rate = c.fill;
    o.load_seconds = 0.1;
    HouseAds ads(world, o);
    ads.initialize("app");
    local.watch(ads.rewarded_video());
    ads.rewarded_video().load({}, c.unit);
    // Ten frames are 0.167 s, past the 0.1 s load time.
    frames(10);
    auto names = local.names();
    ASSERT_EQ(names.size(), 1u);
    EXPECT_NE(names[0].find("failed:" + c.message), std::string::npos) << names[0];
    EXPECT_FALSE(ads.rewarded_video().is_loaded());
  }
}

TEST_F(HouseAdsTest, WatchedToTheEndPaysOutThenClosing) {
  auto ads = make(1.0, 0.0, 1.0);
  RewardedVideo& video = ads->rewarded_video();
  video.load({}, "unit");
  frames(2);
  ASSERT_TRUE(video.is_loaded());
  video.show();
  EXPECT_FALSE(video.is_loaded()) << "a shown video is used up";
  ASSERT_NE(overlay(), nullptr);
  // Half of the one-second video: it has started but owes no reward yet. The next 40 frames bring
  // it to 70 / 60 = 1.17 s, past its end.
  frames(30);
  EXPECT_EQ(recorder.names(), (std::vector<std::string>{"loaded", "opening", "started"}));
  frames(40);
  EXPECT_TRUE(overlay()->finished());
  overlay()->close();
  frames(2);
  EXPECT_EQ(recorder.names(),
            (std::vector<std::string>{"loaded", "opening", "started", "rewarded:lives", "closed"}));
  EXPECT_EQ(overlay(), nullptr) << "the overlay is gone after closing";
}

TEST_F(HouseAdsTest, ClosingEarlyGrantsNothing) {
  auto ads = make(1.0, 0.0, 5.0);
  ads->rewarded_video().load({}, "unit");
  frames(2);
  ads->rewarded_video().show();
  // One second into a five-second video.
  frames(60);
  overlay()->close();
  // Another 6.7 s, so a countdown that kept running after the close would have paid out by now.
  frames(400);  // well past the video's length
  EXPECT_EQ(recorder.names(), (std::vector<std::string>{"loaded", "opening", "started", "closed"}));
}

TEST_F(HouseAdsTest, ShowWithoutAVideoDoesNothing) {
  auto ads = make();
  ads->rewarded_video().show();
  frames(5);
  EXPECT_EQ(overlay(), nullptr);
  EXPECT_TRUE(recorder.names().empty());
}

TEST_F(HouseAdsTest, FillRateDrawsRepeatWithTheSameSeed) {
  // Builds a new network per call, so each sequence starts from its seed. Each fills() takes the
  // next draw.
  auto outcomes = [this](uint64_t seed) {
    HouseAdsOptions o;
    o.fill_rate = 0.5;
    o.seed = seed;
    HouseAds ads(world, o);
    std::vector<bool> out;
    for (int i = 0; i < 32; ++i) out.push_back(ads.fills());
    return out;
  };
  auto a = outcomes(3);
  EXPECT_EQ(a, outcomes(3));
  // Both outcomes must occur, or a source stuck on one answer would also repeat itself and pass.
  EXPECT_NE(std::count(a.begin(), a.end(), true), 0);
  EXPECT_NE(std::count(a.begin(), a.end(), false), 0);
}

TEST_F(HouseAdsTest, InterstitialLoadsAndIsNeverShown) {
  auto ads = make(1.0, 0.2);
  auto interstitial = ads->create_interstitial("inter");
  // Atomic because the handler runs on the network's thread.
  std::atomic<int> loaded{0};
  interstitial->loaded.add([&] { ++loaded; });
  interstitial->load({});
  // 20 / 60 = 0.33 s, past the 0.2 s load time.
  frames(20);
  EXPECT_EQ(loaded, 1);
  EXPECT_TRUE(interstitial->is_loaded());
  EXPECT_EQ(overlay(), nullptr);
}

}  // namespace
