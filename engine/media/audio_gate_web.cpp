// The page has been touched, clicked or typed at (the browser's sticky user activation): its
// sound has been resumed from within that gesture (web/shell/loader.js) and plays from now on.
#include <emscripten.h>

#include "engine/media/audio_gate.h"

namespace engine {
namespace {

EM_JS(int, page_was_activated, (), {
  var activation = navigator.userActivation;
  return activation ? (activation.hasBeenActive ? 1 : 0) : (Module.soundUnlocked ? 1 : 0);
});

}  // namespace

bool sound_can_start() {
  return page_was_activated() != 0;
}

}  // namespace engine
