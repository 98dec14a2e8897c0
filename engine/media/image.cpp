#include "engine/media/image.h"

#include <SDL.h>
#include <SDL_image.h>

#include <cstring>

namespace engine {
namespace {

Image from_surface(SDL_Surface* surface, std::string* error) {
  SDL_Surface* rgba = SDL_ConvertSurfaceFormat(surface, SDL_PIXELFORMAT_RGBA32, 0);
  if (!rgba) {
    if (error) *error = SDL_GetError();
    return {};
  }
  Image image(rgba->w, rgba->h);
  for (int y = 0; y < rgba->h; ++y) {
    std::memcpy(&image.pixels[size_t(y) * size_t(rgba->w)],
                static_cast<const uint8_t*>(rgba->pixels) + size_t(y) * size_t(rgba->pitch),
                size_t(rgba->w) * 4);
  }
  SDL_FreeSurface(rgba);
  return image;
}

}  // namespace

Image decode_image(const void* data, size_t size, std::string* error) {
  SDL_RWops* rw = SDL_RWFromConstMem(data, static_cast<int>(size));
  SDL_Surface* surface = rw ? IMG_Load_RW(rw, /*freesrc=*/1) : nullptr;
  if (!surface) {
    if (error) *error = std::string("not a readable image: ") + IMG_GetError();
    return {};
  }
  Image image = from_surface(surface, error);
  SDL_FreeSurface(surface);
  return image;
}

Image load_image(const std::filesystem::path& path, std::string* error) {
  SDL_Surface* surface = IMG_Load(path.c_str());
  if (!surface) {
    if (error) *error = "cannot read image " + path.string() + ": " + IMG_GetError();
    return {};
  }
  Image image = from_surface(surface, error);
  SDL_FreeSurface(surface);
  return image;
}

bool save_png(const Image& image, const std::filesystem::path& path, std::string* error) {
  if (image.empty()) {
    if (error) *error = "cannot save an empty image";
    return false;
  }
  SDL_Surface* surface =
      SDL_CreateRGBSurfaceWithFormatFrom(const_cast<Rgba*>(image.pixels.data()), image.width,
                                         image.height, 32, image.width * 4, SDL_PIXELFORMAT_RGBA32);
  if (!surface) {
    if (error) *error = SDL_GetError();
    return false;
  }
  std::error_code ec;
  if (path.has_parent_path()) std::filesystem::create_directories(path.parent_path(), ec);
  int rc = IMG_SavePNG(surface, path.c_str());
  SDL_FreeSurface(surface);
  if (rc != 0) {
    if (error) *error = "cannot write " + path.string() + ": " + IMG_GetError();
    return false;
  }
  return true;
}

}  // namespace engine
