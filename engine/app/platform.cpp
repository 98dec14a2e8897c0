#include "engine/app/platform.h"

#include <SDL.h>

#include <algorithm>
#include <cstdlib>
#include <string_view>

#include "engine/app/window_placement.h"
#include "engine/core/log.h"
#include "engine/io/data_folder.h"
#include "engine/media/audio.h"
#include "engine/media/window_renderer.h"
#include "engine/ui/draw.h"
#include "engine/ui/input.h"

namespace engine {

Platform::Platform(const AppOptions& options, World& world)
    : options_(options), world_(world), input_(std::make_unique<ui::Input>(world)) {
  // Headless runs (tests, automation) never touch a sound system: their device is silent from
  // the start. A window opens its device once the first frame is up (open_audio), so the
  // loading screen does not wait for the sound system; without a device it stays silent.
  audio_ = std::make_unique<AudioDevice>(
      world, options_.headless ? AudioDevice::Open::Never : AudioDevice::Open::Later);
  // The event queue works without a display, so headless runs see quit and key events too.
  events_ = SDL_InitSubSystem(SDL_INIT_EVENTS) == 0;
  if (!events_) log::error(std::string("SDL events unavailable: ") + SDL_GetError());
}

Platform::~Platform() {
  if (hand_) SDL_FreeCursor(hand_);
  audio_.reset();
  input_.reset();
  if (video_) SDL_QuitSubSystem(SDL_INIT_VIDEO);
  if (events_) SDL_QuitSubSystem(SDL_INIT_EVENTS);
}

float Platform::largest_canvas_scale() {
  if (options_.headless) return 0;
  // Once: closing the video system between here and the window would connect to the display
  // twice.
  if (!video_) video_ = SDL_InitSubSystem(SDL_INIT_VIDEO) == 0;
  if (!video_) return 0;
  float largest = 0;
  for (int d = 0; d < SDL_GetNumVideoDisplays(); ++d) {
    SDL_DisplayMode mode{};
    if (SDL_GetDesktopDisplayMode(d, &mode) != 0) continue;
    largest = std::max(largest, std::min(float(mode.w) / float(kLogicalWidth),
                                         float(mode.h) / float(kLogicalHeight)));
  }
  return largest;
}

void Platform::leave_audio_to_process_exit() {
  audio_->leave_to_process_exit();
}

bool Platform::audio_is_null() const {
  return audio_->is_null();
}

void Platform::open_audio() {
  audio_->open();
}

std::unique_ptr<Renderer> Platform::make_renderer(std::string* error) {
  if (options_.headless)
    return make_headless_renderer(options_.window_width, options_.window_height);
  if (!video_) video_ = SDL_InitSubSystem(SDL_INIT_VIDEO) == 0;
  WindowOptions window;
  window.title = options_.title;
  window.width = options_.window_width;
  window.height = options_.window_height;
  window.fullscreen = options_.fullscreen;
  if (!options_.window_given) restore_placement(window);
  window.vsync = !options_.fixed_step;    // fixed steps run as fast as the machine allows
  window.release_uploaded_pixels = true;  // the window is the run's only renderer
  // A browser tab shows the page's icon: the web build spares the drawing.
  if (!options_.window_icon.empty() && std::string_view(SDL_GetPlatform()) != "Emscripten") {
    std::string why;
    window.icon = decode_image(options_.window_icon.data(), options_.window_icon.size(), &why,
                               /*max_side=*/0);
    if (window.icon.empty()) log::error("the window's icon is not a readable image: " + why);
  }
  std::unique_ptr<WindowRenderer> renderer = WindowRenderer::create(window, error);
  window_ = renderer.get();
  if (renderer) renderer->set_safe_area(window_system::safe_area(renderer->window()));
  // The window's own libraries are in: the sound's can load while the first frame is drawn.
  if (renderer) audio_->preload();
  return renderer;
}

const std::filesystem::path* Platform::user_data() const {
  const auto* folders = world_.service<DataFolders>();
  return folders && !folders->user_data.empty() ? &folders->user_data : nullptr;
}

void Platform::restore_placement(WindowOptions& window) const {
  const std::filesystem::path* folder = user_data();
  std::optional<WindowPlacement> last = folder ? load_window_placement(*folder) : std::nullopt;
  if (!last) return;
  window.width = last->width;
  window.height = last->height;
  window.fullscreen = last->fullscreen;
  if (!video_ || SDL_GetNumVideoDisplays() < 1) return;
  // A place on a screen that is no longer there (a monitor unplugged) opens centred instead.
  int display = -1;
  if (last->x) {
    const SDL_Point centre{*last->x + last->width / 2, *last->y + last->height / 2};
    for (int d = 0; d < SDL_GetNumVideoDisplays() && display < 0; ++d) {
      SDL_Rect bounds{};
      if (SDL_GetDisplayBounds(d, &bounds) == 0 && SDL_PointInRect(&centre, &bounds)) display = d;
    }
  }
  // The size and place fit the screen's usable area (a smaller screen than the one it was
  // saved on, or a file edited by hand).
  SDL_Rect usable{};
  if (SDL_GetDisplayUsableBounds(std::max(display, 0), &usable) != 0 || usable.w <= 0 ||
      usable.h <= 0)
    return;
  const FittedPlacement fitted = fit_to_area(*last, usable.x, usable.y, usable.w, usable.h);
  if (fitted.width != window.width || fitted.height != window.height)
    log::info("window.json: " + std::to_string(window.width) + "x" + std::to_string(window.height) +
              " is larger than the screen; the window opens at " + std::to_string(fitted.width) +
              "x" + std::to_string(fitted.height));
  window.width = fitted.width;
  window.height = fitted.height;
  if (display >= 0) window.x = fitted.x, window.y = fitted.y;
}

void Platform::keep_placement() const {
  const std::filesystem::path* folder = user_data();
  if (!window_ || !folder) return;
  const WindowRenderer::Placement now = window_->placement();
  WindowPlacement p;
  p.width = now.width, p.height = now.height, p.x = now.x, p.y = now.y;
  p.fullscreen = now.fullscreen;
  if (p.valid()) save_window_placement(*folder, p);
}

void Platform::window_event(const SDL_WindowEvent& event) {
  if (window_ &&
      (event.event == SDL_WINDOWEVENT_MOVED || event.event == SDL_WINDOWEVENT_SIZE_CHANGED))
    window_->note_window_moved();
  // A phone turned, or a page laid out anew: its notch and bars may be on other edges now.
  if (window_ && event.event == SDL_WINDOWEVENT_SIZE_CHANGED)
    window_->set_safe_area(window_system::safe_area(window_->window()));
  // What the window showed may be gone: the next frame is presented even if unchanged.
  if (window_ &&
      (event.event == SDL_WINDOWEVENT_EXPOSED || event.event == SDL_WINDOWEVENT_SHOWN ||
       event.event == SDL_WINDOWEVENT_RESTORED || event.event == SDL_WINDOWEVENT_SIZE_CHANGED))
    window_->redraw();
  switch (event.event) {
    case SDL_WINDOWEVENT_MINIMIZED:
    case SDL_WINDOWEVENT_HIDDEN:
      minimised_ = hidden_since_asked_ = true;
      break;
    case SDL_WINDOWEVENT_RESTORED:
    case SDL_WINDOWEVENT_SHOWN:
    case SDL_WINDOWEVENT_MAXIMIZED:
      minimised_ = false;
      break;
    case SDL_WINDOWEVENT_FOCUS_GAINED:
      focused_ = true;
      break;
    case SDL_WINDOWEVENT_FOCUS_LOST:
      focused_ = false;
      break;
    default:
      break;
  }
}

Platform::Events Platform::pump(Renderer& renderer) {
  Events events;
  if (window_) window_->check_fullscreen();
  if (!events_) return events;
  SDL_Event event;
  while (SDL_PollEvent(&event)) {
    if (window_ && window_->handle_event(event)) continue;  // F11, Alt+Enter
    if (input_->handle_event(event, renderer)) continue;
    if (event.type == SDL_QUIT) events.quit = true;
    if (event.type == SDL_WINDOWEVENT) window_event(event.window);
    if (event.type != SDL_KEYDOWN || event.key.repeat) continue;
    if (event.key.keysym.sym == SDLK_ESCAPE)
      ++events.back;
    else if (const char* name = SDL_GetKeyName(event.key.keysym.sym); name && *name)
      events.keys.push_back(name);
  }
  return events;
}

void Platform::wait_for_events(double seconds) {
  const int ms = int(seconds * 1000);
  if (ms <= 0) return;
  if (events_)
    SDL_WaitEventTimeout(nullptr, ms);
  else
    SDL_Delay(Uint32(ms));
}

double Platform::refresh_rate() const {
  constexpr double kDefault = 60;
  if (!window_) return kDefault;
  SDL_DisplayMode mode{};
  int display = SDL_GetWindowDisplayIndex(window_->window());
  if (display < 0 || SDL_GetCurrentDisplayMode(display, &mode) != 0 || mode.refresh_rate <= 0)
    return kDefault;
  return double(mode.refresh_rate);
}

bool Platform::window_key(const std::string& name) {
  if (!window_ || name != "F11") return false;
  window_->set_fullscreen(!window_->fullscreen());
  return true;
}

bool Platform::fullscreen() const {
  return window_ && window_->placement().fullscreen;
}

std::optional<window_system::Identity> Platform::window_identity() const {
  if (!window_) return std::nullopt;
  return window_system::identity(window_->window());
}

void Platform::set_minimised(bool minimised) {
  minimised_ = minimised;
  if (!window_) return;
  if (minimised)
    SDL_MinimizeWindow(window_->window());
  else
    SDL_RestoreWindow(window_->window());
}

void Platform::pause_audio(bool paused) {
  audio_->set_paused(paused);
}

bool Platform::audio_paused() const {
  return audio_->paused();
}

int Platform::sounds_playing() const {
  return audio_->playing_channels();
}

int Platform::sounds_started() const {
  return audio_->sounds_started();
}

int Platform::sounds_kept_silent() const {
  return audio_->sounds_kept_silent();
}

void Platform::pointer(bool down, Vec2 logical) {
  if (down)
    input_->pointer_down(logical.x, logical.y);
  else
    input_->pointer_up(logical.x, logical.y);
}

void Platform::pointer_move(Vec2 logical) {
  input_->pointer_move(logical.x, logical.y);
}

void Platform::submit_key(bool down) {
  if (down)
    input_->key_down(ui::Key::Submit);
  else
    input_->key_up(ui::Key::Submit);
}

void Platform::update_cursor() {
  const ui::Selectable* hovered = input_->hovered_control();
  bool hand = hovered && hovered->is_interactable();
  if (hand == hand_shown_) return;
  if (!hand_) hand_ = SDL_CreateSystemCursor(SDL_SYSTEM_CURSOR_HAND);
  SDL_SetCursor(hand && hand_ ? hand_ : SDL_GetDefaultCursor());
  hand_shown_ = hand;
}

nlohmann::json Platform::frame_counts() const {
  if (!window_) return nullptr;
  return {{"presented", window_->frames_presented()},
          {"partial", window_->frames_partial()},
          {"unchanged", window_->frames_unchanged()}};
}

void Platform::draw(Renderer& renderer) {
  if (window_) update_cursor();
  ui::draw_world(world_, renderer);
}

void show_error_box(const std::string& title, const std::string& text) {
  if (SDL_ShowSimpleMessageBox(SDL_MESSAGEBOX_ERROR, title.c_str(), text.c_str(), nullptr) != 0)
    log::error(std::string("cannot show the error box: ") + SDL_GetError());
}

}  // namespace engine
