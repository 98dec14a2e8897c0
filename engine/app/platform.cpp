#include "engine/app/platform.h"

#include <SDL.h>

#include "engine/core/log.h"
#include "engine/scene/scene_manager.h"
#include "engine/ui/draw.h"
#include "engine/ui/input.h"

namespace engine {

Platform::Platform(const AppOptions& options, World& world)
    : options_(options), world_(world), input_(std::make_unique<ui::Input>(world)) {}

Platform::~Platform() {
  if (video_) SDL_QuitSubSystem(SDL_INIT_VIDEO);
}

std::unique_ptr<Renderer> Platform::make_renderer() {
  if (!options_.headless) {
    log::error("window backend not available in this build; drawing headless instead");
  }
  return make_headless_renderer(options_.window_width, options_.window_height);
}

Platform::Events Platform::pump(Renderer& renderer) {
  Events events;
  if (!video_) return events;
  SDL_Event event;
  while (SDL_PollEvent(&event)) {
    if (input_->handle_event(event, renderer)) continue;
    switch (event.type) {
      case SDL_QUIT:
        events.quit = true;
        break;
      case SDL_WINDOWEVENT:
        if (event.window.event == SDL_WINDOWEVENT_MINIMIZED) minimised_ = true;
        if (event.window.event == SDL_WINDOWEVENT_RESTORED ||
            event.window.event == SDL_WINDOWEVENT_SHOWN)
          minimised_ = false;
        break;
      case SDL_KEYDOWN:
        if (event.key.keysym.sym == SDLK_ESCAPE && !event.key.repeat) ++events.back;
        break;
      default:
        break;
    }
  }
  return events;
}

void Platform::wait_for_events() {
  if (video_) SDL_WaitEventTimeout(nullptr, 250);
}

void Platform::pointer(bool down, Vec2 logical) {
  if (down)
    input_->pointer_down(logical.x, logical.y);
  else
    input_->pointer_up(logical.x, logical.y);
}

void Platform::draw(Renderer& renderer) { ui::draw_world(world_, renderer); }

}  // namespace engine
