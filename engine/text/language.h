// The rules of a language the game is shown in, from Unicode CLDR (version 41): which plural
// form a count takes, how whole numbers and percentages are written, and which of the languages
// on offer best matches what the player's system asks for.
//
//   plural_category("ru", 22)   // PluralCategory::Few ("22 жизни")
//   format_integer("de", 12345) // "12.345"
//   format_percent("fr", 45)    // "45 %" (with a no-break space)
//   match_language({"de_AT.UTF-8", "en"}, {"en", "de", "pt-BR"})  // "de"
//
// Languages are named by BCP 47 tags as CLDR spells them ("pt-BR", "uk"); a tag whose language
// has no rules of its own here gets English's.
#pragma once

#include <string>
#include <string_view>
#include <vector>

namespace engine::text {

enum class PluralCategory { Zero, One, Two, Few, Many, Other };
std::string_view plural_name(PluralCategory category);  // "one", "few", ...

// The CLDR category of the whole number `n` (its sign plays no part).
PluralCategory plural_category(std::string_view language, long long n);

// `n` with the language's digit grouping (its group separator and minimum grouping digits).
std::string format_integer(std::string_view language, long long n);
// A whole percentage in the language's percent pattern ("45%", "%45", "45 %"); the second
// takes the number already written (the loading screen writes none at all for 0).
std::string format_percent(std::string_view language, long long percent);
std::string format_percent(std::string_view language, std::string_view number);

// The primary language subtag of a tag or a POSIX locale name, lower case: "pt_BR.UTF-8" -> "pt".
std::string primary_language(std::string_view tag);
// The first of `preferred` (tags or locale names, most wanted first) that one of `available`
// serves: the same language and region, else the same language (the first such one); empty when
// none does. "C" and "POSIX" ask for nothing.
std::string match_language(const std::vector<std::string>& preferred,
                           const std::vector<std::string>& available);

// The languages the system asks for, most wanted first: the desktop's LANGUAGE list, then
// LC_ALL, LC_MESSAGES and LANG; the browser's navigator.languages on the web.
std::vector<std::string> system_languages();

}  // namespace engine::text
