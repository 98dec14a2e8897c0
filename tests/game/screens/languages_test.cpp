// The game in every language it offers, on the real scene builders and the shipped data
// folder: every table says every text English does (plural forms by the language's rules),
// every label of every screen says its language's text and its rendered block fits inside its
// own rectangle, on a desktop window's canvas and a phone's; every character the player can
// read is in the shipped font; and the player's choice is kept apart from the progress.
#include <gtest/gtest.h>

#include <fstream>
#include <nlohmann/json.hpp>

#include "engine/text/language.h"
#include "engine/ui/geometry.h"
#include "game/text/IconNames.h"
#include "menu_fixture.h"

namespace {

using namespace menu_test;
using engine::text::Phrase;
using engine::text::Strings;
using engine::ui::Rect;

// The plural keys of a table: "lives.gained|one" -> "lives.gained".
std::set<std::string> PluralKeys(const Strings::Table& table) {
  std::set<std::string> out;
  for (const auto& [key, text] : table)
    if (auto bar = key.find('|'); bar != std::string::npos) out.insert(key.substr(0, bar));
  return out;
}

TEST(LanguageTables, EveryLanguageSaysEveryTextEnglishDoes) {
  Strings strings;
  Texts::AddLanguages(strings);
  ASSERT_EQ(strings.codes(), (std::vector<std::string>{"en", "es", "pt-BR", "fr", "de", "it", "pl",
                                                       "tr", "ru", "uk"}));
  const Strings::Table& english = *strings.table("en");
  const std::set<std::string> plurals = PluralKeys(english);
  for (const std::string& code : strings.codes()) {
    const Strings::Table& table = *strings.table(code);
    const std::set<std::string> counted = PluralKeys(table);
    std::vector<std::string> missing;
    for (const auto& [key, text] : english)
      if (key.find('|') == std::string::npos && !table.count(key) && !counted.count(key))
        missing.push_back(key);
    // Each plural key in the form every count takes in this language (a table with no plural
    // forms for a key says one text for every count).
    for (const std::string& key : plurals) {
      if (table.count(key)) continue;
      for (long long n = 0; n <= 1000; ++n) {
        const auto form = std::string(key) + "|" +
                          std::string(plural_name(engine::text::plural_category(code, n)));
        if (!table.count(form) && !table.count(key + "|other")) {
          missing.push_back(form);
          break;
        }
      }
    }
    for (const auto& [key, text] : table) {
      // A language may count where English says one text ("videos_left|few"), never the
      // other way round.
      const std::string base = key.substr(0, key.find('|'));
      const std::string* source = nullptr;
      for (const std::string& k : {key, base, base + "|other"})
        if (!source && english.count(k)) source = &english.at(k);
      if (!source) {
        missing.push_back("unknown " + key);
        continue;
      }
      // The same places in every language: a "{0}" lost in a translation loses the number.
      EXPECT_EQ(text.find("{0}") != std::string::npos, source->find("{0}") != std::string::npos)
          << code << " " << key;
    }
    EXPECT_TRUE(missing.empty()) << code << " lacks " << testing::PrintToString(missing);
  }
}

// The counts a player meets, said in each language's own forms.
TEST(LanguageTables, CountsTakeTheirLanguagesForms) {
  Strings strings;
  Texts::AddLanguages(strings);
  struct Case {
    const char* language;
    const char* key;
    long long n;
    const char* said;
  };
  const Case cases[] = {
      {"en", "wheel.won", 1, "+1 LIFE!"},
      {"en", "wheel.won", 3, "+3 LIVES!"},
      {"en", "gift.text", 3, "3 lives, on us!"},
      {"ru", "wheel.won", 1, "+1 ЖИЗНЬ!"},
      {"ru", "wheel.won", 3, "+3 ЖИЗНИ!"},
      {"ru", "wheel.won", 5, "+5 ЖИЗНЕЙ!"},
      {"ru", "wheel.won", 21, "+21 ЖИЗНЬ!"},
      {"uk", "claimed.text", 5, "Додано 5 життів."},
      {"uk", "claimed.text", 2, "Додано 2 життя."},
      {"pl", "wheel.won", 2, "+2 ŻYCIA!"},
      {"pl", "wheel.won", 5, "+5 ŻYĆ!"},
      {"pl", "wheel.won", 22, "+22 ŻYCIA!"},
      {"pl", "challenges.videos_left", 4, "Jeszcze 4 filmy<br>do odblokowania"},
      {"fr", "wheel.won", 0, "+0 VIE\u00a0!"},
      {"fr", "wheel.won", 2, "+2 VIES\u00a0!"},
      {"pt-BR", "claimed.text", 1, "1 vida foi adicionada."},
      {"es", "challenges.videos_left", 1, "Falta 1 vídeo<br>para desbloquear"},
      {"de", "claimed.text", 3, "3 Leben sind dazugekommen."},
  };
  for (const Case& c : cases) {
    ASSERT_TRUE(strings.set_language(c.language));
    EXPECT_EQ(strings.say(Phrase(c.key, {c.n})), c.said) << c.language << " " << c.n;
  }
}

// Every screen's labels at once: each label and its parents shown, drawn, then read back.
class LanguagesTest : public MenuTest {
 protected:
  void SetUp() override {
    if (!TINTWISE_HAS_CONTENT) GTEST_SKIP() << "this build does not make the data folder";
    folders.app_data = TINTWISE_DATA_DIR;
    *resources = engine::Resources(folders.app_data);
    Start(5);
    for (const char* name : {"MainMenu", "Game", "Shop"}) {
      engine::Scene& s = world.add_scene(std::string("All") + name);
      if (std::string(name) == "MainMenu") Scenes::BuildMainMenuScene(s);
      if (std::string(name) == "Game") Scenes::BuildGameScene(s);
      if (std::string(name) == "Shop") Scenes::BuildShopScene(s);
      world.activate_scene(s);
      built.push_back(&s);
    }
    frames(1);
  }
  void TearDown() override {
    for (engine::Scene* s : built) world.remove_scene(*s);
  }

