// ICU's U8_NEXT for the web build (see uchar.h and tintwise_utf8.h).
#pragma once

#include "tintwise_utf8.h"
#include "unicode/uchar.h"

#define U8_NEXT(s, i, length, c) ((c) = tintwise_icu::next_utf8((s), (i), (length)))
