// u_charType from the browser's Unicode property escapes: the same Unicode tables Intl uses.
#include <emscripten.h>

#include "unicode/uchar.h"

// clang-format off
EM_JS(int, tintwise_char_category, (int c), {
  if (!Module.tintwisePatterns) {
    var slash = String.fromCharCode(92);  // a backslash would not survive the macro
    Module.tintwiseCategories = {Cn: 0, Cc: 15, Cf: 16, Co: 17, Cs: 18};
    Module.tintwisePatterns = {};
    for (var name in Module.tintwiseCategories)
      Module.tintwisePatterns[name] = new RegExp("^" + slash + "p{" + name + "}$", "u");
  }
  var text = String.fromCodePoint(c);
  for (var category in Module.tintwisePatterns)
    if (Module.tintwisePatterns[category].test(text)) return Module.tintwiseCategories[category];
  return 5;
});
// clang-format on

extern "C" int8_t u_charType(UChar32 c) {
  if (c < 0 || c > 0x10FFFF) return U_UNASSIGNED;
  if (c < 0x20 || (c >= 0x7F && c < 0xA0)) return U_CONTROL_CHAR;  // the common case, no call
  if (c < 0x7F) return U_OTHER_LETTER;
  return static_cast<int8_t>(tintwise_char_category(c));
}
