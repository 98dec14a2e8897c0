/*
 * Keeps the text tables and the current language, and turns a phrase into display text in two
 * stages: find picks a pattern, then fill puts the arguments in. The search walks the shown
 * language and then the fallback, trying plural forms before the plain key when an argument is a
 * number. Adding or switching a language raises a version counter, which tells holders of finished
 * text that it may be stale.
 */
#include "engine/text/strings.h"

#include "engine/core/log.h"
#include "engine/text/language.h"

namespace engine::text {
namespace {

const long long* first_number(const std::vector<Phrase::Arg>& args) {
  for (const Phrase::Arg& arg : args)
    if (const auto* n = std::get_if<long long>(&arg)) return n;
  return nullptr;
}

}  // namespace

void Strings::add_language(std::string code, std::string name, Table table) {
  // The code is copied here and into the list; it is moved from only at its last use, when it
  // becomes the current language.
  tables_[code] = std::move(table);
  bool known = false;
  for (Language& l : languages_)
    if (l.code == code) l.name = name, known = true;
  if (!known) languages_.push_back({code, std::move(name)});
  if (current_.empty()) current_ = std::move(code);
  ++version_;
}

std::vector<std::string> Strings::codes() const {
  std::vector<std::string> out;
  for (const Language& l : languages_) out.push_back(l.code);
  return out;
}

const Strings::Table* Strings::table(std::string_view code) const {
  auto it = tables_.find(code);
  return it == tables_.end() ? nullptr : &it->second;
}

bool Strings::set_language(std::string_view code) {
  if (!table(code)) {
    log::error("Strings: no language \"" + std::string(code) + "\"; the texts stay in \"" +
               current_ + "\"");
    return false;
  }
  if (current_ != code) {
    current_ = std::string(code);
    ++version_;
  }
  return true;
}

Strings::Found Strings::find(const Phrase& phrase) const {
  const long long* count = first_number(phrase.args);
  for (const std::string_view language : {std::string_view(current_), kFallback}) {
    const Table* t = table(language);
    if (!t) continue;
    if (count) {
      const std::string base = phrase.key + "|";
      // The category is worked out anew for each language: 21 is One in Russian, yet Other in the
      // English fallback.
      for (const std::string_view form :
           {plural_name(plural_category(language, *count)), std::string_view("other")}) {
        auto it = t->find(base + std::string(form));
        if (it != t->end()) return {&it->second, std::string(language)};
      }
    }
    auto it = t->find(phrase.key);
    if (it != t->end()) return {&it->second, std::string(language)};
  }
  return {};
}

std::string Strings::text(std::string_view key) const {
  return say(Phrase(std::string(key)));
}

std::string Strings::say(const Phrase& phrase) const {
  const Found found = find(phrase);
  // A fallback text still gets its numbers in the shown language's style: an English pattern under
  // German writes 12345 as "12.345".
  if (found.text) return fill(*found.text, phrase.args, current_);
  // The insert succeeds once per key, so a label asking every frame logs one line, and a later
  // language change does not reset that.
  if (reported_.insert(phrase.key).second)
    log::error("Strings: no text \"" + phrase.key + "\" in \"" + current_ + "\" nor in \"" +
               std::string(kFallback) + "\"; the label shows the key");
  return phrase.key;
}

std::string Strings::source_of(const Phrase& phrase) const {
  return find(phrase).language;
}

std::string fill(std::string_view pattern, const std::vector<Phrase::Arg>& args,
                 std::string_view language) {
  std::string out;
  out.reserve(pattern.size());
  for (size_t i = 0; i < pattern.size(); ++i) {
    const char c = pattern[i];
    if ((c == '{' || c == '}') && i + 1 < pattern.size() && pattern[i + 1] == c) {
      out += c;
      ++i;
      continue;
    }
    const size_t close = c == '{' ? pattern.find('}', i) : std::string_view::npos;
    if (close != std::string_view::npos && close > i + 1) {
      const std::string_view digits = pattern.substr(i + 1, close - i - 1);
      size_t index = 0;
      // Two digits at most keep a usable index within 99; for other content the index is
      // meaningless and this flag stops its use.
      bool number = digits.size() <= 2;
      for (char d : digits) {
        if (d < '0' || d > '9') number = false;
        index = index * 10 + size_t(d - '0');
      }
      if (number && index < args.size()) {
        const Phrase::Arg& arg = args[index];
        if (const auto* n = std::get_if<long long>(&arg))
          out += format_integer(language, *n);
        else
          out += std::get<std::string>(arg);
        // Lands on the closing brace, which the loop's increment then steps past. Braces inside an
        // argument are not scanned again.
        i = close;
        continue;
      }
    }
    out += c;
  }
  return out;
}

}  // namespace engine::text
