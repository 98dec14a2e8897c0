#include "engine/media/window_renderer.h"

#include <algorithm>
#include <cmath>
#include <cstdlib>
#include <cstring>
#include <string_view>
#include <utility>
#include <vector>

#include "engine/core/log.h"
#include "engine/media/window_system.h"

namespace engine {
namespace {

// What a Texture's backend handle points to: the upload and the renderer that owns it.
struct Upload {
  // Freed by the handle's deleter while the owner lives, otherwise by the destruction of the
  // owner's SDL renderer.
  SDL_Texture* texture;
  SDL_Renderer* owner;
  uint64_t serial;  // unique per upload: a freed texture's address may come back
};

// Incremented before use, so the first upload gets 1 and 0 is left to mean "no texture" in the
// frame hash.
uint64_t g_upload_serial = 0;  // main thread only, as every renderer call

// A frame that changed over more of the output than this is drawn straight into the window:
// drawing the change into the kept frame and copying it would cost more.
constexpr double kPartialShare = 0.5;

// FNV-1a over the bytes of a frame's calls.
void hash_bytes(uint64_t& h, const void* data, size_t size) {
  const auto* p = static_cast<const unsigned char*>(data);
  for (size_t i = 0; i < size; ++i) h = (h ^ p[i]) * 1099511628211ull;
}

bool is_empty(const SDL_Rect& r) {
  return r.w <= 0 || r.h <= 0;
}

SDL_Rect unite(const SDL_Rect& a, const SDL_Rect& b) {
  if (is_empty(a)) return b;
  if (is_empty(b)) return a;
  SDL_Rect out;
  SDL_UnionRect(&a, &b, &out);
  return out;
}

SDL_Rect intersect(const SDL_Rect& a, const SDL_Rect& b) {
  SDL_Rect out{0, 0, 0, 0};
  if (!SDL_IntersectRect(&a, &b, &out)) return {0, 0, 0, 0};
  return out;
}

// The pixels `count` vertices may touch: their box, a pixel wider for the edges' coverage,
// inside `clip`.
SDL_Rect covered(const SDL_Vertex* v, size_t count, const SDL_Rect& clip) {
  if (count == 0) return {0, 0, 0, 0};
  float x0 = v[0].position.x, x1 = x0, y0 = v[0].position.y, y1 = y0;
  for (size_t i = 1; i < count; ++i) {
    x0 = std::min(x0, v[i].position.x), x1 = std::max(x1, v[i].position.x);
    y0 = std::min(y0, v[i].position.y), y1 = std::max(y1, v[i].position.y);
  }
  const int left = int(std::floor(x0)) - 1, top = int(std::floor(y0)) - 1;
  return intersect({left, top, int(std::ceil(x1)) + 1 - left, int(std::ceil(y1)) + 1 - top}, clip);
}

// Rounds both edges and subtracts, rather than rounding the size, so the far edge lands on the
// nearest pixel. With a left edge at 10.4 and a scaled width of 100.3, the edges round to 10 and
// 111, giving a width of 101 where rounding the width alone gives 100.
SDL_Rect canvas_rect(const Viewport& v) {
  int x0 = int(std::lround(v.x)), y0 = int(std::lround(v.y));
  return {x0, y0, int(std::lround(v.x + kLogicalWidth * v.scale)) - x0,
          int(std::lround(v.y + kLogicalHeight * v.scale)) - y0};
}

// Hands the icon to SDL, which copies it.
void set_icon(SDL_Window* window, const Image& icon) {
  if (icon.empty()) return;
  SDL_Surface* surface =
      SDL_CreateRGBSurfaceWithFormatFrom(const_cast<Rgba*>(icon.pixels.data()), icon.width,
                                         icon.height, 32, icon.width * 4, SDL_PIXELFORMAT_RGBA32);
  if (!surface) {
    log::error(std::string("cannot set the window's icon: ") + SDL_GetError());
    return;
  }
  SDL_SetWindowIcon(window, surface);
  SDL_FreeSurface(surface);
}

}  // namespace

void set_window_class(const std::string& name) {
  if (name.empty()) return;
  setenv("SDL_VIDEO_X11_WMCLASS", name.c_str(), /*overwrite=*/0);
  setenv("SDL_VIDEO_WAYLAND_WMCLASS", name.c_str(), /*overwrite=*/0);
}

std::unique_ptr<WindowRenderer> WindowRenderer::create(const WindowOptions& o, std::string* error) {
  auto fail = [&](const std::string& what) {
    if (error) *error = what + ": " + SDL_GetError();
    return nullptr;
  };
  if (SDL_InitSubSystem(SDL_INIT_VIDEO) != 0) return fail("cannot start SDL video (no display?)");
  std::unique_ptr<WindowRenderer> r(new WindowRenderer());
  SDL_SetHint(SDL_HINT_RENDER_SCALE_QUALITY, "linear");
  // Hidden until it is known whether fullscreen can be had: the window system is asked about
  // the window, and a refusal shows the window instead of a fullscreen that never comes.
  const Uint32 flags = SDL_WINDOW_RESIZABLE | SDL_WINDOW_ALLOW_HIGHDPI | SDL_WINDOW_HIDDEN;
  r->window_ = SDL_CreateWindow(o.title.c_str(), o.x.value_or(SDL_WINDOWPOS_CENTERED),
                                o.y.value_or(SDL_WINDOWPOS_CENTERED), o.width, o.height, flags);
  if (!r->window_) return fail("cannot open the window");
  const char* driver = SDL_GetCurrentVideoDriver();
  r->frame_positioned_ = driver && std::string_view(driver) == "x11";
  r->windowed_ = {o.width, o.height, 0, 0, false};
  SDL_GetWindowPosition(r->window_, &r->windowed_.x, &r->windowed_.y);
  if (o.fullscreen) r->set_fullscreen(true);
  SDL_ShowWindow(r->window_);
  // The first frame goes up as soon as it is drawn: nothing shows yet that it could tear
  // against, and waiting for the display's next refresh would only keep the window blank.
  // Vsync starts with the second present.
  Uint32 rflags = SDL_RENDERER_TARGETTEXTURE;
  r->vsync_after_first_ = o.vsync;
  r->renderer_ = SDL_CreateRenderer(r->window_, -1, rflags | SDL_RENDERER_ACCELERATED);
  if (!r->renderer_)
    r->renderer_ = SDL_CreateRenderer(r->window_, -1, rflags | SDL_RENDERER_SOFTWARE);
  if (!r->renderer_) return fail("cannot make a renderer for the window");
  // After the renderer: an OpenGL renderer makes the window again, without its icon.
  set_icon(r->window_, o.icon);
  r->release_pixels_ = o.release_uploaded_pixels;
  return r;
}

// Also runs on an object that create() gave up on, hence the null checks. The order matters: the
// alive flag drops before the SDL renderer frees its textures, so a Texture released later does
// not destroy its upload a second time; the renderer goes before its window, and the video
// subsystem last.
WindowRenderer::~WindowRenderer() {
  *alive_ = false;
  if (target_) SDL_DestroyTexture(target_);
  if (renderer_) SDL_DestroyRenderer(renderer_);  // also frees every texture it uploaded
  if (window_) SDL_DestroyWindow(window_);
  SDL_QuitSubSystem(SDL_INIT_VIDEO);
}

std::string WindowRenderer::driver_name() const {
  SDL_RendererInfo info{};
  SDL_GetRendererInfo(renderer_, &info);
  return info.name ? info.name : "";
}

bool WindowRenderer::handle_event(const SDL_Event& e) {
  // Key repeats are ignored, otherwise holding F11 would keep switching back and forth.
  if (e.type != SDL_KEYDOWN || e.key.repeat) return false;
  bool f11 = e.key.keysym.sym == SDLK_F11;
  bool alt_enter = e.key.keysym.sym == SDLK_RETURN && (e.key.keysym.mod & KMOD_ALT);
  if (!f11 && !alt_enter) return false;
  set_fullscreen(!fullscreen());
  return true;
}

void WindowRenderer::set_fullscreen(bool on) {
  if (on && !window_system::can_fullscreen(window_)) {
    log::error(
        "fullscreen refused: the desktop has no window manager that makes windows fullscreen; "
        "the game stays in its window");
    return;
  }
  SDL_SetWindowFullscreen(window_, on ? SDL_WINDOW_FULLSCREEN_DESKTOP : 0);
  fullscreen_deadline_ = on ? SDL_GetTicks64() + kFullscreenGraceMs : 0;
}

bool WindowRenderer::real_size_is_sdls() const {
  const std::optional<window_system::Size> real = window_system::real_size(window_);
  window_system::Size sdl;
  SDL_GetWindowSize(window_, &sdl.width, &sdl.height);
  return !real || *real == sdl;
}

void WindowRenderer::check_fullscreen() {
  if (!fullscreen_deadline_) return;
  if (!fullscreen() || real_size_is_sdls()) {
    fullscreen_deadline_ = 0;  // granted (or left again)
    return;
  }
  if (SDL_GetTicks64() < fullscreen_deadline_) return;
  fullscreen_deadline_ = 0;
  log::error(
      "fullscreen refused: the window manager left the window at its size; back to the "
      "window");
  SDL_SetWindowFullscreen(window_, 0);
  redraw();
}

void WindowRenderer::note_window_moved() {
  if (fullscreen() || (SDL_GetWindowFlags(window_) & SDL_WINDOW_MINIMIZED)) return;
  SDL_GetWindowSize(window_, &windowed_.width, &windowed_.height);
  SDL_GetWindowPosition(window_, &windowed_.x, &windowed_.y);
  // An X11 window manager puts the frame where a window asks to be (ICCCM's north-west
  // gravity) while SDL reports the client area inside it: the frame's corner is kept, or the
  // window would creep by its title bar at every start.
  int top = 0, left = 0;
  if (frame_positioned_ && SDL_GetWindowBordersSize(window_, &top, &left, nullptr, nullptr) == 0)
    windowed_.x -= left, windowed_.y -= top;
}

WindowRenderer::Placement WindowRenderer::placement() const {
  Placement p = windowed_;
  // A fullscreen the window system has not granted (yet) is not kept for the next start.
  p.fullscreen = fullscreen() && (!fullscreen_deadline_ || real_size_is_sdls());
  return p;
}

bool WindowRenderer::fullscreen() const {
  return (SDL_GetWindowFlags(window_) & SDL_WINDOW_FULLSCREEN_DESKTOP) != 0;
}

int WindowRenderer::output_width() const {
  int w = 0, h = 0;
  SDL_GetRendererOutputSize(renderer_, &w, &h);
  // At least 1 even when SDL reports nothing, so frame textures and divisions never see a zero
  // size.
  return std::max(1, w);
}

int WindowRenderer::output_height() const {
  int w = 0, h = 0;
  SDL_GetRendererOutputSize(renderer_, &w, &h);
  return std::max(1, h);
}

// Window coordinates and output pixels differ on high-DPI screens: with a window 540 wide and an
// output 1080 wide, x = 100 becomes 200.
Vec2 WindowRenderer::window_to_output(float x, float y) const {
  int ww = 1, wh = 1;
  SDL_GetWindowSize(window_, &ww, &wh);
  return {x * float(output_width()) / float(std::max(1, ww)),
          y * float(output_height()) / float(std::max(1, wh))};
}

bool WindowRenderer::ensure_target() {
  if (target_ && frame_w_ == target_w_ && frame_h_ == target_h_) return true;
  if (target_) SDL_DestroyTexture(target_);
  target_current_ = false;
  target_ = SDL_CreateTexture(renderer_, SDL_PIXELFORMAT_RGBA32, SDL_TEXTUREACCESS_TARGET, frame_w_,
                              frame_h_);
  if (!target_) return false;
  // Copied to the window pixel for pixel: no blending, no filtering.
  SDL_SetTextureBlendMode(target_, SDL_BLENDMODE_NONE);
  SDL_SetTextureScaleMode(target_, SDL_ScaleModeNearest);
  target_w_ = frame_w_, target_h_ = frame_h_;
  return true;
}

void WindowRenderer::begin_frame(Rgba clear) {
  commands_.clear();
  vertices_.clear();
  drawn_now_.clear();
  frame_w_ = output_width(), frame_h_ = output_height();
  canvas_ = canvas_rect(viewport());
  clip_now_ = canvas_;
  frame_hash_ = 14695981039346656037ull;
  hash_bytes(frame_hash_, &frame_w_, sizeof frame_w_);
  hash_bytes(frame_hash_, &frame_h_, sizeof frame_h_);
  hash_bytes(frame_hash_, &clear, sizeof clear);
  frame_key_ = frame_hash_;  // what every pixel depends on
  Command c{Command::Clear};
  c.color = clear;
  commands_.push_back(c);
}

void WindowRenderer::replay(SDL_Texture* into, const SDL_Rect* area) {
  SDL_SetRenderTarget(renderer_, into);
  // Every clip is cut down to the area; a draw wholly outside it is skipped.
  auto clip_to = [&](const SDL_Rect& rect) {
    const SDL_Rect cut = area ? intersect(rect, *area) : rect;
    SDL_RenderSetClipRect(renderer_, &cut);
  };
  size_t drawn = 0;
  for (const Command& c : commands_) {
    switch (c.kind) {
      case Command::Clear: {
        SDL_SetRenderDrawBlendMode(renderer_, SDL_BLENDMODE_NONE);
        // Black bars around a canvas that does not fill the window; one clear when it does.
        const bool bars =
            canvas_.x > 0 || canvas_.y > 0 || canvas_.w < frame_w_ || canvas_.h < frame_h_;
        if (area) {
          // A clear would ignore the clip: the area is filled instead.
          SDL_RenderSetClipRect(renderer_, area);
          if (bars) {
            SDL_SetRenderDrawColor(renderer_, 0, 0, 0, 255);
            SDL_RenderFillRect(renderer_, area);
          }
          const SDL_Rect fill = bars ? intersect(canvas_, *area) : *area;
          SDL_SetRenderDrawColor(renderer_, c.color.r, c.color.g, c.color.b, c.color.a);
          if (!is_empty(fill)) SDL_RenderFillRect(renderer_, &fill);
        } else {
          SDL_RenderSetClipRect(renderer_, nullptr);
          if (bars) {
            SDL_SetRenderDrawColor(renderer_, 0, 0, 0, 255);
            SDL_RenderClear(renderer_);
          }
          SDL_SetRenderDrawColor(renderer_, c.color.r, c.color.g, c.color.b, c.color.a);
          if (bars)
            SDL_RenderFillRect(renderer_, &canvas_);
          else
            SDL_RenderClear(renderer_);
        }
        clip_to(canvas_);
        SDL_SetRenderDrawBlendMode(renderer_, SDL_BLENDMODE_BLEND);
        break;
      }
      case Command::Triangles: {
        const SDL_Rect& bounds = drawn_now_[drawn++].bounds;
        if (area && !SDL_HasIntersection(&bounds, area)) break;
        SDL_RenderGeometry(renderer_, c.texture, vertices_.data() + c.first, int(c.count), nullptr,
                           0);
        break;
      }
      case Command::Clip:
        clip_to(c.clip.w < 0 ? canvas_ : c.clip);
        break;
    }
  }
}

SDL_Rect WindowRenderer::changed_area() const {
  const SDL_Rect output{0, 0, frame_w_, frame_h_};
  if (full_redraw_ || frame_key_ != last_key_) return output;
  SDL_Rect area{0, 0, 0, 0};
  const size_t now = drawn_now_.size(), last = drawn_last_.size();
  for (size_t i = 0; i < std::max(now, last); ++i) {
    if (i < now && i < last) {
      const Drawn &a = drawn_now_[i], &b = drawn_last_[i];
      if (a.hash == b.hash) continue;
      // Images of one texture are drawn as one batch: with its texture, clip and size kept,
      // only the triangles that moved changed.
      if (a.state == b.state && a.count == b.count) {
        for (size_t t = 0; t + 3 <= a.count; t += 3) {
          const SDL_Vertex* va = vertices_.data() + a.first + t;
          const SDL_Vertex* vb = last_vertices_.data() + b.first + t;
          if (std::memcmp(va, vb, 3 * sizeof(SDL_Vertex)) == 0) continue;
          area = unite(area, unite(covered(va, 3, a.clip), covered(vb, 3, b.clip)));
        }
        continue;
      }
    }
    if (i < now) area = unite(area, drawn_now_[i].bounds);
    if (i < last) area = unite(area, drawn_last_[i].bounds);
  }
  return intersect(area, output);
}

SDL_Texture* WindowRenderer::texture_for(const Texture& texture) {
  auto* upload = static_cast<Upload*>(texture.backend_handle());
  // An upload made by another renderer is unusable here; it falls through and is replaced by one
  // of our own.
  if (upload && upload->owner == renderer_) return upload->texture;
  if (!texture.has_pixels()) return nullptr;
  const Image& img = texture.filtered_image();
  SDL_Texture* t = SDL_CreateTexture(renderer_, SDL_PIXELFORMAT_RGBA32, SDL_TEXTUREACCESS_STATIC,
                                     img.width, img.height);
  if (!t) return nullptr;
  SDL_UpdateTexture(t, nullptr, img.pixels.data(), img.width * 4);
  const uint64_t serial = ++g_upload_serial;
  SDL_SetTextureBlendMode(t, SDL_BLENDMODE_BLEND);
  SDL_SetTextureScaleMode(t, SDL_ScaleModeLinear);
  std::weak_ptr<bool> alive = alive_;
  // The deleter holds a weak reference to the alive flag instead of `this`, so it can run after
  // the renderer is gone; then it only deletes the Upload record.
  const_cast<Texture&>(texture).set_backend_handle(new Upload{t, renderer_, serial},
                                                   [alive](void* h) {
                                                     auto* u = static_cast<Upload*>(h);
                                                     if (auto a = alive.lock(); a && *a)
                                                       SDL_DestroyTexture(u->texture);
                                                     delete u;
                                                   });
  // Has to follow SDL_UpdateTexture(), which reads these pixels.
  if (release_pixels_) texture.release_pixels();  // drawn from its upload from now on
  return t;
}

void WindowRenderer::draw_triangles(const Texture* texture, const Vertex* vertices, int count) {
  SDL_Texture* t = texture ? texture_for(*texture) : nullptr;
  const auto* upload = texture ? static_cast<Upload*>(texture->backend_handle()) : nullptr;
  const uint64_t serial = t && upload ? upload->serial : 0;
  Viewport v = viewport();
  Command c{Command::Triangles};
  c.texture = t;
  c.first = vertices_.size();
  c.count = size_t(std::max(0, count));
  for (int i = 0; i < count; ++i) {
    const Vertex& s = vertices[i];
    vertices_.push_back({{v.x + s.position.x * v.scale, v.y + s.position.y * v.scale},
                         {s.color.r, s.color.g, s.color.b, s.color.a},
                         {s.uv.x, s.uv.y}});
  }
  Drawn d{14695981039346656037ull,
          0,
          covered(vertices_.data() + c.first, c.count, clip_now_),
          clip_now_,
          c.first,
          c.count};
  hash_bytes(d.state, &serial, sizeof serial);
  hash_bytes(d.state, &clip_now_, sizeof clip_now_);
  d.hash = d.state;
  hash_bytes(d.hash, vertices_.data() + c.first, c.count * sizeof(SDL_Vertex));
  hash_bytes(frame_hash_, &d.hash, sizeof d.hash);
  drawn_now_.push_back(d);
  commands_.push_back(c);
}

void WindowRenderer::set_clip(const float* rect) {
  Command c{Command::Clip};
  c.clip = {0, 0, -1, -1};
  if (rect) {
    Viewport v = viewport();
    SDL_Rect r{int(std::lround(v.x + rect[0] * v.scale)), int(std::lround(v.y + rect[1] * v.scale)),
               0, 0};
    r.w = int(std::lround(v.x + (rect[0] + rect[2]) * v.scale)) - r.x;
    r.h = int(std::lround(v.y + (rect[1] + rect[3]) * v.scale)) - r.y;
    // A clip may reach past the canvas into the bars (a window fill), never past the output.
    const SDL_Rect output{0, 0, frame_w_, frame_h_};
    if (!SDL_IntersectRect(&r, &output, &c.clip)) c.clip = {0, 0, 0, 0};
  }
  clip_now_ = c.clip.w < 0 ? canvas_ : c.clip;
  hash_bytes(frame_hash_, &c.clip, sizeof c.clip);
  commands_.push_back(c);
}

void WindowRenderer::end_frame() {
  // While a fullscreen asked for has not come, SDL's size is not the window's: a frame drawn
  // for it would show a corner of itself. The window keeps its last frame meanwhile.
  if (fullscreen_deadline_ && !real_size_is_sdls()) {
    full_redraw_ = true;
    return;
  }
  const SDL_Rect area =
      !full_redraw_ && frame_hash_ == last_frame_ ? SDL_Rect{0, 0, 0, 0} : changed_area();
  if (is_empty(area)) {
    ++unchanged_;
    return;  // the window shows this frame already
  }
  const double share = double(area.w) * area.h / (double(frame_w_) * frame_h_);
  if (share <= kPartialShare && ensure_target()) {
    // The change into the kept frame (all of it, once, when it is not the last one shown),
    // and the kept frame to the window.
    const bool whole = !target_current_;
    replay(target_, whole ? nullptr : &area);
    target_current_ = true;
    SDL_SetRenderTarget(renderer_, nullptr);
    SDL_RenderSetClipRect(renderer_, nullptr);
    SDL_RenderCopy(renderer_, target_, nullptr, nullptr);
    drawn_ = whole ? SDL_Rect{0, 0, frame_w_, frame_h_} : area;
    partial_ += !whole;
  } else {
    replay(nullptr);
    target_current_ = false;
    drawn_ = {0, 0, frame_w_, frame_h_};
  }
  last_frame_ = frame_hash_;
  last_key_ = frame_key_;
  full_redraw_ = false;
  drawn_last_ = drawn_now_;  // kept too: a screenshot replays this frame
  last_vertices_ = vertices_;
  SDL_RenderPresent(renderer_);
  if (std::exchange(vsync_after_first_, false)) SDL_RenderSetVSync(renderer_, 1);
  ++presented_;
}

Image WindowRenderer::screenshot() {
  // The kept frame is what the window shows; without one, the last frame's calls (kept until the
  // next frame begins) are drawn again off the screen.
  if (commands_.empty() || !ensure_target()) return {};
  if (!target_current_) {
    replay(target_);
    target_current_ = !full_redraw_;  // the calls are the frame shown
  }
  Image out(target_w_, target_h_);
  SDL_RenderReadPixels(renderer_, nullptr, SDL_PIXELFORMAT_RGBA32, out.pixels.data(),
                       target_w_ * 4);
  SDL_SetRenderTarget(renderer_, nullptr);
  return out;
}

}  // namespace engine
