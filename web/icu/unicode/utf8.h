// ICU's U8_NEXT for the web build (see uchar.h): the next code point of a UTF-8 string, or a
// negative value for an ill-formed sequence, which is skipped by one byte (as ICU does for a
// lone lead or trail byte; a truncated sequence is skipped whole).
#pragma once

#include <cstdint>

#include "unicode/uchar.h"

namespace tintwise_icu {

inline UChar32 next_utf8(const uint8_t* s, int32_t& i, int32_t length) {
  const uint8_t lead = s[i++];
  if (lead < 0x80) return lead;
  int extra = 0;
  UChar32 c = 0, min = 0;
  if (lead >= 0xC2 && lead <= 0xDF) {
    extra = 1, c = lead & 0x1F, min = 0x80;
  } else if (lead >= 0xE0 && lead <= 0xEF) {
    extra = 2, c = lead & 0x0F, min = 0x800;
  } else if (lead >= 0xF0 && lead <= 0xF4) {
    extra = 3, c = lead & 0x07, min = 0x10000;
  } else {
    return -1;
  }
  const int32_t start = i;
  for (int k = 0; k < extra; ++k) {
    if (i >= length || (s[i] & 0xC0) != 0x80) return -1;  // stops before the offending byte
    c = (c << 6) | (s[i++] & 0x3F);
  }
  if (c < min || c > 0x10FFFF || (c >= 0xD800 && c <= 0xDFFF)) {
    i = start;
    return -1;
  }
  return c;
}

}  // namespace tintwise_icu

#define U8_NEXT(s, i, length, c) ((c) = tintwise_icu::next_utf8((s), (i), (length)))