  std::vector<engine::ui::Text*> Labels() const {
    std::vector<engine::ui::Text*> out;
    for (engine::Scene* s : built)
      s->visit([&](const engine::Object& o) {
        if (auto* t = o.get_component<engine::ui::Text>()) out.push_back(t);
        return true;
      });
    return out;
  }

  // The texts a screen writes while it runs, said at their longest.
  void SayWhatScreensSay() {
    for (engine::ui::Text* t : Labels()) {
      const std::string name = t->object().name(),
                        parent = t->object().parent() ? t->object().parent()->name() : "";
      if (name == "Status") t->set_phrase(Tr("challenges.videos_left", {4}));
      if (name == "Won") t->set_phrase(Tr("wheel.won", {6}));
      if (name == "WaitingTime") t->set_text("04:59");
      if (name == "Message" && parent == "ResetDone") t->set_phrase(Tr("settings.reset_done"));
      if (name == "Message" && parent != "ResetDone") t->set_phrase(Tr("lives.gained", {1}));
      if (name == "IconNumber" && t->phrase()) t->set_phrase(Tr(t->phrase()->key, {500}));
      if (name == "LevelText" || name == "LevelNumber") t->set_phrase(Tr("game.level", {50}));
      if (name == "Title" && parent == "Ribbon" && t->text().empty())
        t->set_phrase(Tr("win.level_up"));  // the win screen's, the longer one
    }
  }

  // Shows every label (and what holds it) and lays each out as a frame of `width` pixels
  // across draws it (the glyphs rendered at that scale; no pixels rasterised).
  void DrawAll(int width, int /*height*/) {
    for (engine::ui::Text* t : Labels())
      for (engine::Object* o = &t->object(); o; o = o->parent()) o->set_active(true);
    engine::ui::DrawContext context;
    context.output_scale = float(width) / float(engine::kLogicalWidth);
    for (engine::ui::Text* t : Labels()) {
      engine::ui::DrawList list;
      t->build(list, context);
    }
  }

