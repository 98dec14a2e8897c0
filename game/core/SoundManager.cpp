/*
 * Plays configured clips through one audio source and restores the saved sound switch in Init.
 * Mute and Unmute change only the source and the flag; they do not write the store.
 */
#include "game/core/SoundManager.h"

#include "engine/io/prefs_store.h"
#include "engine/media/audio.h"
#include "game/core/PlayerSaveManager.h"
#include "game/core/StoreKeys.h"

namespace Tintwise::Core {

void SoundManager::Init() {
  InitializableSingleton::Init();
  audioSource = get_component<engine::AudioSource>();
  engine::PrefsStore* store = world().service<engine::PrefsStore>();
  if (!store) return;
  if (store->has_key(Keys::SoundEnabled)) {
    if (store->get_int(Keys::SoundEnabled) != 0)
      Unmute();
    else
      Mute();
  } else {
    // First run: the switch is saved as on, matching the unmuted initial state.
    store->set_int(Keys::SoundEnabled, 1);
  }
}

void SoundManager::PlaySound(Sounds sound) {
  constexpr size_t kKept = 32;
  // Keeps the latest 32 requests; the 33rd drops the oldest.
  if (played.size() == kKept) played.erase(played.begin());
  played.push_back(sound);
  for (const SoundData& data : soundsData) {
    if (data.sound != sound) continue;
    if (data.audioClip && audioSource) audioSource->play_one_shot(data.audioClip, 1.0f);
    return;
  }
}

void SoundManager::Mute() {
  if (audioSource) audioSource->set_mute(true);
  muted = true;
}

void SoundManager::Unmute() {
  if (audioSource) audioSource->set_mute(false);
  muted = false;
}

}  // namespace Tintwise::Core
