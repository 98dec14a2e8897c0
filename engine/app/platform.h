// The app's side of SDL: the window and its events, the renderer backend, pointer input and
// audio. Kept apart from App so the loop reads as a loop.
#pragma once

#include <memory>

#include "engine/app/app_options.h"
#include "engine/core/world.h"
#include "engine/media/renderer.h"

namespace engine {

namespace ui {
class Input;
}

class Platform {
 public:
  Platform(const AppOptions& options, World& world);
  ~Platform();
  Platform(const Platform&) = delete;
  Platform& operator=(const Platform&) = delete;

  // The window backend, or the headless one (with --headless, or when no window can open).
  std::unique_ptr<Renderer> make_renderer();

  struct Events {
    bool quit = false;
    int back = 0;  // Escape presses
  };
  // Drains the window's event queue: pointer events to the input service, F11 and Alt+Enter
  // to the window, quit and Escape to the caller.
  Events pump(Renderer& renderer);
  bool minimised() const { return minimised_; }
  // Sleeps until the window has an event (minimised windows draw nothing).
  void wait_for_events();

  // A pointer edge in logical coordinates (the script driver).
  void pointer(bool down, Vec2 logical);
  // "window" or "headless": the backend make_renderer() chose.
  const char* backend_name() const { return window_ ? "window" : "headless"; }

  // Draws the world's frame.
  void draw(Renderer& renderer);

 private:
  const AppOptions& options_;
  World& world_;
  std::unique_ptr<ui::Input> input_;
  bool video_ = false;  // SDL's video subsystem is up
  bool minimised_ = false;
  bool window_ = false;
};

}  // namespace engine
