// The game's sound effects and the global sound switch ("SoundEnabled" in the store).
#pragma once

#include <memory>
#include <vector>

#include "game/core/Sounds.h"
#include "game/frame/InitializableBehaviour.h"

namespace engine {
class AudioClip;
class AudioSource;
}  // namespace engine

namespace Tintwise::Core {

struct SoundData {
  Sounds sound = Sounds::ALERT;
  std::shared_ptr<engine::AudioClip> audioClip;
};

class SoundManager : public Utils::InitializableSingleton<SoundManager> {
 public:
  static constexpr const char* kFullTypeName = "Tintwise.Core.SoundManager";

  std::vector<SoundData> soundsData;  // scene data: the clip of each sound

  void Init() override;
  void AfterManagersInit() override {}

  // Plays the first configured clip of `sound` once, over whatever is playing.
  void PlaySound(Sounds sound);
  void Mute();
  void Unmute();
  bool Muted() const { return muted; }
  // The sounds asked for lately, oldest first (the state dump shows them; muted ones too).
  const std::vector<Sounds>& Played() const { return played; }

 private:
  engine::AudioSource* audioSource = nullptr;
  bool muted = false;
  std::vector<Sounds> played;
};

}  // namespace Tintwise::Core
