// A texture holds its picture once: the filtered pixels a renderer draws from take the place of
// the decoded ones, whether filtered on first use or ahead on a worker.
#include "engine/media/texture.h"

#include <gtest/gtest.h>

#include "engine/media/renderer.h"

namespace {

using engine::Image;
using engine::Rgba;

// A red pixel beside a transparent one: filtering gives the transparent pixel the red color.
Image half_transparent() {
  Image image(2, 1, Rgba{0, 0, 0, 0});
  image.at(0, 0) = {200, 10, 10, 255};
  return image;
}

TEST(Texture, KeepsOneCopyOfItsPixelsOnceFiltered) {
  struct Case {
    const char* what;
    bool filtered_ahead;
    Image image;
  };
  const Case cases[] = {
      {"filtered on first use", false, half_transparent()},
      {"filtered ahead", true, half_transparent()},
      {"opaque", false, Image(2, 2, Rgba{1, 2, 3, 255})},
  };
  for (const Case& c : cases) {
    SCOPED_TRACE(c.what);
    const Image expected = engine::has_transparent_pixels(c.image)
                               ? engine::bleed_transparent_colors(c.image)
                               : c.image;
    engine::Texture texture = c.filtered_ahead
                                  ? engine::Texture(c.image, engine::filter_for_texture(c.image))
                                  : engine::Texture(c.image);
    const Image& drawn = texture.filtered_image();
    EXPECT_EQ(&drawn, &texture.image()) << "the decoded pixels are not kept beside the filtered";
    EXPECT_EQ(drawn.pixels, expected.pixels);
    EXPECT_EQ(texture.width(), c.image.width);
    texture.release_pixels();
    EXPECT_FALSE(texture.has_pixels());
    EXPECT_EQ(texture.width(), c.image.width) << "the size outlives the pixels";
  }
}

}  // namespace
