/*
 * Plays sounds through SDL_mixer, whose functions are bound at run time into a table reached
 * through g_mixer. AudioDevice opens the mixer and owns its channels, AudioClip holds either file
 * bytes or a decoded chunk, and AudioSource remembers which channels it started. A play request
 * goes from the source through the clip's chunk to the device, which returns a channel or -1.
 * Channels end and are reused without notice, so sources check their records against the mixer
 * before acting on them.
 */
#include "engine/media/audio.h"

#include <SDL.h>
#include <SDL_mixer.h>

#include <algorithm>
#include <future>

#include "engine/core/log.h"
#include "engine/core/shared_library.h"
#include "engine/core/world.h"
#include "engine/io/file_read.h"
#include "engine/media/audio_gate.h"

namespace engine {
namespace {

// The mixer library is loaded once the window is up (on a thread of its own, see preload) or at
// the latest when the device opens (see core/shared_library.h): the calls it answers. g_mixer is
// null until the device has opened, and is set and read on the main thread only.
// Mix_GetError is SDL's own SDL_GetError, which is linked.
struct Mixer {
  // Each pointer takes its type from the SDL_mixer header, so calls through the table are checked
  // like direct ones.
  decltype(&::Mix_OpenAudio) OpenAudio = nullptr;
  decltype(&::Mix_CloseAudio) CloseAudio = nullptr;
  decltype(&::Mix_Init) Init = nullptr;
  decltype(&::Mix_Quit) Quit = nullptr;
  decltype(&::Mix_QuerySpec) QuerySpec = nullptr;
  decltype(&::Mix_AllocateChannels) AllocateChannels = nullptr;
  decltype(&::Mix_LoadWAV_RW) LoadWAV_RW = nullptr;
  decltype(&::Mix_FreeChunk) FreeChunk = nullptr;
  decltype(&::Mix_PlayChannel) PlayChannel = nullptr;
  decltype(&::Mix_HaltChannel) HaltChannel = nullptr;
  decltype(&::Mix_Pause) Pause = nullptr;
  decltype(&::Mix_Resume) Resume = nullptr;
  decltype(&::Mix_Playing) Playing = nullptr;
  decltype(&::Mix_GetChunk) GetChunk = nullptr;
  decltype(&::Mix_Volume) Volume = nullptr;
};
const Mixer* g_mixer = nullptr;

// Null, with the reason in `why`, when the library cannot be loaded.
const Mixer* load_mixer(std::string& why) {
  // Function statics are initialised once even when threads race, so the preload thread and open()
  // can both come here. A failed load is kept too, and later calls report the same reason.
  static SharedLibrary lib({"libSDL2_mixer-2.0.so.0", "libSDL2_mixer.so"});
  static const Mixer mixer = [] {
    Mixer m;
    lib.bind(m.OpenAudio, "Mix_OpenAudio");
    lib.bind(m.CloseAudio, "Mix_CloseAudio");
    lib.bind(m.Init, "Mix_Init");
    lib.bind(m.Quit, "Mix_Quit");
    lib.bind(m.QuerySpec, "Mix_QuerySpec");
    lib.bind(m.AllocateChannels, "Mix_AllocateChannels");
    lib.bind(m.LoadWAV_RW, "Mix_LoadWAV_RW");
    lib.bind(m.FreeChunk, "Mix_FreeChunk");
    lib.bind(m.PlayChannel, "Mix_PlayChannel");
    lib.bind(m.HaltChannel, "Mix_HaltChannel");
    lib.bind(m.Pause, "Mix_Pause");
    lib.bind(m.Resume, "Mix_Resume");
    lib.bind(m.Playing, "Mix_Playing");
    lib.bind(m.GetChunk, "Mix_GetChunk");
    lib.bind(m.Volume, "Mix_Volume");
    return m;
  }();
  if (!lib.ok()) {
    why = lib.error();
    return nullptr;
  }
  return &mixer;
}

// Maps 0..1 to the mixer's 0..128, rounding to nearest: 0.8 gives 102.4 and so 102, while 1.5 is
// clamped to 128.
int mixer_volume(float v) {
  return int(std::clamp(v, 0.f, 1.f) * MIX_MAX_VOLUME + 0.5f);
}

// The sound in `bytes`; null with `error` naming `path` when the mixer cannot decode it.
Mix_Chunk* decode_sound(const std::string& bytes, const std::filesystem::path& path,
                        std::string* error) {
  // Reads `bytes` in place, so they must outlive the load call. The loader closes `rw` even on
  // failure. Callers check mixer_open() first, since g_mixer may be null.
  SDL_RWops* rw = SDL_RWFromConstMem(bytes.data(), int(bytes.size()));
  Mix_Chunk* chunk = rw ? g_mixer->LoadWAV_RW(rw, /*freesrc=*/1) : nullptr;
  if (!chunk && error) *error = "cannot decode " + path.string() + ": " + Mix_GetError();
  return chunk;
}

// "" for the start of a WAV (RIFF/WAVE) or Ogg file, else what is wrong, naming the file.
std::string format_problem(const std::string& bytes, const std::filesystem::path& path) {
  // Bytes 4 to 7 of a RIFF header hold a size, so they are skipped; that makes 12 bytes the least
  // a WAV can have.
  const bool wav =
      bytes.size() >= 12 && bytes.compare(0, 4, "RIFF") == 0 && bytes.compare(8, 4, "WAVE") == 0;
  const bool ogg = bytes.size() >= 4 && bytes.compare(0, 4, "OggS") == 0;
  if (wav || ogg) return "";
  return path.string() + " is not a WAV or Ogg sound (" +
         (bytes.empty() ? std::string("it is empty") : "its header is neither RIFF/WAVE nor OggS") +
         ")";
}

// The pointer alone is not enough: g_mixer stays set when the device fails to open or has closed.
// QuerySpec returns 0 in those cases.
bool mixer_open() {
  int freq = 0, channels = 0;
  Uint16 format = 0;
  return g_mixer && g_mixer->QuerySpec(&freq, &format, &channels) != 0;
}

}  // namespace

AudioDevice::AudioDevice(World& world, Open when) : world_(world) {
  world_.set_service<AudioDevice>(this);
  if (when == Open::Never) {
    log::info("Audio: silent for this run.");
    return;
  }
  // Set before open(), which does nothing unless an opening is pending. Open::Never leaves it
  // false, so later preload() and open() calls have no effect.
  pending_ = true;
  if (when == Open::Now) open();
}

void AudioDevice::preload() {
  if (!pending_ || preload_.valid()) return;
  // Loading the library and its own dependencies takes milliseconds the main thread has
  // better uses for; open() then finds it loaded.
  preload_ = std::async(std::launch::async, [] {
    std::string ignored;  // open() says why
    load_mixer(ignored);
  });
}

void AudioDevice::open() {
  if (!pending_) return;
  pending_ = false;
  // Waits for a preload still under way, then empties the future.
  if (preload_.valid()) preload_.get();
  if (SDL_InitSubSystem(SDL_INIT_AUDIO) != 0) {
    log::info(std::string("Audio: no audio system (") + SDL_GetError() + "); playing silently.");
    return;
  }
  // Kept apart from open_ so that the destructor shuts the subsystem down even when the mixer or
  // the device failed.
  subsystem_ = true;
  std::string why;
  const Mixer* mixer = load_mixer(why);
  if (!mixer) {
    log::error("Audio: the mixer library: " + why + "; playing silently.");
    return;
  }
  g_mixer = mixer;  // loaded for good: clips free their chunks through it after a close too
  // A buffer of 1024 frames at 44100 Hz lasts about 23 ms. On failure open_ stays false and the
  // device acts as the null device.
  if (mixer->OpenAudio(44100, MIX_DEFAULT_FORMAT, 2, 1024) != 0) {
    log::info(std::string("Audio: no audio device (") + Mix_GetError() + "); playing silently.");
    return;
  }
  mixer->Init(MIX_INIT_OGG);
  mixer->AllocateChannels(kChannels);
  open_ = true;
}

AudioDevice::~AudioDevice() {
  // Withdraws the service only if it is still this device, so one registered later keeps its
  // place.
  if (world_.service<AudioDevice>() == this) world_.set_service<AudioDevice>(nullptr);
  // Comes before the early return, so sound stops even when the rest is left to the process's end.
  if (open_) g_mixer->HaltChannel(-1);
  if (leave_to_exit_) return;  // clips freed after this still free their chunks through g_mixer
  if (open_) {
    g_mixer->CloseAudio();
    g_mixer->Quit();
  }
  if (subsystem_) SDL_QuitSubSystem(SDL_INIT_AUDIO);
}

void AudioDevice::set_paused(bool paused) {
  paused_ = paused;
  if (!open_) return;
  if (paused)
    g_mixer->Pause(-1);
  else
    g_mixer->Resume(-1);
}

int AudioDevice::playing_channels() const {
  // The mixer counts paused channels as playing too.
  return open_ ? g_mixer->Playing(-1) : 0;
}

std::vector<int> AudioDevice::playing_volumes() const {
  std::vector<int> out;
  // A volume of -1 asks for the current value without changing it.
  for (int channel = 0; open_ && channel < kChannels; ++channel)
    if (g_mixer->Playing(channel)) out.push_back(g_mixer->Volume(channel, -1));
  return out;
}

int AudioDevice::play(Mix_Chunk* chunk, float volume, bool loop) {
  if (!open_ || !chunk) return -1;
  // Only one-shots pass the gate; a loop starts regardless.
  if (!loop && !sound_can_start()) {
    ++kept_silent_;  // it would come out late (audio_gate.h)
    return -1;
  }
  int channel = g_mixer->PlayChannel(-1, chunk, loop ? -1 : 0);
  if (channel < 0) return -1;  // every channel busy: the sound is dropped
  ++started_;
  // The mixer picks the channel, so the volume can be set only after the start. It must be set
  // each time, because a channel keeps the volume of its previous sound.
  g_mixer->Volume(channel, mixer_volume(volume));
  return channel;
}

void AudioDevice::set_channel_volume(int channel, float volume) {
  // The test for negative channels matters: to the mixer -1 means every channel, so a failed
  // play's result would change them all.
  if (open_ && channel >= 0) g_mixer->Volume(channel, mixer_volume(volume));
}

void AudioDevice::stop(int channel) {
  if (open_ && channel >= 0) g_mixer->HaltChannel(channel);
}

AudioClip::~AudioClip() {
  // g_mixer outlives the device, so a clip may be destroyed after it. A null g_mixer means no
  // chunk was ever decoded.
  if (chunk_ && g_mixer) g_mixer->FreeChunk(chunk_);
}

Mix_Chunk* AudioClip::chunk() const {
  // Without an open mixer this returns null but leaves tried_ false, so a later call tries again.
  // Once tried, even a failure is final and is logged only once.
  if (tried_ || !mixer_open()) return chunk_;
  tried_ = true;
  std::string error;
  chunk_ = decode_sound(bytes_, path_, &error);
  if (!chunk_) log::error(error + "; it stays silent");
  // Swapping with an empty string frees the memory, which clear() need not do.
  std::string().swap(bytes_);
  return chunk_;
}

std::shared_ptr<AudioClip> AudioClip::load(const std::filesystem::path& path, std::string* error) {
  std::string why;
  std::optional<std::string> bytes = read_file(path, &why, kMaxSoundBytes);
  // The header is checked even without a device, so a wrong file type is reported at load time.
  if (bytes && why.empty()) why = format_problem(*bytes, path);
  if (!bytes || !why.empty()) {
    if (error) *error = why;
    return nullptr;
  }
  std::string name = path.stem().string();
  // Decoding is put off until chunk() finds the mixer open. A damaged file then shows up as a
  // logged error and a silent clip, not as a null result here.
  if (!mixer_open())
    return std::shared_ptr<AudioClip>(new AudioClip(name, path, nullptr, std::move(*bytes)));
  Mix_Chunk* chunk = decode_sound(*bytes, path, error);
  if (!chunk) return nullptr;
  return std::shared_ptr<AudioClip>(new AudioClip(name, path, chunk, {}));
}

AudioDevice* AudioSource::device() const {
  return world().service<AudioDevice>();
}

// Drops records of channels that ended or now carry another sound. If channel 3 finished this
// source's clip and another source started a different one there, it is playing again, but its
// chunk no longer matches.
void AudioSource::forget_finished() {
  std::erase_if(playing_, [](const Playing& p) {
    return !mixer_open() || !g_mixer->Playing(p.channel) ||
           g_mixer->GetChunk(p.channel) != p.clip->chunk();
  });
  if (main_channel_ >= 0 && std::none_of(playing_.begin(), playing_.end(),
                                         [&](auto& p) { return p.channel == main_channel_; }))
    main_channel_ = -1;
}

int AudioSource::play_clip(const std::shared_ptr<AudioClip>& c, float v, bool looping) {
  AudioDevice* d = device();
  if (!d || !c || c->silent()) return -1;
  forget_finished();
  // When muted the sound still starts, at volume 0, while the record below keeps `v` so that
  // unmuting can restore it.
  int channel = d->play(c->chunk(), mute_ ? 0 : v, looping);
  if (channel >= 0) {
    // An old sound may end after forget_finished() ran and its channel be handed out again;
    // removing the stale record keeps one per channel.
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
  // Run first so that a channel since taken by a different sound is not halted; the second call
  // below removes the record of the one just stopped.
  forget_finished();
  if (main_channel_ < 0) return;
  if (AudioDevice* d = device()) d->stop(main_channel_);
  main_channel_ = -1;
  forget_finished();
}

// Compares with the current `clip`, so assigning a different one makes this false even while the
// old sound is still heard.
bool AudioSource::is_playing() const {
  return main_channel_ >= 0 && mixer_open() && g_mixer->Playing(main_channel_) && clip &&
         g_mixer->GetChunk(main_channel_) == clip->chunk();
}

void AudioSource::play_one_shot(const std::shared_ptr<AudioClip>& one_shot, float volume_scale) {
  play_clip(one_shot, volume * volume_scale, false);
}

void AudioSource::set_mute(bool mute) {
  // Stored before the device lookup, so it also applies to sounds started once a device exists.
  mute_ = mute;
  AudioDevice* d = device();
  if (!d) return;
  forget_finished();
  for (const Playing& p : playing_) d->set_channel_volume(p.channel, mute_ ? 0 : p.volume);
}

// Silences one-shots as well as the main sound, and clears the records even when no device is
// left.
void AudioSource::on_disable() {
  AudioDevice* d = device();
  forget_finished();
  if (d)
    for (const Playing& p : playing_) d->stop(p.channel);
  playing_.clear();
  main_channel_ = -1;
}

}  // namespace engine
