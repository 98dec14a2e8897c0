// The part of ICU's <unicode/uchar.h> the game uses, for the web build: a character's general
// category, answered by the browser's own Unicode tables (web/icu/uchar_web.cpp) instead of
// ICU's 30 MB data file. Only the categories the game tells apart are named; every other
// character reports U_OTHER_LETTER.
#pragma once

#include <cstdint>

using UChar32 = int32_t;

enum UCharCategory {
  U_UNASSIGNED = 0,  // Cn
  U_GENERAL_OTHER_TYPES = 0,
  U_OTHER_LETTER = 5,       // Lo: any category the game keeps
  U_CONTROL_CHAR = 15,      // Cc
  U_FORMAT_CHAR = 16,       // Cf
  U_PRIVATE_USE_CHAR = 17,  // Co
  U_SURROGATE = 18,         // Cs
};

extern "C" int8_t u_charType(UChar32 c);
