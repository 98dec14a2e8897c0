#include "engine/media/audio.h"

#include <SDL.h>
#include <SDL_mixer.h>

#include <algorithm>

#include "engine/core/log.h"
#include "engine/core/world.h"

namespace engine {
namespace {

int mixer_volume(float v) {
  return int(std::clamp(v, 0.f, 1.f) * MIX_MAX_VOLUME + 0.5f);
}

bool mixer_open() {
  int freq = 0, channels = 0;
  Uint16 format = 0;
  return Mix_QuerySpec(&freq, &format, &channels) != 0;
}

}  // namespace

AudioDevice::AudioDevice(World& world, Open when) : world_(world) {
  world_.set_service<AudioDevice>(this);
  if (when == Open::Never) {
    log::info("Audio: silent for this run.");
    return;
  }
  pending_ = true;
  if (when == Open::Now) open();
}

void AudioDevice::open() {
  if (!pending_) return;
  pending_ = false;
  if (SDL_InitSubSystem(SDL_INIT_AUDIO) != 0) {
    log::info(std::string("Audio: no audio system (") + SDL_GetError() + "); playing silently.");
    return;
  }
  subsystem_ = true;
  if (Mix_OpenAudio(44100, MIX_DEFAULT_FORMAT, 2, 1024) != 0) {
    log::info(std::string("Audio: no audio device (") + Mix_GetError() + "); playing silently.");
    return;
  }
  Mix_Init(MIX_INIT_OGG);
  Mix_AllocateChannels(kChannels);
  open_ = true;
}

AudioDevice::~AudioDevice() {
  if (world_.service<AudioDevice>() == this) world_.set_service<AudioDevice>(nullptr);
  if (open_) {
    Mix_HaltChannel(-1);
    Mix_CloseAudio();
    Mix_Quit();
  }
  if (subsystem_) SDL_QuitSubSystem(SDL_INIT_AUDIO);
}

void AudioDevice::set_paused(bool paused) {
  paused_ = paused;
  if (!open_) return;
  if (paused)
    Mix_Pause(-1);
  else
    Mix_Resume(-1);
}

int AudioDevice::playing_channels() const {
  return open_ ? Mix_Playing(-1) : 0;
}

int AudioDevice::play(Mix_Chunk* chunk, float volume, bool loop) {
  if (!open_ || !chunk) return -1;
  int channel = Mix_PlayChannel(-1, chunk, loop ? -1 : 0);
  if (channel < 0) return -1;  // every channel busy: the sound is dropped
  Mix_Volume(channel, mixer_volume(volume));
  return channel;
}

void AudioDevice::set_channel_volume(int channel, float volume) {
  if (open_ && channel >= 0) Mix_Volume(channel, mixer_volume(volume));
}

void AudioDevice::stop(int channel) {
  if (open_ && channel >= 0) Mix_HaltChannel(channel);
}

AudioClip::~AudioClip() {
  if (chunk_) Mix_FreeChunk(chunk_);
}

Mix_Chunk* AudioClip::chunk() const {
  if (tried_ || !mixer_open()) return chunk_;
  tried_ = true;
  chunk_ = Mix_LoadWAV(path_.string().c_str());
  if (!chunk_) log::error("cannot decode " + path_.string() + ": " + Mix_GetError());
  return chunk_;
}

std::shared_ptr<AudioClip> AudioClip::load(const std::filesystem::path& path, std::string* error) {
  std::error_code ec;
  if (!std::filesystem::is_regular_file(path, ec)) {
    if (error) *error = "no sound file at " + path.string();
    return nullptr;
  }
  std::string name = path.stem().string();
  if (!mixer_open()) return std::shared_ptr<AudioClip>(new AudioClip(name, path, nullptr));
  Mix_Chunk* chunk = Mix_LoadWAV(path.string().c_str());
  if (!chunk) {
    if (error) *error = "cannot decode " + path.string() + ": " + Mix_GetError();
    return nullptr;
  }
  return std::shared_ptr<AudioClip>(new AudioClip(name, path, chunk));
}

AudioDevice* AudioSource::device() const {
  return world().service<AudioDevice>();
}

void AudioSource::forget_finished() {
  std::erase_if(playing_, [](const Playing& p) {
    return !Mix_Playing(p.channel) || Mix_GetChunk(p.channel) != p.clip->chunk();
  });
  if (main_channel_ >= 0 && std::none_of(playing_.begin(), playing_.end(),
                                         [&](auto& p) { return p.channel == main_channel_; }))
    main_channel_ = -1;
}

int AudioSource::play_clip(const std::shared_ptr<AudioClip>& c, float v, bool looping) {
  AudioDevice* d = device();
  if (!d || !c || c->silent()) return -1;
  forget_finished();
  int channel = d->play(c->chunk(), mute_ ? 0 : v, looping);
  if (channel >= 0) {
    std::erase_if(playing_, [&](const Playing& p) { return p.channel == channel; });
    playing_.push_back({channel, c, v});
  }
  return channel;
}

void AudioSource::play() {
  stop();
  main_channel_ = play_clip(clip, volume, loop);
}

void AudioSource::stop() {
  forget_finished();
  if (main_channel_ < 0) return;
  if (AudioDevice* d = device()) d->stop(main_channel_);
  main_channel_ = -1;
  forget_finished();
}

bool AudioSource::is_playing() const {
  return main_channel_ >= 0 && Mix_Playing(main_channel_) && clip &&
         Mix_GetChunk(main_channel_) == clip->chunk();
}

void AudioSource::play_one_shot(const std::shared_ptr<AudioClip>& one_shot, float volume_scale) {
  play_clip(one_shot, volume * volume_scale, false);
}

void AudioSource::set_mute(bool mute) {
  mute_ = mute;
  AudioDevice* d = device();
  if (!d) return;
  forget_finished();
  for (const Playing& p : playing_) d->set_channel_volume(p.channel, mute_ ? 0 : p.volume);
}

void AudioSource::on_disable() {
  AudioDevice* d = device();
  forget_finished();
  if (d)
    for (const Playing& p : playing_) d->stop(p.channel);
  playing_.clear();
  main_channel_ = -1;
}

}  // namespace engine
