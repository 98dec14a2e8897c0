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

// PNG, WebP, ... from memory. On failure returns an empty image and fills `error`.
Image decode_image(const void* data, size_t size, std::string* error = nullptr);
Image load_image(const std::filesystem::path& path, std::string* error = nullptr);
// Writes a PNG; false (with `error`) when the file cannot be written.
bool save_png(const Image& image, const std::filesystem::path& path, std::string* error = nullptr);

}  // namespace engine
