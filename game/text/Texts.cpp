/*
 * Fills the string service with the language tables, picks the language to start in, and switches
 * it on request. AddLanguages has to run before the other steps, since StartLanguage checks codes
 * against the registered tables. StartLanguage only returns a code and changes nothing;
 * ChooseLanguage both applies a code and stores it, which is what StartLanguage finds on a later
 * run.
 */
#include "game/text/Texts.h"

#include "engine/core/log.h"
#include "engine/core/world.h"
#include "engine/io/prefs_store.h"
#include "engine/text/language.h"

namespace Tintwise::Texts {

void AddLanguages(engine::text::Strings& strings) {
  // Each language under its own name ("language.name"), as a player looks for it.
  const auto add = [&strings](const char* code, engine::text::Strings::Table table) {
    // Copied out before the table is moved on the next line; a table without the entry goes by its
    // code.
    std::string name = table.count("language.name") ? table.at("language.name") : code;
    strings.add_language(code, std::move(name), std::move(table));
  };
  add("en", English());
  add("es", Spanish());
  add("pt-BR", PortugueseBrazil());
  add("fr", French());
  add("de", German());
  add("it", Italian());
  add("pl", Polish());
  add("tr", Turkish());
  add("ru", Russian());
  add("uk", Ukrainian());
}

std::string StartLanguage(const engine::text::Strings& strings, const engine::PrefsStore* store,
                          const std::vector<std::string>& system) {
  if (store) {
    if (auto chosen = store->find_string(kLanguageKey)) {
      if (strings.table(*chosen)) return *chosen;
      engine::log::error("The stored language \"" + *chosen +
                         "\" is not one the game offers; the system's language is shown");
    }
  }
  const std::string matched = engine::text::match_language(system, strings.codes());
  return matched.empty() ? std::string(engine::text::Strings::kFallback) : matched;
}

bool ChooseLanguage(engine::World& world, const std::string& code) {
  auto* strings = world.service<engine::text::Strings>();
  // Leaves before the store is touched, so a refused code never replaces the kept choice.
  if (!strings || !strings->set_language(code)) return false;
  if (auto* store = world.service<engine::PrefsStore>()) store->set_string(kLanguageKey, code);
  engine::log::info("Language: " + code);
  return true;
}

std::string Say(engine::World& world, const engine::text::Phrase& phrase) {
  const auto* strings = world.service<engine::text::Strings>();
  return strings ? strings->say(phrase) : phrase.key;
}

}  // namespace Tintwise::Texts
