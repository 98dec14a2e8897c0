#include "engine/media/image.h"

#include <SDL.h>
#include <SDL_image.h>

#include <cstdint>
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

// "" when the picture the header declares is within `max_side` a side.
std::string size_problem(const void* data, size_t size, int max_side) {
  if (max_side <= 0) return "";
  int width = 0, height = 0;
  std::string why;
  if (!read_image_size(data, size, width, height, &why)) return "not a readable image: " + why;
  if (width <= max_side && height <= max_side) return "";
  return "the image is " + std::to_string(width) + "x" + std::to_string(height) +
         " pixels, larger than " + std::to_string(max_side) + " a side; it is not decoded";
}

}  // namespace

Image decode_image(const void* data, size_t size, std::string* error, int max_side) {
  if (std::string why = size_problem(data, size, max_side); !why.empty()) {
    if (error) *error = std::move(why);
    return {};
  }
  if (size > size_t(INT32_MAX)) {
    if (error) *error = "not a readable image: larger than 2 GB";
    return {};
  }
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
