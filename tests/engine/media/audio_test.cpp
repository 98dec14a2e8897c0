// Audio: a null device when there is none, overlapping one-shots, mute.
#include <SDL.h>
#include <gtest/gtest.h>
#include <unistd.h>

#include <cstdlib>
#include <fstream>

#include "engine/media/audio.h"
#include "support/world_fixture.h"

using namespace engine;

namespace {

// A mono 16-bit WAV of `seconds` of a square wave.
std::filesystem::path write_wav(const std::string& name, float seconds) {
  // The process id in the name keeps test processes running at the same time from writing over
  // each other's files.
  auto path = std::filesystem::temp_directory_path() /
              ("tintwise_audio_" + std::to_string(::getpid()) + "_" + name + ".wav");
  // Two bytes a sample: 2 seconds make 44100 samples and 88200 bytes.
  const uint32_t rate = 22050, samples = uint32_t(rate * seconds), bytes = samples * 2;
  std::ofstream f(path, std::ios::binary);
  auto u32 = [&](uint32_t v) { f.write(reinterpret_cast<const char*>(&v), 4); };
  auto u16 = [&](uint16_t v) { f.write(reinterpret_cast<const char*>(&v), 2); };
  // The RIFF size counts what follows it: 4 bytes of "WAVE", 24 of the format chunk and 8 of the
  // data chunk's header make 36, plus the samples. The two ones after the chunk size 16 mean PCM
  // and one channel.
  f.write("RIFF", 4), u32(36 + bytes), f.write("WAVEfmt ", 8), u32(16), u16(1), u16(1);
  u32(rate), u32(rate * 2), u16(2), u16(16), f.write("data", 4), u32(bytes);
  // The sign flips every 50 samples, so a full wave takes 100, about 220 Hz at this rate.
  for (uint32_t i = 0; i < samples; ++i) u16(uint16_t((i / 50) % 2 ? 8000 : -8000));
  return path;
}

class AudioTest : public testing_support::WorldTest {
 protected:
  // Has to be called before the AudioDevice is made, as SDL reads the variable when it opens its
  // audio.
  void use_driver(const char* driver) { setenv("SDL_AUDIODRIVER", driver, 1); }
  // The variable belongs to the whole process and would otherwise still be set for later tests.
  void TearDown() override { unsetenv("SDL_AUDIODRIVER"); }
  static void TearDownTestSuite() { SDL_Quit(); }
};

TEST_F(AudioTest, WithoutADeviceEverythingWorksSilently) {
  use_driver("no-such-driver");
  AudioDevice device(world);
  EXPECT_TRUE(device.is_null());
  EXPECT_EQ(world.service<AudioDevice>(), &device);
  auto clip = AudioClip::load(write_wav("null", 0.1f));
  ASSERT_TRUE(clip);
  EXPECT_TRUE(clip->silent());
  auto& source = scene->create_object("Sound").add_component<AudioSource>();
  source.clip = clip;
  source.play();
  source.play_one_shot(clip, 0.5f);
  source.set_mute(true);
  // A silent clip never counts as playing, even straight after play().
  EXPECT_FALSE(source.is_playing());
  EXPECT_EQ(device.playing_channels(), 0);
}

TEST_F(AudioTest, MissingOrBrokenFilesAreErrorsEvenWithoutADevice) {
  use_driver("no-such-driver");
  AudioDevice device(world);
  std::string error;
  EXPECT_FALSE(AudioClip::load("no/such/sound.wav", &error));
  EXPECT_NE(error.find("no/such/sound.wav"), std::string::npos);
  // A corrupt file is known as one before any device could decode it, by its name.
  auto corrupt = std::filesystem::temp_directory_path() /
                 ("tintwise_audio_" + std::to_string(::getpid()) + "_corrupt.wav");
  for (const char* bytes : {"", "garbage that is no sound", "RIFF....AVI LIST"}) {
    std::ofstream(corrupt, std::ios::binary) << bytes;
    error.clear();
    EXPECT_FALSE(AudioClip::load(corrupt, &error)) << bytes;
    EXPECT_NE(error.find(corrupt.string() + " is not a WAV or Ogg sound"), std::string::npos)
        << error;
  }
  std::filesystem::remove(corrupt);
}

TEST_F(AudioTest, OneShotsOverlapAtTheirVolumeAndMuteSilencesThem) {
  use_driver("dummy");
  AudioDevice device(world);
  if (device.is_null()) GTEST_SKIP() << "SDL's dummy audio driver is not available";
  auto clip = AudioClip::load(write_wav("long", 2.0f));
  ASSERT_TRUE(clip);
  ASSERT_FALSE(clip->silent());
  auto broken = std::filesystem::temp_directory_path() /
                ("tintwise_audio_" + std::to_string(::getpid()) + "_broken.wav");
  std::ofstream(broken) << "not a sound";
  std::string error;
  EXPECT_FALSE(AudioClip::load(broken, &error));
  EXPECT_NE(error.find(broken.string() + " is not a WAV or Ogg sound"), std::string::npos) << error;

  auto& source = scene->create_object("Sound").add_component<AudioSource>();
  source.volume = 0.5f;
  source.play_one_shot(clip, 1.0f);
  source.play_one_shot(clip, 0.5f);
  EXPECT_EQ(device.playing_channels(), 2);
  EXPECT_EQ(device.playing_volumes(), (std::vector<int>{64, 32}));

  source.set_mute(true);
  EXPECT_EQ(device.playing_volumes(), (std::vector<int>{0, 0}));
  source.play_one_shot(clip, 1.0f);
  EXPECT_EQ(device.playing_volumes(), (std::vector<int>{0, 0, 0}));  // still playing, silently
  source.set_mute(false);
  EXPECT_EQ(device.playing_volumes(), (std::vector<int>{64, 32, 64}));

  source.clip = clip;
  source.loop = true;
  source.play();
  EXPECT_TRUE(source.is_playing());
  source.stop();
  EXPECT_FALSE(source.is_playing());
  source.object().set_active(false);  // a disabled source stops its sounds
  EXPECT_EQ(device.playing_channels(), 0);
}

}  // namespace
