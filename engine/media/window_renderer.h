// The window backend: an SDL2 window drawn with SDL_Renderer (SDL_RenderGeometry), vsync,
// linear filtering, resizable, sharp on high-DPI screens (it draws at the window's pixel size).
//
//   std::string error;
//   auto window = engine::WindowRenderer::create({.title = "My game", .width = 540, .height =
//   960}, &error); if (!window) { log::error(error); ... } SDL_Event e; while (SDL_PollEvent(&e)) {
//     window->handle_event(e);            // F11, Alt+Enter: borderless fullscreen on/off
//     input.handle_event(e, *window);     // ui::Input
//   }
//   ui::draw_world(world, *window);       // begin_frame ... end_frame presents
//   engine::save_png(window->screenshot(), "shot.png");
//
// A frame that changed only in part (the waves at the bottom of a still screen) is drawn only
// there, into a texture that keeps the whole frame, which is then copied to the window; the
// window is a fill-rate bound software renderer on many machines (Mesa's, SwiftShader), and
// there a full frame costs a few times that copy. A frame that changed mostly is drawn straight
// into the window. Its calls are kept until the next frame begins, so screenshot() can give the
// last finished frame at any time. Drawing follows the same
// rules as the headless backend (pixel centres, clamped bilinear filtering of the same bled
// texels, straight-alpha blending), so both give the same picture within rounding.
#pragma once

#include <SDL.h>

#include <cstdint>
#include <memory>
#include <optional>
#include <string>
#include <vector>

#include "engine/media/renderer.h"

namespace engine {

struct WindowOptions {
  std::string title = "Game";
  int width = 540, height = 960;  // window size in screen coordinates
  std::optional<int> x, y;        // window position; none: centred
  bool fullscreen = false;
  bool vsync = true;
  // Free each texture's pixels once uploaded (Texture::release_pixels). Only for a window that
  // is the run's one renderer: another backend drawing the same textures needs their pixels.
  bool release_uploaded_pixels = false;
  Image icon;  // empty: the window system's default icon
};

// Names the windows SDL opens from now on (X11 WM_CLASS, Wayland app id), for desktops that match
// a window to its desktop entry. SDL reads it from the environment once, when its video starts:
// call it before that, and before other threads start (it sets environment variables). A name
// the user set in those variables is kept.
void set_window_class(const std::string& name);

class WindowRenderer final : public Renderer {
 public:
  // Null, with `error`, when there is no display or SDL cannot make the window.
  static std::unique_ptr<WindowRenderer> create(const WindowOptions& options,
                                                std::string* error = nullptr);
  ~WindowRenderer() override;
  WindowRenderer(const WindowRenderer&) = delete;
  WindowRenderer& operator=(const WindowRenderer&) = delete;

  SDL_Window* window() const { return window_; }
  SDL_Renderer* sdl_renderer() const { return renderer_; }
  // The SDL render driver in use ("opengl", "software", ...).
  std::string driver_name() const;

  // F11 and Alt+Enter toggle borderless fullscreen; true when it used the event.
  bool handle_event(const SDL_Event& event);
  // Fullscreen is asked of the window system, which may refuse: with no window manager that
  // offers it the window stays as it is (and an error line says why); a window manager that
  // leaves the window at its size for kFullscreenGraceMs gets the window back
  // (check_fullscreen). SDL alone would draw for the whole screen into the unchanged window.
  void set_fullscreen(bool on);
  bool fullscreen() const;
  // Called once a frame: ends a fullscreen the window system did not grant in time.
  void check_fullscreen();
  static constexpr Uint64 kFullscreenGraceMs = 1500;
  // The size and position the window has when not fullscreen (noted as it moves and resizes;
  // the position is what to ask of a new window for the same place: on X11 its frame's
  // corner), and whether it is fullscreen now.
  struct Placement {
    int width = 0, height = 0, x = 0, y = 0;
    bool fullscreen = false;
  };
  Placement placement() const;
  // Notes a move or a resize of the windowed window.
  void note_window_moved();

