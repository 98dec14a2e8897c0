// The next code point of a UTF-8 string as ICU's U8_NEXT reads it (web/icu/unicode/utf8.h), in
// names of our own so that the desktop's tests can hold it against ICU's: a negative value for
// an ill-formed sequence, which is skipped by its lead byte alone or, truncated, by the valid
// start of it (as ICU does); what is skipped is never the start of a character.
#pragma once

#include <cstdint>

namespace tintwise_icu {

inline int32_t next_utf8(const uint8_t* s, int32_t& i, int32_t length) {
  const uint8_t lead = s[i++];
  if (lead < 0x80) return lead;
  int extra = 0;
  int32_t c = 0;
  if (lead >= 0xC2 && lead <= 0xDF) {
    extra = 1, c = lead & 0x1F;
  } else if (lead >= 0xE0 && lead <= 0xEF) {
    extra = 2, c = lead & 0x0F;
  } else if (lead >= 0xF0 && lead <= 0xF4) {
    extra = 3, c = lead & 0x07;
  } else {
    return -1;
  }
  // The second byte's range rules out overlong forms, surrogates and code points past U+10FFFF.
  uint8_t low = 0x80, high = 0xBF;
  if (lead == 0xE0) low = 0xA0;
  if (lead == 0xED) high = 0x9F;
  if (lead == 0xF0) low = 0x90;
  if (lead == 0xF4) high = 0x8F;
  for (int k = 0; k < extra; ++k) {
    if (i >= length || s[i] < low || s[i] > high) return -1;  // stops before the offending byte
    c = (c << 6) | (s[i++] & 0x3F);
    low = 0x80, high = 0xBF;
  }
  return c;
}

}  // namespace tintwise_icu
