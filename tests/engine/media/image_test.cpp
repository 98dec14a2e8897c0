// Image sizes read from PNG, JPEG and WebP headers without decoding, checked against what the
// decoder makes of the same files.
#include "engine/media/image.h"

#include <SDL.h>
#include <SDL_image.h>
#include <gtest/gtest.h>
#include <zip.h>

#include <fstream>

#include "support/image_bytes.h"
#include "support/temp_folder.h"

namespace {

using testing_support::png_bytes;

// Makes real JPEG bytes by saving through SDL_image and reading the file back. JPEG loses color
// detail, which does no harm here because only sizes are compared.
std::string jpeg_bytes(const engine::Image& image) {
  testing_support::TempFolder folder;
  // The surface borrows the image's pixels without copying them, so the image must outlive it, and
  // freeing the surface leaves them alone. SDL takes a non-const pointer, hence the cast; saving
  // only reads. A row is width * 4 bytes, one byte for each of the four channels.
  SDL_Surface* surface = SDL_CreateRGBSurfaceWithFormatFrom(
      const_cast<engine::Rgba*>(image.pixels.data()), image.width, image.height, 32,
      image.width * 4, SDL_PIXELFORMAT_RGBA32);
  auto path = folder / "image.jpg";
  EXPECT_EQ(IMG_SaveJPG(surface, path.c_str(), 90), 0) << IMG_GetError();
  SDL_FreeSurface(surface);
  std::ifstream in(path, std::ios::binary);
  return {std::istreambuf_iterator<char>(in), std::istreambuf_iterator<char>()};
}

// A RIFF/WEBP file holding one chunk of `fourcc` with `payload`: enough for the header reader.
std::string webp(const char* fourcc, const std::string& payload) {
  // Shifting the bytes out, low one first, gives the little-endian order of RIFF on every host: 10
  // becomes 0a 00 00 00.
  auto le32 = [](uint32_t v) {
    return std::string{char(v), char(v >> 8), char(v >> 16), char(v >> 24)};
  };
  // Exactly four characters are taken, which is why the lossy chunk's name is passed as "VP8 "
  // with a trailing space.
  std::string chunk = std::string(fourcc, 4) + le32(uint32_t(payload.size())) + payload;
  // The outer size covers the "WEBP" tag and the chunk but not the first 8 bytes: a payload of 10
  // makes a chunk of 18 and a size of 22.
  return "RIFF" + le32(uint32_t(4 + chunk.size())) + "WEBP" + chunk;
}

struct Read {
  bool ok;
  int width, height;
  std::string error;
};
// The length is passed on with the bytes, so zeros inside a header do not end it early.
Read read(const std::string& bytes) {
  Read r{false, 0, 0, ""};
  r.ok = engine::read_image_size(bytes.data(), bytes.size(), r.width, r.height, &r.error);
  return r;
}

TEST(ImageHeaderTest, SizesComeFromTheHeaderAndMatchTheDecoder) {
  // Two different odd sides, so that swapped or rounded sizes cannot pass.
  const engine::Image picture(37, 21, {200, 30, 90, 255});
  for (const std::string& file : {png_bytes(picture), jpeg_bytes(picture)}) {
    Read r = read(file);
    ASSERT_TRUE(r.ok) << r.error;
    EXPECT_EQ(r.width, 37);
    EXPECT_EQ(r.height, 21);
    engine::Image decoded = engine::decode_image(file.data(), file.size());
    EXPECT_EQ(decoded.width, r.width);
    EXPECT_EQ(decoded.height, r.height);
  }
}

TEST(ImageHeaderTest, ClaimedSizesAreReadAsTheyStand) {
  using testing_support::with_claimed_png_size;
  const std::string png = png_bytes(engine::Image(1, 1));
  // Lossy: frame tag, start code, then 14-bit sizes (the top two bits are a scale).
  const std::string vp8 =
      webp("VP8 ", std::string("\x30\x01\x00\x9d\x01\x2a", 6) + std::string("\x40\x1f\x00\xd0", 4));
  // Lossless: signature, then width - 1 and height - 1 in 14 bits each.
  uint32_t bits = (16384 - 1) | (9000 - 1) << 14;
  // 16383 fills all 14 bits of the width, the largest value they can hold, and the height starts
  // at bit 14, in the middle of the second byte. The reader therefore has to mask and shift across
  // byte borders.
  const std::string vp8l = webp(
      "VP8L", std::string{'\x2f', char(bits), char(bits >> 8), char(bits >> 16), char(bits >> 24)});
  // Extended: flags and reserved bytes, then canvas width - 1 and height - 1 in 24 bits each.
  const std::string vp8x = webp("VP8X", std::string("\x10\0\0\0\x3f\x9c\0\x3f\x9c\0", 10));
  struct Case {
    const char* what;
    std::string bytes;
    int width, height;
  };
  // These files hold little or nothing beyond their headers, so a reader that tried to decode them
  // would fail. A JPEG frame stores its height before its width: 9c 40 is 40000 and 75 30 is
  // 30000. In the VP8 row the height bytes 00 d0 read as 0xd000, and dropping the top two bits
  // leaves 4096.
  const Case cases[] = {
      {"PNG", with_claimed_png_size(png, 40000, 40000), 40000, 40000},
      {"JPEG",
       std::string("\xff\xd8\xff\xe0\x00\x04\x4a\x46\xff\xff\xc0\x00\x0b\x08\x9c\x40\x75\x30"
                   "\x01\x01\x11\x00",
                   22),
       30000, 40000},
      {"WebP VP8", vp8, 8000, 4096},
      {"WebP VP8L", vp8l, 16384, 9000},
      {"WebP VP8X", vp8x, 40000, 40000},
  };
  for (const Case& c : cases) {
    Read r = read(c.bytes);
    ASSERT_TRUE(r.ok) << c.what << ": " << r.error;
    EXPECT_EQ(r.width, c.width) << c.what;
    EXPECT_EQ(r.height, c.height) << c.what;
  }
}

TEST(ImageHeaderTest, OtherDataAndCutHeadersAreNotRead) {
  const std::string png = png_bytes(engine::Image(3, 3));
  struct Case {
    const char* what;
    std::string bytes;
    const char* error;
  };
  // Twenty bytes of a PNG hold the 8-byte signature, the chunk's length and type and the width,
  // but end right before the height. The JPEG without a frame goes straight to its scan marker, so
  // the search for a size has to stop there. The lossless WebP has its signature byte but only one
  // of the four size bytes.
  const Case cases[] = {
      {"text", "<html>not an image</html>", "not a PNG, JPEG or WebP"},
      {"GIF", "GIF89a\x01\0\x01\0", "not a PNG, JPEG or WebP"},
      {"empty", "", "not a PNG, JPEG or WebP"},
      {"PNG cut", png.substr(0, 20), "cut short"},
      {"PNG of no size", testing_support::with_claimed_png_size(png, 0, 3), "no usable size"},
      {"JPEG without frame", std::string("\xff\xd8\xff\xda\x00\x02", 6), "without a frame"},
      {"JPEG cut", std::string("\xff\xd8\xff\xe0\x00\x10\x4a", 7), "cut short"},
      {"WebP cut", webp("VP8L", "\x2f\x01"), "cut short"},
      {"WebP other chunk", webp("ANIM", "0123456789"), "without a VP8"},
  };
  for (const Case& c : cases) {
    Read r = read(c.bytes);
    EXPECT_FALSE(r.ok) << c.what;
    EXPECT_NE(r.error.find(c.error), std::string::npos) << c.what << ": " << r.error;
  }
}

// The shipped icon art is lossless WebP: every picture of a package reads as it decodes.
TEST(ImageHeaderTest, ShippedWebpPicturesReadAsTheyDecode) {
  if (!TINTWISE_HAS_CONTENT) GTEST_SKIP() << "this build does not make the data folder";
  std::string package = std::string(TINTWISE_DATA_DIR) + "/AssetBundles/bn_icons";
  int error = 0;
  zip_t* zip = zip_open(package.c_str(), ZIP_RDONLY, &error);
  ASSERT_NE(zip, nullptr) << package;
  int checked = 0;
  // Only WebP entries count towards the 20, so other files in the package do not use up the
  // sample, and the cap keeps the decoding short.
  for (zip_int64_t i = 0; i < zip_get_num_entries(zip, 0) && checked < 20; ++i) {
    zip_stat_t stat;
    zip_stat_index(zip, i, 0, &stat);
    std::string name = stat.name;
    // The length is tested first, because for a shorter name size() - 5 would wrap round to a huge
    // position and substr would throw.
    if (name.size() < 5 || name.substr(name.size() - 5) != ".webp") continue;
    std::string bytes(stat.size, '\0');
    zip_file_t* file = zip_fopen_index(zip, i, 0);
    ASSERT_EQ(zip_fread(file, bytes.data(), stat.size), zip_int64_t(stat.size));
    zip_fclose(file);
    Read r = read(bytes);
    ASSERT_TRUE(r.ok) << name << ": " << r.error;
    engine::Image decoded = engine::decode_image(bytes.data(), bytes.size());
    EXPECT_EQ(r.width, decoded.width) << name;
    EXPECT_EQ(r.height, decoded.height) << name;
    ++checked;
  }
  zip_close(zip);
  // Also fails if the package holds fewer than 20 such pictures, so an empty one cannot pass
  // unnoticed.
  EXPECT_EQ(checked, 20);
}

TEST(ShrinkImage, AveragesTheAreaEachPixelCoversWeightedByAlpha) {
  using engine::Image;
  using engine::Rgba;
  auto row = [](std::vector<Rgba> pixels) {
    // The width is read from the vector before it is moved away on the next line.
    Image image(int(pixels.size()), 1);
    image.pixels = std::move(pixels);
    return image;
  };
  // The transparent pixel is green underneath, a color found nowhere else here, so any of it
  // leaking into a result would show.
  const Rgba red{200, 0, 0, 255}, blue{0, 0, 200, 255}, clear{0, 255, 0, 0};
  struct Case {
    const char* what;
    Image in;
    int width;
    std::vector<Rgba> expected;
  };
  // Three pixels into two means each result covers one and a half. The first takes all of the red
  // and half of a blue: 200 / 1.5 is 133 and 100 / 1.5 is 67. Beside the transparent pixel the
  // alpha averages 127.5, rounded to 128, while the red stays 200 because a pixel with no alpha
  // has no weight.
  const Case cases[] = {
      {"halves", row({red, red, blue, blue}), 2, {red, blue}},
      {"a pixel and a half each", row({red, blue, blue}), 2, {{133, 0, 67, 255}, blue}},
      // The color under a transparent pixel does not bleed in; the coverage halves.
      {"beside a transparent pixel", row({red, clear}), 1, {{200, 0, 0, 128}}},
      {"its own size", row({red, clear, blue}), 3, {red, clear, blue}},
  };
  for (const Case& c : cases) {
    const Image out = engine::shrink_image(c.in, c.width, 1);
    ASSERT_EQ(out.width, c.width) << c.what;
    ASSERT_EQ(out.height, 1) << c.what;
    for (int x = 0; x < c.width; ++x) {
      const Rgba p = out.at(x, 0), e = c.expected[size_t(x)];
      EXPECT_TRUE(p.r == e.r && p.g == e.g && p.b == e.b && p.a == e.a)
          << c.what << " pixel " << x << ": " << int(p.r) << "," << int(p.g) << "," << int(p.b)
          << "," << int(p.a);
    }
  }
  // Both ways at once, and never larger than the picture.
  Image square(4, 4, red);
  EXPECT_EQ(engine::shrink_image(square, 2, 2).pixels, Image(2, 2, red).pixels);
  // Asking for 9 leaves the width at 4.
  EXPECT_EQ(engine::shrink_image(square, 9, 9).width, 4);
}

}  // namespace
