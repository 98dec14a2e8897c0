// Sound through SDL2_mixer: one device, clips loaded from files, and sources that play them.
//
//   engine::AudioDevice audio(world);             // opens the device, registers the service
//   auto clip = engine::AudioClip::load(app_data / "Sounds/pop.ogg");
//   auto& source = object.add_component<engine::AudioSource>();
//   source.play_one_shot(clip, 0.8f);             // one-shots overlap, each on its own channel
//   source.set_mute(true);                        // silences what it plays, now and later
//
// Without an audio device (no sound card, SDL_AUDIODRIVER naming a driver that is not there,
// CI) the device is a null device: it logs one line, clips still load as silent clips (so a
// missing file is still an error) and playing does nothing. A source without the service is
// silent too. Everything is main thread.
//
// A window opens its device only after its first frame is presented (Open::Later, then open()),
// so the player sees the loading screen without waiting for the sound system. Clips loaded
// before that are decoded when first played once the device is open.
#pragma once

#include <filesystem>
#include <future>
#include <memory>
#include <string>
#include <vector>

#include "engine/core/object.h"

struct Mix_Chunk;

namespace engine {

class World;

class AudioDevice {
 public:
  static constexpr int kChannels = 32;

  enum class Open {
    Now,    // opens the default device at 44.1 kHz stereo; a null device when that fails
    Later,  // null until open() is called (after preload(), when that was called)
    Never,  // silent for the run (headless: opening a sound system costs tens of milliseconds)
  };
  explicit AudioDevice(World& world, Open when = Open::Now);
  // Starts loading the mixer library on a thread of its own, for a later open(). Not while the
  // main thread loads libraries itself (the window's): the two would wait on each other.
  void preload();
  // Opens a device made with Open::Later (once; later calls do nothing).
  void open();
  // Pauses every channel (the window is hidden) or resumes them; the null device keeps the
  // state too, so a headless run shows what a window's would do.
  void set_paused(bool paused);
  bool paused() const { return paused_; }
  // The process ends right after this device goes: it then only falls silent and leaves the
  // device and the sound system to the process's end. Closing them waits on SDL's threads (the
  // device's drains two buffers, 46 ms; ALSA's device watch sleeps 100 ms between looks), which
  // would hold up the exit by tens of milliseconds for nothing.
  void leave_to_process_exit() { leave_to_exit_ = true; }
  ~AudioDevice();
  AudioDevice(const AudioDevice&) = delete;
  AudioDevice& operator=(const AudioDevice&) = delete;

  bool is_null() const { return !open_; }
  // Channels playing now (0 on the null device).
  int playing_channels() const;
  // The mixer volume (0..128) of each channel playing now, in channel order.
  std::vector<int> playing_volumes() const;

  // Sounds started on a channel, and one-shots not started because nothing could be heard yet
  // (audio_gate.h), since the device opened.
  int sounds_started() const { return started_; }
  int sounds_kept_silent() const { return kept_silent_; }

  // Plays a chunk at volume 0..1, looping forever when `loop`; the channel or -1.
  int play(Mix_Chunk* chunk, float volume, bool loop);
  void set_channel_volume(int channel, float volume);
  void stop(int channel);

 private:
  World& world_;
  bool open_ = false;
  bool subsystem_ = false;
  bool pending_ = false;  // Open::Later and not opened yet
  bool leave_to_exit_ = false;
  std::future<void> preload_;
  bool paused_ = false;
  int started_ = 0, kept_silent_ = 0;
};

class AudioClip {
 public:
  ~AudioClip();
  AudioClip(const AudioClip&) = delete;
  AudioClip& operator=(const AudioClip&) = delete;

  // WAV or OGG. Null (and `error`, naming the file) when the file is missing, not a regular
  // file, larger than kMaxSoundBytes, not a WAV or Ogg file or cannot be decoded; a silent clip
  // when there is no audio device (its bytes are kept and decoded once one opens).
  static constexpr size_t kMaxSoundBytes = 16 * 1024 * 1024;
  static std::shared_ptr<AudioClip> load(const std::filesystem::path& path,
                                         std::string* error = nullptr);

  const std::string& name() const { return name_; }
  // Silent without a device; a clip loaded before its device opened is decoded on first use.
  bool silent() const { return chunk() == nullptr; }
  Mix_Chunk* chunk() const;

 private:
  AudioClip(std::string name, std::filesystem::path path, Mix_Chunk* chunk, std::string bytes)
      : name_(std::move(name)),
        path_(std::move(path)),
        bytes_(std::move(bytes)),
        chunk_(chunk),
        tried_(chunk != nullptr) {}
  std::string name_;
  std::filesystem::path path_;
  mutable std::string bytes_;  // the file, until it is decoded
  mutable Mix_Chunk* chunk_;
  mutable bool tried_;
};

class AudioSource : public Component {
 public:
  std::shared_ptr<AudioClip> clip;
  float volume = 1;
  bool loop = false;

  // Plays `clip` (stopping what play() started before).
  void play();
  void stop();
  bool is_playing() const;
  // Plays `one_shot` at volume × volume_scale beside whatever else plays.
  void play_one_shot(const std::shared_ptr<AudioClip>& one_shot, float volume_scale = 1);

  bool mute() const { return mute_; }
  void set_mute(bool mute);

 protected:
  void on_disable() override;

 private:
  struct Playing {
    int channel;
    std::shared_ptr<AudioClip> clip;
    float volume;
  };
  AudioDevice* device() const;
  // Plays `c` on a free channel, tracked until it ends; the channel or -1.
  int play_clip(const std::shared_ptr<AudioClip>& c, float v, bool looping);
  void forget_finished();

  bool mute_ = false;
  int main_channel_ = -1;
  std::vector<Playing> playing_;
};

}  // namespace engine
