// What the player reads, in every language the game offers: one table per language
// (Texts_<code>.cpp), the English one holding the game's own words, the others written for
// players of that language. Scene builders and screens say phrases by key:
//
//   AddWideButton(screen, "PlayButton", "green", Tr("menu.play"), ...);
//   label->set_phrase(Tr("game.level", {level + 1}));   // "Level 3", "Nivel 3", "Уровень 3"
//
// Plural keys carry one entry per CLDR category ("lives.gained|one", "|few", "|many",
// "|other"); see engine/text/strings.h. The choice of language is the player's and the
// machine's, not progress: it is kept under the store key "Language", which a reset of the
// progress leaves alone.
#pragma once

#include <string>
#include <vector>

#include "engine/text/strings.h"

namespace engine {
class World;
class PrefsStore;
}  // namespace engine

namespace Tintwise {

inline engine::text::Phrase Tr(std::string key, std::vector<engine::text::Phrase::Arg> args = {}) {
  return engine::text::Phrase(std::move(key), std::move(args));
}

namespace Texts {

inline constexpr const char* kLanguageKey = "Language";

// Every language's table, English first.
void AddLanguages(engine::text::Strings& strings);

// The language to show at start: the one the player chose (kept in `store`), else the best
// match of the system's languages, else English.
std::string StartLanguage(const engine::text::Strings& strings, const engine::PrefsStore* store,
                          const std::vector<std::string>& system);

// Shows `code` and keeps it as the player's choice; false for a language not on offer.
bool ChooseLanguage(engine::World& world, const std::string& code);

// The text of `key` in the world's language (its key when the world has no Strings).
std::string Say(engine::World& world, const engine::text::Phrase& phrase);

// The tables, one per language (Texts_<code>.cpp).
engine::text::Strings::Table English();
engine::text::Strings::Table Spanish();
engine::text::Strings::Table PortugueseBrazil();
engine::text::Strings::Table French();
engine::text::Strings::Table German();
engine::text::Strings::Table Italian();
engine::text::Strings::Table Polish();
engine::text::Strings::Table Turkish();
engine::text::Strings::Table Russian();
engine::text::Strings::Table Ukrainian();

}  // namespace Texts
}  // namespace Tintwise
