/*
 * Checks how SoundManager applies the stored sound setting to the audio source beside it. With
 * nothing stored it writes 1 and leaves the source as configured; a stored 0 mutes, while 1 and 7
 * do not. Start builds the "Managers" object, and Source finds the audio source again through that
 * name.
 */
#include "game/core/SoundManager.h"

#include "engine/media/audio.h"
#include "game/core/StoreKeys.h"
#include "support/game_fixture.h"

using namespace Tintwise::Core;

namespace {

class SoundTest : public testing_support::GameTest {
 protected:
  SoundManager& Start(bool sourceMuted = false) {
    SoundManager* sound = nullptr;
    start([&](engine::Object& root) {
      root.add_component<engine::AudioSource>().set_mute(sourceMuted);
      sound = &root.add_component<SoundManager>();
    });
    return *sound;
  }
  engine::AudioSource& Source() {
    return *scene->find("Managers")->get_component<engine::AudioSource>();
  }
};

TEST_F(SoundTest, FirstStartStoresSoundOnAndKeepsTheSourceSetting) {
  auto& sound = Start(/*sourceMuted=*/true);
  EXPECT_EQ(store->get_int(Keys::SoundEnabled), 1);
  EXPECT_FALSE(sound.Muted());
  EXPECT_TRUE(Source().mute()) << "the configured source setting stays on a first start";
}

TEST_F(SoundTest, StoredSettingIsApplied) {
  for (auto [stored, muted] :
       std::vector<std::pair<int, bool>>{{0, true}, {1, false}, {7, false}}) {
    store->set_int(Keys::SoundEnabled, stored);
    auto& sound = Start();
    EXPECT_EQ(sound.Muted(), muted) << stored;
    EXPECT_EQ(Source().mute(), muted) << stored;
    sound.Unmute();
    EXPECT_FALSE(Source().mute());
    EXPECT_EQ(store->get_int(Keys::SoundEnabled), stored) << "mute and unmute do not write";
    // The next round creates another object with this name. The old one has to go first, or
    // Source() could return its audio source.
    scene->find("Managers")->destroy();
    world.tick();
  }
}

}  // namespace