  // What is wrong with the labels as drawn, one line each.
  std::vector<std::string> Problems(const std::string& code) const {
    std::vector<std::string> out;
    for (engine::ui::Text* t : Labels()) {
      const std::string where = code + " " + t->object().path() + " \"" + t->text() + "\"";
      if (const Phrase* p = t->phrase()) {
        if (t->text() != strings.say(*p)) out.push_back(where + ": not said in " + code);
        if (strings.source_of(*p) != code) out.push_back(where + ": English, not " + code);
      } else {
        for (char c : t->text())
          if (std::isalpha(static_cast<unsigned char>(c)) ||
              static_cast<unsigned char>(c) >= 0x80) {
            out.push_back(where + ": a fixed text, in no table");
            break;
          }
      }
      if (t->text().empty()) continue;
      const Rect box = engine::ui::local_rect(t->object()), ink = t->drawn_rect();
      constexpr float kSlack = 1;
      if (ink.width <= 0 || ink.x < box.x - kSlack || ink.y < box.y - kSlack ||
          ink.x + ink.width > box.x + box.width + kSlack ||
          ink.y + ink.height > box.y + box.height + kSlack)
        out.push_back(where + ": drawn [" + std::to_string(ink.width) + " x " +
                      std::to_string(ink.height) + "] outside its box [" +
                      std::to_string(box.width) + " x " + std::to_string(box.height) + "]");
    }
    return out;
  }

  std::vector<engine::Scene*> built;
};

TEST_F(LanguagesTest, EveryLabelOfEveryScreenSaysItsLanguageAndFitsItsBox) {
  // A desktop window's canvas at full size, and a small phone's (fonts round differently).
  for (const std::string& code : strings.codes()) {
    ASSERT_TRUE(strings.set_language(code));
    SayWhatScreensSay();
    for (auto [w, h] : {std::pair{1080, 1920}, std::pair{360, 640}}) {
      DrawAll(w, h);
      const auto problems = Problems(code);
      EXPECT_TRUE(problems.empty()) << w << "x" << h << "\n" << testing::PrintToString(problems);
    }
  }
}

// The win screen's name label holds the longest names of every language.
TEST_F(LanguagesTest, TheLongestIconNamesFitTheWinScreen) {
  engine::ui::Text* name = nullptr;
  for (engine::ui::Text* t : Labels())
    if (t->object().path().ends_with("WinScreen/Panel/IconName")) name = t;
  ASSERT_NE(name, nullptr);
  for (const std::string& code : strings.codes()) {
    std::ifstream in(std::filesystem::path(TINTWISE_DATA_DIR) / "Resources/IconNames" /
                     (code + ".json"));
    const auto file = nlohmann::json::parse(in, nullptr, false);
    ASSERT_TRUE(file.is_object()) << code;
    std::vector<std::string> names;
    for (const auto& [frame, text] : file["names"].items()) names.push_back(text);
    std::sort(names.begin(), names.end(),
              [](const auto& a, const auto& b) { return a.size() > b.size(); });
    names.resize(std::min<size_t>(names.size(), 4));
    for (const std::string& longest : names) {
      name->set_text(longest);
      DrawAll(360, 640);  // a phone's: the smallest fonts round the most
      const Rect box = engine::ui::local_rect(name->object()), ink = name->drawn_rect();
      EXPECT_LE(ink.width, box.width + 1) << code << " " << longest;
      EXPECT_LE(ink.height, box.height + 1) << code << " " << longest;
      EXPECT_GE(name->rendered_size().y, 40) << code << " " << longest << ": unreadably small";
    }
  }
}

// Every character of every table and of every icon name is in the shipped font.
TEST_F(LanguagesTest, TheFontDrawsEveryCharacterAPlayerCanRead) {
  const auto font = std::filesystem::path(TINTWISE_DATA_DIR) / "Resources/Fonts/Comfortaa-Bold.ttf";
  for (const std::string& code : strings.codes()) {
    std::string all;
    for (const auto& [key, text] : *strings.table(code)) all += text;
    std::ifstream in(std::filesystem::path(TINTWISE_DATA_DIR) / "Resources/IconNames" /
                     (code + ".json"));
    const auto file = nlohmann::json::parse(in, nullptr, false);
    ASSERT_TRUE(file.is_object()) << code;
    for (const auto& [frame, text] : file["names"].items()) all += text.get<std::string>();
    std::vector<std::string> lacking;
    for (char32_t cp : engine::ui::missing_glyphs(font, all)) {
      char hex[16];
      std::snprintf(hex, sizeof hex, "U+%04X", unsigned(cp));
      lacking.push_back(hex);
    }
    EXPECT_TRUE(lacking.empty()) << code << ": " << testing::PrintToString(lacking);
  }
}

// Every icon of the shipped levels has a name in every language: CLDR's, or the English one,
// listed as such.
TEST_F(LanguagesTest, EveryIconHasANameInEveryLanguage) {
  std::set<std::string> frames;
  for (const auto& level : Core::LevelsDataManager::Instance()->LevelDatas())
    frames.insert(level.Frame);
  ASSERT_FALSE(frames.empty());
  std::ifstream in(std::filesystem::path(TINTWISE_DATA_DIR) / "Resources/IconNames/en.json");
  const auto englishFile = nlohmann::json::parse(in, nullptr, false);
  for (const std::string& code : strings.codes()) {
    ASSERT_TRUE(strings.set_language(code));
    std::ifstream file_in(std::filesystem::path(TINTWISE_DATA_DIR) / "Resources/IconNames" /
                          (code + ".json"));
    const auto file = nlohmann::json::parse(file_in, nullptr, false);
    const std::set<std::string> english = file["english"].get<std::set<std::string>>();
    size_t fallbacks = 0;
    for (const std::string& frame : frames) {
      const std::string name = Texts::IconName(world, frame);
      EXPECT_FALSE(name.empty()) << code << " " << frame;
      if (english.count(frame)) {
        ++fallbacks;
        EXPECT_EQ(name, englishFile["names"][frame].get<std::string>()) << code << " " << frame;
      }
    }
    // The OpenMoji drawings that are no Unicode emoji have no CLDR name in any language.
    EXPECT_LE(fallbacks, 10u) << code;
    std::printf("%s: %zu story icons, %zu named in English\n", code.c_str(), frames.size(),
                fallbacks);
  }
}

// The player's language is kept under its own key; a reset of the progress leaves it, and the
// next start shows it whatever the system says; a stored language the game does not offer
// gives way to the system's.
TEST_F(LanguagesTest, TheChoiceIsKeptApartFromTheProgress) {
  ASSERT_TRUE(Texts::ChooseLanguage(world, "uk"));
  EXPECT_EQ(store->find_string(Texts::kLanguageKey), "uk");
  save->ResetGameData();
  EXPECT_EQ(store->find_string(Texts::kLanguageKey), "uk");
  EXPECT_EQ(Texts::StartLanguage(strings, store.get(), {"de_DE.UTF-8"}), "uk");
  EXPECT_FALSE(Texts::ChooseLanguage(world, "xx"));
  engine::log::Capture capture;
  store->set_string(Texts::kLanguageKey, "klingon");
  EXPECT_EQ(Texts::StartLanguage(strings, store.get(), {"de_DE.UTF-8"}), "de");
  EXPECT_EQ(capture.errors().size(), 1u);
  store->delete_key(Texts::kLanguageKey);
  EXPECT_EQ(Texts::StartLanguage(strings, store.get(), {"ja_JP.UTF-8", "C"}), "en");
}

}  // namespace

