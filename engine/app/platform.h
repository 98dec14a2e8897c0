// The app's side of SDL: the window and its events, the renderer backend, pointer input and
// audio. Kept apart from App so the loop reads as a loop.
#pragma once

#include <filesystem>
#include <memory>
#include <nlohmann/json.hpp>
#include <optional>
#include <string>
#include <utility>
#include <vector>

#include <SDL.h>

#include "engine/app/app_options.h"
#include "engine/core/world.h"
#include "engine/media/renderer.h"
#include "engine/media/window_system.h"

namespace engine {

class AudioDevice;
class WindowRenderer;
struct WindowOptions;
namespace ui {
class Input;
}

class Platform {
 public:
  Platform(const AppOptions& options, World& world);
  ~Platform();
  Platform(const Platform&) = delete;
  Platform& operator=(const Platform&) = delete;

  // The window backend, or the headless one with --headless. Null, with `error`, when the
  // window cannot open.
  std::unique_ptr<Renderer> make_renderer(std::string* error);
  // Output pixels per logical unit of the largest canvas any display can show (fullscreen on
  // the largest screen); 0 headless or when no display answers. Opens the video system, which
  // then stays up for the window.
  float largest_canvas_scale();

  struct Events {
    bool quit = false;
    int back = 0;                   // Escape presses
    std::vector<std::string> keys;  // other key presses, by SDL's key name ("3", "H")
  };
  // Drains the window's event queue: pointer events to the input service, F11 and Alt+Enter
  // to the window, quit and Escape to the caller.
  Events pump(Renderer& renderer);
  // A key the window itself takes, named as SDL names it (the script's "key F11"): true when
  // it was one.
  bool window_key(const std::string& name);
  // The window is fullscreen, as the window system granted it (false headless).
  bool fullscreen() const;
  // The window's class and icon size as the window system has them; null when headless or
  // when it cannot tell.
  std::optional<window_system::Identity> window_identity() const;
  bool minimised() const { return minimised_; }
  // Whether the window was minimised or hidden since the last call, even if it shows again.
  bool take_hidden_since_asked() { return std::exchange(hidden_since_asked_, false); }
  // Minimises the window or shows it again (the script's hide and show); headless, where no
  // window sends the events, the state changes at once.
  void set_minimised(bool minimised);
  // The window has the keyboard focus (always true headless).
  bool focused() const { return focused_; }
  // Sleeps until the window has an event or `seconds` pass (minimised windows draw nothing;
  // the paced loop waits here between frames, so input still wakes it at once).
  void wait_for_events(double seconds = 0.25);
  // The display's refresh rate in Hz, or 60 when it does not say.
  double refresh_rate() const;
  // Pauses or resumes every sound (a hidden window).
  void pause_audio(bool paused);
  // The process ends with this platform: see AudioDevice::leave_to_process_exit.
  void leave_audio_to_process_exit();
  bool audio_paused() const;
  // The sound device's counts (AudioDevice): playing now, started, kept silent.
  int sounds_playing() const;
  int sounds_started() const;
  int sounds_kept_silent() const;

  // A pointer edge, a mouse move and the submit key, in logical coordinates (the script driver).
  void pointer(bool down, Vec2 logical);
  void pointer_move(Vec2 logical);
  void submit_key(bool down);
  // "window" or "headless": the backend make_renderer() chose.
  const char* backend_name() const { return window_ ? "window" : "headless"; }
  // The window's frames since it opened: presented (of those, drawn only where they changed)
  // and left as they were; null without a window.
  nlohmann::json frame_counts() const;
  bool audio_is_null() const;
  // Opens the sound device of a window run (after its first present; see AudioDevice::Open).
  void open_audio();

  // Saves the window's size, place and fullscreen state for the next start (while the window
  // is still open).
  void keep_placement() const;

  // Draws the world's frame.
  void draw(Renderer& renderer);

 private:
  void window_event(const SDL_WindowEvent& event);
  // The window's last size, place and fullscreen state (window_placement.h), restored when the
  // command line names none.
  const std::filesystem::path* user_data() const;
  void restore_placement(WindowOptions& window) const;
  // The hand over a control the mouse can press, the arrow elsewhere.
  void update_cursor();

  const AppOptions& options_;
  World& world_;
  std::unique_ptr<ui::Input> input_;
  std::unique_ptr<AudioDevice> audio_;
  WindowRenderer* window_ = nullptr;  // the renderer, when it is the window backend
  bool events_ = false;               // SDL's event queue is up
  bool video_ = false;                // SDL's video system is up (held for the whole run)
  bool minimised_ = false;
  bool hidden_since_asked_ = false;
  bool focused_ = true;
  SDL_Cursor* hand_ = nullptr;
  bool hand_shown_ = false;
};

// An error box for a player who started the game from a launcher and never sees standard error;
// waits until it is closed. Needs no window of the game's.
void show_error_box(const std::string& title, const std::string& text);

}  // namespace engine