  // A frame is recorded between begin_frame and end_frame and drawn at its end, unless it is the
  // very frame on the screen already (same calls, same textures, same size): then nothing is
  // drawn or presented, which keeps a still menu nearly free on a software renderer.
  void begin_frame(Rgba clear) override;
  void draw_triangles(const Texture* texture, const Vertex* vertices, int count) override;
  void set_clip(const float* rect_xywh) override;
  void end_frame() override;
  // The next frame is drawn and presented even when unchanged (the window was uncovered).
  void redraw() { full_redraw_ = true; }
  // Frames drawn and presented, and frames skipped as unchanged, since the window opened; of
  // those presented, the ones drawn only where they changed.
  uint64_t frames_presented() const { return presented_; }
  uint64_t frames_unchanged() const { return unchanged_; }
  uint64_t frames_partial() const { return partial_; }
  // The output pixels the last presented frame drew anew: the whole output, or where it
  // changed.
  SDL_Rect last_drawn_area() const { return drawn_; }
  Image screenshot() override;
  int output_width() const override;
  int output_height() const override;
  Vec2 window_to_output(float x, float y) const override;

 private:
  WindowRenderer() = default;
  SDL_Texture* texture_for(const Texture& texture);
  // The window system's size of the window is the one SDL reports (or it cannot tell).
  bool real_size_is_sdls() const;
  // The off-screen texture that keeps the whole frame, at the frame's size; false when none.
  bool ensure_target();
  // The frame's calls, into `into` (null: the window), only inside `area` (null: everywhere).
  void replay(SDL_Texture* into, const SDL_Rect* area = nullptr);
  // Where this frame differs from the last one presented: empty when nowhere, the whole
  // output when it cannot tell.
  SDL_Rect changed_area() const;

  struct Command {
    enum Kind { Clear, Triangles, Clip } kind;
    Rgba color{};
    SDL_Texture* texture = nullptr;
    size_t first = 0, count = 0;  // into vertices_
    SDL_Rect clip{};              // w < 0: the whole canvas
  };
  // What a draw covers and what it is (texture, vertices, clip), to compare frames by.
  struct Drawn {
    uint64_t hash;    // all of it
    uint64_t state;   // its texture and clip
    SDL_Rect bounds;  // output pixels it may touch
    SDL_Rect clip;
    size_t first, count;  // its vertices
  };
  std::vector<Command> commands_;
  std::vector<SDL_Vertex> vertices_, last_vertices_;
  std::vector<Drawn> drawn_now_, drawn_last_;
  SDL_Rect clip_now_{};  // the clip in force while recording, in output pixels
  uint64_t frame_hash_ = 0, last_frame_ = 0;
  uint64_t frame_key_ = 0, last_key_ = 0;  // the output's size, the canvas in it, the clear color
  bool full_redraw_ = true;                // the next frame is drawn whole
  bool target_current_ = false;            // target_ holds the last presented frame
  uint64_t presented_ = 0, unchanged_ = 0, partial_ = 0;
  SDL_Rect drawn_{};

  SDL_Window* window_ = nullptr;
  SDL_Renderer* renderer_ = nullptr;
  SDL_Texture* target_ = nullptr;
  bool release_pixels_ = false;
  bool vsync_after_first_ = false;  // vsync asked for: turned on once the first frame is up
  Placement windowed_;
  bool frame_positioned_ = false;   // a position asked for places the frame, not the client
  Uint64 fullscreen_deadline_ = 0;  // SDL_GetTicks64 by which a fullscreen asked for is seen
  int target_w_ = 0, target_h_ = 0;
  int frame_w_ = 0, frame_h_ = 0;  // the output size of the frame being (or last) drawn
  SDL_Rect canvas_{};
  // Textures uploaded by this renderer check it is still alive before releasing themselves.
  std::shared_ptr<bool> alive_ = std::make_shared<bool>(true);
};

}  // namespace engine
