// Textures and sprites. A Texture is made on the main thread from decoded pixels and keeps them:
// the headless renderer draws from them, the window renderer uploads them once, on first use,
// and frees them then. It keeps one copy: once filtered, the filtered pixels replace the decoded
// ones (they differ only in the colors of fully transparent pixels, which no renderer shows), so
// a picture costs its size once, not twice.
// A Sprite is a named rectangle of a texture; sprites are shared and immutable.
#pragma once

#include <functional>
#include <memory>
#include <string>

#include "engine/media/image.h"

namespace engine {

class Texture {
 public:
  explicit Texture(Image image)
      : image_(std::move(image)), width_(image_.width), height_(image_.height) {}
  // With its filtered pixels made already (filter_for_texture, on a worker). An empty
  // `filtered` says `image` is its own filtered copy (opaque, or filtered already).
  Texture(Image image, Image filtered);
  ~Texture();
  Texture(const Texture&) = delete;
  Texture& operator=(const Texture&) = delete;

  int width() const { return width_; }
  int height() const { return height_; }
  // The pixels (filtered once filtered_image() has run); empty once release_pixels() has run.
  const Image& image() const { return image_; }
  bool has_pixels() const { return !image_.empty(); }
  // The pixels renderers filter from (bleed_transparent_colors of the decoded ones), made on
  // first use in place of them; an opaque image is its own filtered copy.
  const Image& filtered_image() const;
  // Frees the pixels once a backend holds its own copy (the window uploads each texture once):
  // a texture's pixels would otherwise sit in memory twice for the whole run.
  void release_pixels() const;

  // A renderer's own copy (an SDL_Texture, ...), made lazily on the main thread and released
  // with the texture.
  void* backend_handle() const { return backend_; }
  void set_backend_handle(void* handle, std::function<void(void*)> release);

 private:
  mutable Image image_;
  int width_ = 0, height_ = 0;
  mutable bool filtered_ = false;  // image_ holds the filtered pixels
  mutable void* backend_ = nullptr;
  std::function<void(void*)> release_;
};

struct Sprite {
  std::string name;
  std::shared_ptr<Texture> texture;
  int x = 0, y = 0, width = 0, height = 0;  // the rectangle within the texture

  static std::shared_ptr<const Sprite> from_image(std::string name, Image image);
  static std::shared_ptr<const Sprite> from_image(std::string name, Image image, Image filtered);
};

using SpriteRef = std::shared_ptr<const Sprite>;

// What Texture::filtered_image() would make of `image` (empty when the image is opaque and is its
// own filtered copy), for a thread that decodes ahead of the main thread.
Image filter_for_texture(const Image& image);

}  // namespace engine
