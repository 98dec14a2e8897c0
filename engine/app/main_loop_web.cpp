// The web's loop: the browser calls one step per animation frame (nothing may block its
// thread), and the page reaches the app through the functions below (web/shell/loader.js):
// script lines in, as --script - reads them from standard input, and the state dump out.
#include <emscripten.h>

#include <cstdio>
#include <cstdlib>
#include <cstring>
#include <string>

#include "engine/app/app.h"
#include "engine/core/log.h"
#include "engine/ui/input.h"

namespace engine {
namespace {

App* g_app = nullptr;

void browser_frame(void* arg) {
  auto* app = static_cast<App*>(arg);
  const bool drawn = app->start_drawn();
  if (app->step()) {
    // The frame's commit is in the page's file system: the page keeps what changed.
    EM_ASM({
      if (Module.onFrame) Module.onFrame();
    });
    // The page's own loading screen gives way to the start scene's first frame, which comes
    // after the start's steps (a frame each) and its pictures, never to a blank canvas.
    if (!drawn && app->start_drawn())
      EM_ASM({
        if (Module.onFirstFrame) Module.onFirstFrame();
      });
    return;
  }
  emscripten_cancel_main_loop();
  const int status = app->exit_status();
  g_app = nullptr;
  // The page shows the end of the run; nothing is torn down under the browser's feet (its
  // objects live on the abandoned stack of main, see run()).
  EM_ASM(
      {
        if (Module.onGameExit) Module.onGameExit($0);
      },
      status);
}

}  // namespace

bool App::host_paces() {
  return true;
}

int App::run() {
  g_app = this;
  // simulate_infinite_loop: main never returns, so the App and everything above it on main's
  // stack stay alive while the browser drives the loop.
  emscripten_set_main_loop_arg(browser_frame, this, 0, 1);
  return exit_status_;  // not reached
}

}  // namespace engine

extern "C" {

// The state dump as JSON (the caller frees it); null once the game has ended.
EMSCRIPTEN_KEEPALIVE char* tintwise_dump() {
  if (!engine::g_app) return nullptr;
  const std::string text = engine::g_app->dump().dump();
  char* out = static_cast<char*>(std::malloc(text.size() + 1));
  if (out) std::memcpy(out, text.c_str(), text.size() + 1);
  return out;
}

// A line from the page for the game's log (the browser's storage says what it keeps).
EMSCRIPTEN_KEEPALIVE void tintwise_log(int is_error, const char* text) {
  if (is_error)
    engine::log::error(text);
  else
    engine::log::info(text);
}

// The browser took the touches away (touchcancel: an edge swipe, a call): called by the page
// ahead of SDL's own handler, whose finger up would otherwise click what the finger was on.
EMSCRIPTEN_KEEPALIVE void tintwise_touch_cancel() {
  SDL_Event event{};
  event.type = engine::ui::Input::touch_cancel_event();
  SDL_PushEvent(&event);
}

}  // extern "C"
