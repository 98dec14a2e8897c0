/*
 * Converts pictures between encoded bytes and RGBA pixels in memory, and scales them down. Loading
 * a file reads its bytes and passes them to the memory decoder, which checks the declared size
 * first, lets SDL_image decode, and copies the surface into an Image. Failures come back as an
 * empty Image or false, with the reason in the error string if the caller gave one. No state is
 * kept between calls.
 */
#include "engine/media/image.h"

#include <SDL.h>
#include <SDL_image.h>

#include <algorithm>
#include <cmath>
#include <cstdint>
#include <cstring>
#include <vector>

#include "engine/io/file_read.h"

namespace engine {
namespace {

// Leaves `surface` to the caller to free; only the converted copy is released here. RGBA32 means
// bytes in r, g, b, a order on any endianness, which is the layout of Rgba.
Image from_surface(SDL_Surface* surface, std::string* error) {
  SDL_Surface* rgba = SDL_ConvertSurfaceFormat(surface, SDL_PIXELFORMAT_RGBA32, 0);
  if (!rgba) {
    if (error) *error = SDL_GetError();
    return {};
  }
  Image image(rgba->w, rgba->h);
  // Copied row by row because a surface's pitch may be larger than width * 4.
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
  // Without a limit the header is not parsed at all, so formats read_image_size does not know
  // still reach SDL_image.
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
  // SDL takes the length as an int, so the cast below needs this bound.
  if (size > size_t(INT32_MAX)) {
    if (error) *error = "not a readable image: larger than 2 GB";
    return {};
  }
  SDL_RWops* rw = SDL_RWFromConstMem(data, static_cast<int>(size));
  // With freesrc set, SDL_image closes the stream on failure too.
  SDL_Surface* surface = rw ? IMG_Load_RW(rw, /*freesrc=*/1) : nullptr;
  if (!surface) {
    if (error) *error = std::string("not a readable image: ") + IMG_GetError();
    return {};
  }
  Image image = from_surface(surface, error);
  SDL_FreeSurface(surface);
  return image;
}

Image load_image(const std::filesystem::path& path, std::string* error, int max_side) {
  std::optional<std::string> bytes = read_file(path, error, kMaxImageFileBytes);
  if (!bytes) return {};
  std::string why;
  Image image = decode_image(bytes->data(), bytes->size(), &why, max_side);
  // Only decoding errors get the path put in front here; a failed read has already returned with
  // read_file's own message.
  if (image.empty() && error) *error = path.string() + ": " + why;
  return image;
}

Image shrink_image(const Image& image, int width, int height) {
  // Zero or negative sizes become 1. The inner max keeps the clamp's bounds in order for an empty
  // image.
  width = std::clamp(width, 1, std::max(1, image.width));
  height = std::clamp(height, 1, std::max(1, image.height));
  if (image.empty() || (width == image.width && height == image.height)) return image;
  // Box filter over exact areas: output pixel (x, y) covers source columns [x*sx, (x+1)*sx) and
  // rows [y*sy, (y+1)*sy), partial pixels at the edges counting by the part covered.
  const double sx = double(image.width) / width, sy = double(image.height) / height;
  struct Span {
    int first, last;         // source pixels touched
    double first_w, last_w;  // how much of the first and last one is covered
  };
  // Shrinking 5 pixels to 2 gives a step of 2.5: output 0 covers pixels 0 to 2 with weights 1, 1,
  // 0.5, and output 1 covers 2 to 4 with 0.5, 1, 1. The limits on b and last keep rounding from
  // reaching past the source.
  auto spans = [](int out, double step, int limit) {
    std::vector<Span> result(static_cast<size_t>(out));
    for (int i = 0; i < out; ++i) {
      const double a = i * step, b = std::min(double(limit), (i + 1) * step);
      Span& s = result[size_t(i)];
      s.first = int(a), s.last = std::min(limit - 1, int(std::ceil(b)) - 1);
      s.first_w = (s.first + 1 < b ? s.first + 1 : b) - a;
      s.last_w = s.last > s.first ? b - s.last : s.first_w;
    }
    return result;
  };
  const std::vector<Span> columns = spans(width, sx, image.width);
  const std::vector<Span> rows = spans(height, sy, image.height);
  auto weight = [](const Span& s, int i) {
    return i == s.first ? s.first_w : i == s.last ? s.last_w : 1.0;
  };
  Image out(width, height);
  for (int y = 0; y < height; ++y) {
    const Span& row = rows[size_t(y)];
    for (int x = 0; x < width; ++x) {
      const Span& column = columns[size_t(x)];
      double r = 0, g = 0, b = 0, a = 0, area = 0;
      for (int v = row.first; v <= row.last; ++v) {
        const double wy = weight(row, v);
        for (int u = column.first; u <= column.last; ++u) {
          const double w = wy * weight(column, u);
          const Rgba& p = image.at(u, v);
          const double wa = w * p.a;
          r += wa * p.r, g += wa * p.g, b += wa * p.b, a += wa, area += w;
        }
      }
      Rgba& o = out.at(x, y);
      // Dividing by the summed alpha keeps hidden colors out: opaque red beside a fully
      // transparent pixel, in equal parts, stays red 255 with alpha 128. With no alpha at all the
      // pixel keeps its initial zeros.
      if (a > 0) {
        o.r = uint8_t(std::lround(r / a)), o.g = uint8_t(std::lround(g / a));
        o.b = uint8_t(std::lround(b / a));
      }
      o.a = uint8_t(std::lround(a / area));
    }
  }
  return out;
}

bool save_png(const Image& image, const std::filesystem::path& path, std::string* error) {
  if (image.empty()) {
    if (error) *error = "cannot save an empty image";
    return false;
  }
  // The surface borrows the image's pixels, so freeing it leaves them alone.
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
