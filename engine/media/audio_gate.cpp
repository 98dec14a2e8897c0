/*
 * Lets every one-shot start: the gate AudioDevice::play consults is always open.
 */
#include "engine/media/audio_gate.h"

namespace engine {

bool sound_can_start() {
  return true;
}

}  // namespace engine