namespace {

// The settings' language row: each press shows the next language at once, on the button and
// on every label of the menu, and keeps it; after the last comes the first.
TEST_F(LanguagesTest, TheSettingsRowStepsThroughTheLanguagesAndKeepsTheChoice) {
  MainMenu* menu = nullptr;
  engine::ui::Text* button = nullptr;
  engine::ui::Text* play = nullptr;
  built[0]->visit([&](const engine::Object& o) {
    if (auto* m = o.get_component<MainMenu>()) menu = m;
    if (o.path().ends_with("LanguageButton/Label")) button = o.get_component<engine::ui::Text>();
    if (o.path().ends_with("PlayButton/Label")) play = o.get_component<engine::ui::Text>();
    return true;
  });
  ASSERT_TRUE(menu && button && play);
  DrawAll(360, 640);
  EXPECT_EQ(button->text(), "English");
  menu->confirmPopUp->set_active(true);  // DrawAll showed it: the row waits for its answer
  menu->NextLanguage();
  EXPECT_EQ(strings.language(), "en");
  menu->confirmPopUp->set_active(false);
  menu->NextLanguage();
  DrawAll(360, 640);
  EXPECT_EQ(strings.language(), "es");
  EXPECT_EQ(button->text(), "Español");
  EXPECT_EQ(play->text(), "JUGAR");
  EXPECT_EQ(store->find_string(Texts::kLanguageKey), "es");
  menu->confirmPopUp->set_active(false);
  for (size_t i = 1; i < strings.codes().size(); ++i) menu->NextLanguage();
  DrawAll(360, 640);
  EXPECT_EQ(strings.language(), "en");
  EXPECT_EQ(play->text(), "PLAY");
}

}  // namespace
