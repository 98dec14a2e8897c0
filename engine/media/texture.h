// Textures and sprites. A Texture is made on the main thread from decoded pixels and keeps them:
// the headless renderer draws from them, the window renderer uploads them once, on first use.
// A Sprite is a named rectangle of a texture; sprites are shared and immutable.
#pragma once

#include <functional>
#include <memory>
#include <string>

#include "engine/media/image.h"

namespace engine {

class Texture {
 public:
  explicit Texture(Image image) : image_(std::move(image)) {}
  ~Texture();
  Texture(const Texture&) = delete;
  Texture& operator=(const Texture&) = delete;

  int width() const { return image_.width; }
  int height() const { return image_.height; }
  const Image& image() const { return image_; }
  // The pixels renderers filter from (bleed_transparent_colors of image()), made on first use.
  const Image& filtered_image() const;

  // A renderer's own copy (an SDL_Texture, ...), made lazily on the main thread and released
  // with the texture.
  void* backend_handle() const { return backend_; }
  void set_backend_handle(void* handle, std::function<void(void*)> release);

 private:
  Image image_;
  mutable Image filtered_;
  mutable bool filtered_ready_ = false;
  mutable void* backend_ = nullptr;
  std::function<void(void*)> release_;
};

struct Sprite {
  std::string name;
  std::shared_ptr<Texture> texture;
  int x = 0, y = 0, width = 0, height = 0;  // the rectangle within the texture

  static std::shared_ptr<const Sprite> from_image(std::string name, Image image);
};

using SpriteRef = std::shared_ptr<const Sprite>;

}  // namespace engine
