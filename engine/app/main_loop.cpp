// The desktop's loop: step() paces itself (app.cpp), so it simply runs until it is over. The
// web's own is main_loop_web.cpp.
#include "engine/app/app.h"

namespace engine {

bool App::host_paces() {
  return false;
}

int App::run() {
  while (step()) {
  }
  return exit_status_;
}

}  // namespace engine
