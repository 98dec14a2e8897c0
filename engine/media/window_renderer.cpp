#include "engine/media/window_renderer.h"

#include <cmath>
#include <vector>

namespace engine {
namespace {

// What a Texture's backend handle points to: the upload and the renderer that owns it.
struct Upload {
  SDL_Texture* texture;
  SDL_Renderer* owner;
};

SDL_Rect canvas_rect(const Viewport& v) {
  int x0 = int(std::lround(v.x)), y0 = int(std::lround(v.y));
  return {x0, y0, int(std::lround(v.x + kLogicalWidth * v.scale)) - x0,
          int(std::lround(v.y + kLogicalHeight * v.scale)) - y0};
}

}  // namespace

std::unique_ptr<WindowRenderer> WindowRenderer::create(const WindowOptions& o, std::string* error) {
  auto fail = [&](const std::string& what) {
    if (error) *error = what + ": " + SDL_GetError();
    return nullptr;
  };
  if (SDL_InitSubSystem(SDL_INIT_VIDEO) != 0) return fail("cannot start SDL video (no display?)");
  std::unique_ptr<WindowRenderer> r(new WindowRenderer());
  SDL_SetHint(SDL_HINT_RENDER_SCALE_QUALITY, "linear");
  Uint32 flags = SDL_WINDOW_RESIZABLE | SDL_WINDOW_ALLOW_HIGHDPI;
  if (o.fullscreen) flags |= SDL_WINDOW_FULLSCREEN_DESKTOP;
  r->window_ = SDL_CreateWindow(o.title.c_str(), SDL_WINDOWPOS_CENTERED, SDL_WINDOWPOS_CENTERED,
                                o.width, o.height, flags);
  if (!r->window_) return fail("cannot open the window");
  Uint32 rflags = SDL_RENDERER_TARGETTEXTURE | (o.vsync ? SDL_RENDERER_PRESENTVSYNC : 0);
  r->renderer_ = SDL_CreateRenderer(r->window_, -1, rflags | SDL_RENDERER_ACCELERATED);
  if (!r->renderer_)
    r->renderer_ = SDL_CreateRenderer(r->window_, -1, rflags | SDL_RENDERER_SOFTWARE);
  if (!r->renderer_) return fail("cannot make a renderer for the window");
  r->release_pixels_ = o.release_uploaded_pixels;
  return r;
}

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
  if (e.type != SDL_KEYDOWN || e.key.repeat) return false;
  bool f11 = e.key.keysym.sym == SDLK_F11;
  bool alt_enter = e.key.keysym.sym == SDLK_RETURN && (e.key.keysym.mod & KMOD_ALT);
  if (!f11 && !alt_enter) return false;
  set_fullscreen(!fullscreen());
  return true;
}

void WindowRenderer::set_fullscreen(bool on) {
  SDL_SetWindowFullscreen(window_, on ? SDL_WINDOW_FULLSCREEN_DESKTOP : 0);
}

bool WindowRenderer::fullscreen() const {
  return (SDL_GetWindowFlags(window_) & SDL_WINDOW_FULLSCREEN_DESKTOP) != 0;
}

int WindowRenderer::output_width() const {
  int w = 0, h = 0;
  SDL_GetRendererOutputSize(renderer_, &w, &h);
  return std::max(1, w);
}

int WindowRenderer::output_height() const {
  int w = 0, h = 0;
  SDL_GetRendererOutputSize(renderer_, &w, &h);
  return std::max(1, h);
}

Vec2 WindowRenderer::window_to_output(float x, float y) const {
  int ww = 1, wh = 1;
  SDL_GetWindowSize(window_, &ww, &wh);
  return {x * float(output_width()) / float(std::max(1, ww)),
          y * float(output_height()) / float(std::max(1, wh))};
}

void WindowRenderer::ensure_target() {
  int w = output_width(), h = output_height();
  if (target_ && w == target_w_ && h == target_h_) return;
  if (target_) SDL_DestroyTexture(target_);
  target_ = SDL_CreateTexture(renderer_, SDL_PIXELFORMAT_RGBA32, SDL_TEXTUREACCESS_TARGET, w, h);
  SDL_SetTextureBlendMode(target_, SDL_BLENDMODE_NONE);
  target_w_ = w, target_h_ = h;
}

