// A page has no SIGTERM or SIGINT: closing the tab ends it, and every frame's writes were
// already handed to the browser's storage.
#include "engine/app/interrupt.h"

namespace engine::interrupt {

void install() {}

bool requested() {
  return false;
}

}  // namespace engine::interrupt
