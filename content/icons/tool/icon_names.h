// Icon names in the players' languages, from the Unicode CLDR emoji annotations (Debian's
// unicode-cldr-core: common/annotations/<language>.xml and annotationsDerived/, the "tts"
// name of each emoji). A name is looked up by the icon's OpenMoji code, with and without its
// variation selectors, and written in upper case by the language's own rules (Turkish i -> İ,
// German ß -> SS), as the win screen shows names.
#pragma once

#include <map>
#include <string>
#include <vector>

namespace tintwise::content {

// Emoji (UTF-8) -> its CLDR name in one language.
using EmojiNames = std::map<std::string, std::string>;

// The names CLDR gives in `language` (a BCP 47 tag: "pt-BR" reads pt_BR.xml where there is
// one, else pt.xml). Throws when the language has no annotations at all.
EmojiNames ReadCldrNames(const std::string& cldrCommonDir, const std::string& language);

// The emoji an OpenMoji code stands for: "1F468-200D-1F373" -> its UTF-8.
std::string EmojiOfCode(const std::string& code);

// The name of `code` in `names`, or empty.
std::string FindName(const EmojiNames& names, const std::string& code);

// `text` in upper case as `language` writes it.
std::string UpperCase(const std::string& text, const std::string& language);

}  // namespace tintwise::content