void WindowRenderer::begin_frame(Rgba clear) {
  ensure_target();
  SDL_SetRenderTarget(renderer_, target_);
  SDL_RenderSetClipRect(renderer_, nullptr);
  SDL_SetRenderDrawBlendMode(renderer_, SDL_BLENDMODE_NONE);
  SDL_SetRenderDrawColor(renderer_, 0, 0, 0, 255);
  SDL_RenderClear(renderer_);
  canvas_ = canvas_rect(viewport());
  SDL_SetRenderDrawColor(renderer_, clear.r, clear.g, clear.b, clear.a);
  SDL_RenderFillRect(renderer_, &canvas_);
  SDL_RenderSetClipRect(renderer_, &canvas_);
  SDL_SetRenderDrawBlendMode(renderer_, SDL_BLENDMODE_BLEND);
}

SDL_Texture* WindowRenderer::texture_for(const Texture& texture) {
  auto* upload = static_cast<Upload*>(texture.backend_handle());
  if (upload && upload->owner == renderer_) return upload->texture;
  if (!texture.has_pixels()) return nullptr;
  const Image& img = texture.filtered_image();
  SDL_Texture* t = SDL_CreateTexture(renderer_, SDL_PIXELFORMAT_RGBA32, SDL_TEXTUREACCESS_STATIC,
                                     img.width, img.height);
  if (!t) return nullptr;
  SDL_UpdateTexture(t, nullptr, img.pixels.data(), img.width * 4);
  SDL_SetTextureBlendMode(t, SDL_BLENDMODE_BLEND);
  SDL_SetTextureScaleMode(t, SDL_ScaleModeLinear);
  std::weak_ptr<bool> alive = alive_;
  const_cast<Texture&>(texture).set_backend_handle(new Upload{t, renderer_}, [alive](void* h) {
    auto* u = static_cast<Upload*>(h);
    if (auto a = alive.lock(); a && *a) SDL_DestroyTexture(u->texture);
    delete u;
  });
  if (release_pixels_) texture.release_pixels();  // drawn from its upload from now on
  return t;
}

void WindowRenderer::draw_triangles(const Texture* texture, const Vertex* vertices, int count) {
  SDL_Texture* t = texture ? texture_for(*texture) : nullptr;
  Viewport v = viewport();
  std::vector<SDL_Vertex> out(size_t(std::max(0, count)));
  for (int i = 0; i < count; ++i) {
    const Vertex& s = vertices[i];
    out[size_t(i)] = {{v.x + s.position.x * v.scale, v.y + s.position.y * v.scale},
                      {s.color.r, s.color.g, s.color.b, s.color.a},
                      {s.uv.x, s.uv.y}};
  }
  SDL_RenderGeometry(renderer_, t, out.data(), count, nullptr, 0);
}

void WindowRenderer::set_clip(const float* rect) {
  if (!rect) {
    SDL_RenderSetClipRect(renderer_, &canvas_);
    return;
  }
  Viewport v = viewport();
  SDL_Rect r{int(std::lround(v.x + rect[0] * v.scale)), int(std::lround(v.y + rect[1] * v.scale)),
             0, 0};
  r.w = int(std::lround(v.x + (rect[0] + rect[2]) * v.scale)) - r.x;
  r.h = int(std::lround(v.y + (rect[1] + rect[3]) * v.scale)) - r.y;
  SDL_Rect clipped;
  if (!SDL_IntersectRect(&r, &canvas_, &clipped)) clipped = {0, 0, 0, 0};
  SDL_RenderSetClipRect(renderer_, &clipped);
}

void WindowRenderer::end_frame() {
  SDL_SetRenderTarget(renderer_, nullptr);
  SDL_RenderSetClipRect(renderer_, nullptr);
  SDL_RenderCopy(renderer_, target_, nullptr, nullptr);
  SDL_RenderPresent(renderer_);
}

Image WindowRenderer::screenshot() {
  if (!target_) return {};
  Image out(target_w_, target_h_);
  SDL_SetRenderTarget(renderer_, target_);
  SDL_RenderReadPixels(renderer_, nullptr, SDL_PIXELFORMAT_RGBA32, out.pixels.data(),
                       target_w_ * 4);
  SDL_SetRenderTarget(renderer_, nullptr);
  return out;
}

}  // namespace engine
