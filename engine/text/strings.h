// The texts a player reads, one table per language, and the language they are shown in. The
// game fills the tables and sets the language; labels say a Phrase (a key and its arguments)
// and follow a change of language by themselves (ui::Text::set_phrase).
//
//   Strings strings;
//   strings.add_language("en", "English", {{"menu.play", "PLAY"},
//                                          {"lives.won|one", "+{0} LIFE!"},
//                                          {"lives.won|other", "+{0} LIVES!"}});
//   strings.add_language("de", "Deutsch", {{"menu.play", "SPIELEN"}});
//   strings.set_language("de");
//   strings.say({"lives.won", {3}});   // German has no "lives.won": "+3 LIVES!"
//
// A text missing from the language's table is taken from the fallback language's (English),
// one text at a time; a key missing from both says itself and logs one error line. "{0}", "{1}"
// ... stand for the arguments: numbers are written in the language's way (language.h), words as
// they are. A key with plural forms has one entry per CLDR category, "key|one", "key|few", ...,
// chosen by the first number among the arguments; "key|other" serves a category the table
// lacks. A table's "{{" and "}}" say "{" and "}". Main thread only.
#pragma once

#include <cstdint>
#include <map>
#include <set>
#include <string>
#include <string_view>
#include <variant>
#include <vector>

namespace engine::text {

struct Phrase {
  // A number (formatted, and choosing the plural form) or a word (said as it is).
  using Arg = std::variant<long long, std::string>;
  std::string key;
  std::vector<Arg> args;

  Phrase() = default;
  explicit Phrase(std::string k, std::vector<Arg> a = {}) : key(std::move(k)), args(std::move(a)) {}
  bool operator==(const Phrase&) const = default;
};

class Strings {
 public:
  using Table = std::map<std::string, std::string, std::less<>>;
  static constexpr std::string_view kFallback = "en";

  struct Language {
    std::string code;  // BCP 47 tag, as language.h takes it
    std::string name;  // in the language itself, as the settings show it
  };

  // Adds (or replaces) a language; the first one added is the language shown until set_language.
  void add_language(std::string code, std::string name, Table table);
  const std::vector<Language>& languages() const { return languages_; }
  std::vector<std::string> codes() const;
  const Table* table(std::string_view code) const;

  // Shows `code`; an unknown code logs an error and changes nothing (false).
  bool set_language(std::string_view code);
  const std::string& language() const { return current_; }
  // Grows at every change of language, so a label knows to say its phrase again.
  uint64_t version() const { return version_; }

  // The text of `key` (no arguments) and of a phrase, in the language shown.
  std::string text(std::string_view key) const;
  std::string say(const Phrase& phrase) const;
  // Where say() found the text: the language shown, the fallback, or nowhere ("").
  std::string source_of(const Phrase& phrase) const;

 private:
  struct Found {
    const std::string* text = nullptr;
    std::string language;
  };
  Found find(const Phrase& phrase) const;

  std::vector<Language> languages_;
  std::map<std::string, Table, std::less<>> tables_;
  std::string current_;
  uint64_t version_ = 0;
  mutable std::set<std::string, std::less<>> reported_;
};

// Fills "{0}", "{1}", ... of `pattern` with `args` written in `language`'s way; "{{" and "}}"
// are braces; a placeholder with no argument stays as written.
std::string fill(std::string_view pattern, const std::vector<Phrase::Arg>& args,
                 std::string_view language);

}  // namespace engine::text
