/*
 * Holds a picture's pixels for the renderers and replaces them with their filtered form, either
 * supplied at construction or computed on the first request. A texture also owns an opaque backend
 * handle, paired with the function that releases it.
 */
#include "engine/media/texture.h"

#include "engine/media/renderer.h"

namespace engine {

Texture::~Texture() {
  if (backend_ && release_) release_(backend_);
}

// The sizes come from `image_`, which is declared before them and so already holds the moved
// pixels.
Texture::Texture(Image image, Image filtered)
    : image_(filtered.empty() ? std::move(image) : std::move(filtered)),
      width_(image_.width),
      height_(image_.height),
      filtered_(true) {}

Image filter_for_texture(const Image& image) {
  return has_transparent_pixels(image) ? bleed_transparent_colors(image) : Image();
}

const Image& Texture::filtered_image() const {
  if (!filtered_) {
    if (has_transparent_pixels(image_)) image_ = bleed_transparent_colors(image_);
    filtered_ = true;
  }
  return image_;
}

void Texture::release_pixels() const {
  // The width and height are stored separately and survive this.
  image_ = Image();
}

void Texture::set_backend_handle(void* handle, std::function<void(void*)> release) {
  // The old handle must go through its own release function before both are replaced.
  if (backend_ && release_) release_(backend_);
  backend_ = handle;
  release_ = std::move(release);
}

std::shared_ptr<const Sprite> Sprite::from_image(std::string name, Image image, Image filtered) {
  auto sprite = std::make_shared<Sprite>();
  sprite->name = std::move(name);
  // The size is read before the image is moved into the texture.
  sprite->width = image.width;
  sprite->height = image.height;
  sprite->texture = std::make_shared<Texture>(std::move(image), std::move(filtered));
  return sprite;
}

std::shared_ptr<const Sprite> Sprite::from_image(std::string name, Image image) {
  auto sprite = std::make_shared<Sprite>();
  sprite->name = std::move(name);
  sprite->width = image.width;
  sprite->height = image.height;
  sprite->texture = std::make_shared<Texture>(std::move(image));
  return sprite;
}

}  // namespace engine
