// Text helpers for the level files.
#pragma once

#include <string>
#include <string_view>

namespace Tintwise::Utils {

struct StringUtils {
  // Drops every control (tabs and line breaks included), format (such as the byte-order mark),
  // surrogate, private-use and unassigned character, and every "?". Text that is not valid
  // UTF-8 loses the bytes that do not decode.
  static std::string CleanStringFromUnicode(std::string_view strToClean);
};

}  // namespace Tintwise::Utils
