#include "engine/media/texture.h"

#include "engine/media/renderer.h"

namespace engine {

Texture::~Texture() {
  if (backend_ && release_) release_(backend_);
}

const Image& Texture::filtered_image() const {
  if (!filtered_ready_) {
    filtered_ = bleed_transparent_colors(image_);
    filtered_ready_ = true;
  }
  return filtered_;
}

void Texture::set_backend_handle(void* handle, std::function<void(void*)> release) {
  if (backend_ && release_) release_(backend_);
  backend_ = handle;
  release_ = std::move(release);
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
