#include "game/frame/StringUtils.h"

#include <unicode/uchar.h>
#include <unicode/utf8.h>

namespace Tintwise::Utils {
namespace {

bool IsDropped(UChar32 c) {
  switch (u_charType(c)) {
    case U_CONTROL_CHAR:      // Cc
    case U_FORMAT_CHAR:       // Cf
    case U_SURROGATE:         // Cs
    case U_PRIVATE_USE_CHAR:  // Co
    case U_UNASSIGNED:        // Cn
      return true;
    default:
      return false;
  }
}

}  // namespace

// Works on code points rather than UTF-16 units: a character beyond the basic plane is kept or
// dropped whole by its own category, where a unit-by-unit walk would keep half of it.
std::string StringUtils::CleanStringFromUnicode(std::string_view strToClean) {
  std::string out;
  out.reserve(strToClean.size());
  const auto* s = reinterpret_cast<const uint8_t*>(strToClean.data());
  const int32_t length = static_cast<int32_t>(strToClean.size());
  int32_t i = 0;
  while (i < length) {
    const int32_t start = i;
    UChar32 c;
    U8_NEXT(s, i, length, c);
    if (c < 0 || c == '?' || IsDropped(c)) continue;
    out.append(strToClean.substr(size_t(start), size_t(i - start)));
  }
  return out;
}

}  // namespace Tintwise::Utils
