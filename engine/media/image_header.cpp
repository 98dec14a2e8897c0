// Image sizes from file headers: PNG's IHDR chunk, JPEG's start-of-frame segment, WebP's first
// chunk (VP8 lossy, VP8L lossless or VP8X extended).
#include <cstring>
#include <string_view>

#include "engine/media/image.h"

namespace engine {
namespace {

// A view of the caller's bytes, which it does not own. The readers be16 to le32 check no bounds,
// so has() must have covered their range first. has() subtracts rather than adding offset and
// count, which could wrap around.
struct Bytes {
  const uint8_t* data;
  size_t size;
  bool has(size_t offset, size_t count) const { return offset <= size && count <= size - offset; }
  bool starts(size_t offset, std::string_view text) const {
    return has(offset, text.size()) && std::memcmp(data + offset, text.data(), text.size()) == 0;
  }
  uint32_t be16(size_t at) const { return uint32_t(data[at]) << 8 | data[at + 1]; }
  uint32_t be32(size_t at) const { return be16(at) << 16 | be16(at + 2); }
  uint32_t le16(size_t at) const { return uint32_t(data[at + 1]) << 8 | data[at]; }
  uint32_t le24(size_t at) const { return uint32_t(data[at + 2]) << 16 | le16(at); }
  uint32_t le32(size_t at) const { return uint32_t(data[at + 3]) << 24 | le24(at); }
};

struct Size {
  uint32_t width = 0, height = 0;
  // Points at a string literal, so nothing has to free it.
  const char* problem = nullptr;  // set when the header is unreadable
};

Size png_size(const Bytes& b) {
  // The 8-byte signature and the 4-byte chunk length put the chunk name at 12, the width at 16 and
  // the height at 20, ending at byte 24.
  if (!b.has(0, 24) || !b.starts(12, "IHDR")) return {0, 0, "PNG header cut short"};
  return {b.be32(16), b.be32(20)};
}

bool is_jpeg_frame(uint8_t marker) {  // SOF0..SOF15 except DHT, JPG and DAC
  return marker >= 0xC0 && marker <= 0xCF && marker != 0xC4 && marker != 0xC8 && marker != 0xCC;
}

Size jpeg_size(const Bytes& b) {
  // Starts after the two bytes of the opening marker. Each round reads one marker and steps over
  // its segment until a frame header turns up.
  size_t at = 2;
  for (;;) {
    while (b.has(at, 1) && b.data[at] == 0xFF) ++at;  // a marker and its fill bytes
    if (!b.has(at, 1) || b.data[at - 1] != 0xFF) return {0, 0, "JPEG segments cut short"};
    uint8_t marker = b.data[at++];
    if (marker == 0x01 || (marker >= 0xD0 && marker <= 0xD8)) continue;  // no length
    // End of image or start of scan: the frame header has to come before either.
    if (marker == 0xD9 || marker == 0xDA) return {0, 0, "JPEG without a frame header"};
    // The length counts its own two bytes, so a value below 2 is malformed.
    if (!b.has(at, 2) || b.be16(at) < 2) return {0, 0, "JPEG segments cut short"};
    if (is_jpeg_frame(marker)) {
      if (!b.has(at, 7)) return {0, 0, "JPEG frame header cut short"};
      // After the length (2 bytes) and the precision (1) comes the height, then the width: 04 38
      // 07 80 is 1920 wide and 1080 high.
      return {b.be16(at + 5), b.be16(at + 3)};
    }
    at += b.be16(at);
  }
}

Size webp_size(const Bytes& b) {
  // The RIFF header fills 12 bytes; the chunk's name and length take 8 more.
  constexpr size_t chunk = 12, payload = 20;
  if (b.starts(chunk, "VP8 ")) {  // key frame tag (3 bytes), start code, 14-bit sizes
    if (!b.has(payload, 10) || b.data[payload + 3] != 0x9D || b.data[payload + 4] != 0x01 ||
        b.data[payload + 5] != 0x2A)
      return {0, 0, "WebP (VP8) frame header cut short"};
    // The mask drops the top two bits of each field, which hold a scaling hint.
    return {b.le16(payload + 6) & 0x3FFF, b.le16(payload + 8) & 0x3FFF};
  }
  if (b.starts(chunk, "VP8L")) {  // signature, then width - 1 and height - 1 in 14 bits each
    if (!b.has(payload, 5) || b.data[payload] != 0x2F)
      return {0, 0, "WebP (VP8L) header cut short"};
    // Both sizes are packed into one little-endian word, width lowest: a 100x50 picture stores 99
    // | 49 << 14.
    uint32_t bits = b.le32(payload + 1);
    return {(bits & 0x3FFF) + 1, ((bits >> 14) & 0x3FFF) + 1};
  }
  if (b.starts(chunk, "VP8X")) {  // flags, reserved, canvas width - 1 and height - 1 in 24 bits
    if (!b.has(payload, 10)) return {0, 0, "WebP (VP8X) header cut short"};
    return {b.le24(payload + 4) + 1, b.le24(payload + 7) + 1};
  }
  return {0, 0, "WebP without a VP8, VP8L or VP8X chunk"};
}

Size header_size(const Bytes& b) {
  if (b.starts(0, "\x89PNG\r\n\x1a\n")) return png_size(b);
  if (b.starts(0, "\xFF\xD8")) return jpeg_size(b);
  // Other formats use the RIFF container too, so the form name at byte 8 is checked as well.
  if (b.starts(0, "RIFF") && b.starts(8, "WEBP")) return webp_size(b);
  return {0, 0, "not a PNG, JPEG or WebP image"};
}

}  // namespace

bool read_image_size(const void* data, size_t size, int& width, int& height, std::string* error) {
  Size s = header_size({static_cast<const uint8_t*>(data), size});
  // Only PNG's 32-bit fields can exceed what an int holds. `width` and `height` are left untouched
  // on failure.
  if (!s.problem &&
      (s.width == 0 || s.height == 0 || s.width > 0x7FFFFFFF || s.height > 0x7FFFFFFF))
    s.problem = "the header declares no usable size";
  if (s.problem) {
    if (error) *error = s.problem;
    return false;
  }
  width = int(s.width);
  height = int(s.height);
  return true;
}

}  // namespace engine
