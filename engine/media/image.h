// Decoded pixels on the CPU side: 8-bit RGBA, straight (not premultiplied) alpha, rows top to
// bottom. Decoding and encoding are safe on any thread, so packages decode on a worker.
#pragma once

#include <cstdint>
#include <filesystem>
#include <string>
#include <vector>

namespace engine {

struct Rgba {
  uint8_t r = 0, g = 0, b = 0, a = 0;
  bool operator==(const Rgba&) const = default;
};

struct Image {
  int width = 0;
  int height = 0;
  std::vector<Rgba> pixels;  // width * height

  Image() = default;
  Image(int w, int h, Rgba fill = {}) : width(w), height(h), pixels(size_t(w) * size_t(h), fill) {}
  bool empty() const { return width <= 0 || height <= 0; }
  Rgba& at(int x, int y) { return pixels[size_t(y) * size_t(width) + size_t(x)]; }
  const Rgba& at(int x, int y) const { return pixels[size_t(y) * size_t(width) + size_t(x)]; }
};

// The width and height a PNG, JPEG or WebP file declares in its header, read without decoding
// anything, so a small file that claims a huge picture can be refused before its pixels are
// allocated. False (with `error`) for other data or a header cut short.
bool read_image_size(const void* data, size_t size, int& width, int& height,
                     std::string* error = nullptr);

// Sides of every picture decoded (packages, the network, built-in art): a decoded 4096x4096
// picture takes 64 MB.
constexpr int kMaxImageSide = 4096;

// PNG, JPEG or WebP from memory. The header's size is read first: a picture wider or taller than
// `max_side` is refused before any pixel is allocated (a 400 KB file can claim 20000x20000);
// with a max_side of 0 any size and any format SDL_image reads are taken. On failure returns an
// empty image and fills `error`.
Image decode_image(const void* data, size_t size, std::string* error = nullptr,
                   int max_side = kMaxImageSide);
// A picture file, read through read_file (a regular file of at most kMaxImageFileBytes) and
// decoded as decode_image does.
constexpr size_t kMaxImageFileBytes = 32 * 1024 * 1024;
Image load_image(const std::filesystem::path& path, std::string* error = nullptr,
                 int max_side = kMaxImageSide);
// `image` made `width` x `height` (no larger than it): each pixel the average of the area it
// covers, weighted by alpha, so edges keep their color. The image itself when the size is its.
Image shrink_image(const Image& image, int width, int height);
// Writes a PNG; false (with `error`) when the file cannot be written.
bool save_png(const Image& image, const std::filesystem::path& path, std::string* error = nullptr);

}  // namespace engine
