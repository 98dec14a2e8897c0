/*
 * Answers language questions from one constant style table and coded plural rules, keeping no
 * state between calls. A tag is first normalized, so POSIX names and BCP 47 tags compare alike,
 * then cut to its primary subtag, which selects a number style or a plural branch. A language
 * without an entry ends in English's behaviour on both paths. Matching the player's languages uses
 * the same normalization but hands back the caller's own spelling.
 */
#include "engine/text/language.h"

#include <algorithm>
#include <cctype>
#include <cstdlib>

namespace engine::text {
namespace {

// Number symbols per language (CLDR main/<language>.xml, the latn system).
struct NumberStyle {
  std::string_view language;
  std::string_view group;    // the group separator
  int min_grouping;          // digits a number needs beyond the first group to be grouped
  std::string_view percent;  // "#" stands for the number
};
constexpr std::string_view kNbsp = "\u00a0", kNarrowNbsp = "\u202f";
// English must stay first, because style_of falls back to entry 0. Each percent pattern needs its
// "#": format_percent replaces at the position found without testing it.
constexpr NumberStyle kStyles[] = {
    {"en", ",", 1, "#%"},         {"es", ".", 2, "#\u00a0%"},
    {"pt", ".", 1, "#%"},         {"fr", kNarrowNbsp, 1, "#\u00a0%"},
    {"de", ".", 1, "#\u00a0%"},   {"it", ".", 1, "#%"},
    {"pl", kNbsp, 2, "#%"},       {"tr", ".", 1, "%#"},
    {"ru", kNbsp, 1, "#\u00a0%"}, {"uk", kNbsp, 1, "#%"},
};

const NumberStyle& style_of(std::string_view language) {
  const std::string primary = primary_language(language);
  for (const NumberStyle& s : kStyles)
    if (s.language == primary) return s;
  return kStyles[0];
}

std::string lower(std::string_view s) {
  std::string out(s);
  // Where char is signed, the cast keeps bytes above 127 from reaching tolower as negative values,
  // which is undefined behaviour.
  for (char& c : out) c = char(std::tolower(static_cast<unsigned char>(c)));
  return out;
}

// "pt_BR.UTF-8@euro" -> "pt-br"; "de-AT" -> "de-at".
std::string normalized(std::string_view tag) {
  // An absent mark gives npos, and with neither present substr takes the whole tag.
  tag = tag.substr(0, std::min(tag.find('.'), tag.find('@')));
  std::string out = lower(tag);
  std::replace(out.begin(), out.end(), '_', '-');
  return out;
}

}  // namespace

std::string_view plural_name(PluralCategory category) {
  switch (category) {
    case PluralCategory::Zero:
      return "zero";
    case PluralCategory::One:
      return "one";
    case PluralCategory::Two:
      return "two";
    case PluralCategory::Few:
      return "few";
    case PluralCategory::Many:
      return "many";
    case PluralCategory::Other:
      break;
  }
  return "other";
}

PluralCategory plural_category(std::string_view language, long long n) {
  // Whole numbers only: CLDR's operands v (visible fraction digits) and e (compact exponent)
  // are 0, so i = n = |n|.
  const unsigned long long i =
      n < 0 ? 0ull - static_cast<unsigned long long>(n) : static_cast<unsigned long long>(n);
  const unsigned long long mod10 = i % 10, mod100 = i % 100;
  const std::string primary = primary_language(language);
  if (primary == "ru" || primary == "uk") {
    // 21 and 101 take One but 11 and 111 do not; likewise 22 takes Few while 12 falls through to
    // Many.
    if (mod10 == 1 && mod100 != 11) return PluralCategory::One;
    if (mod10 >= 2 && mod10 <= 4 && (mod100 < 12 || mod100 > 14)) return PluralCategory::Few;
    return PluralCategory::Many;
  }
  if (primary == "pl") {
    // The whole number is tested here, not its last digit as in Russian, so 21 goes on to Many.
    if (i == 1) return PluralCategory::One;
    if (mod10 >= 2 && mod10 <= 4 && (mod100 < 12 || mod100 > 14)) return PluralCategory::Few;
    return PluralCategory::Many;
  }
  // Zero also divides evenly, so it is excluded by hand; 2000000 counts, 1500000 does not.
  const bool million = i != 0 && i % 1000000 == 0;
  if (primary == "fr" || primary == "pt") {  // pt is Brazil's; pt-PT counts as Italian does
    if (primary == "pt" && normalized(language) == "pt-pt") {
      if (i == 1) return PluralCategory::One;
      return million ? PluralCategory::Many : PluralCategory::Other;
    }
    if (i <= 1) return PluralCategory::One;
    return million ? PluralCategory::Many : PluralCategory::Other;
  }
  if (primary == "es" || primary == "it") {
    if (i == 1) return PluralCategory::One;
    return million ? PluralCategory::Many : PluralCategory::Other;
  }
  // en, de, tr and every language without rules here.
  return i == 1 ? PluralCategory::One : PluralCategory::Other;
}

std::string format_integer(std::string_view language, long long n) {
  const NumberStyle& style = style_of(language);
  const bool negative = n < 0;
  // Subtracting in unsigned arithmetic also covers the lowest long long, whose magnitude does not
  // fit a long long.
  const unsigned long long magnitude =
      negative ? 0ull - static_cast<unsigned long long>(n) : static_cast<unsigned long long>(n);
  const std::string digits = std::to_string(magnitude);
  std::string out = negative ? "-" : "";
  // Grouped only when the digits beyond the first group of three reach the minimum.
  const bool grouped = digits.size() >= size_t(3 + style.min_grouping);
  // Spanish has a minimum of 2, so 1234 is short of the five digits needed and stays "1234"; 12345
  // gets its separator at index 2, where three digits remain, giving "12.345".
  for (size_t i = 0; i < digits.size(); ++i) {
    if (grouped && i > 0 && (digits.size() - i) % 3 == 0) out += style.group;
    out += digits[i];
  }
  return out;
}

std::string format_percent(std::string_view language, long long percent) {
  return format_percent(language, format_integer(language, percent));
}

std::string format_percent(std::string_view language, std::string_view number) {
  std::string out(style_of(language).percent);
  out.replace(out.find('#'), 1, number);
  return out;
}

std::string primary_language(std::string_view tag) {
  const std::string n = normalized(tag);
  return n.substr(0, n.find('-'));
}

std::string match_language(const std::vector<std::string>& preferred,
                           const std::vector<std::string>& available) {
  // Preference order outweighs exactness: {"pt-PT", "en"} against {"en", "pt-BR"} yields "pt-BR",
  // since a wanted tag tries its whole language before the next one is considered.
  for (const std::string& wanted : preferred) {
    const std::string tag = normalized(wanted);
    if (tag.empty() || tag == "c" || tag == "posix") continue;
    for (const std::string& offer : available)
      if (normalized(offer) == tag) return offer;
    const std::string primary = primary_language(tag);
    for (const std::string& offer : available)
      if (primary_language(offer) == primary) return offer;
  }
  return {};
}

}  // namespace engine::text
