// Where the real scene builders put things, read from the rectangles rather than pixels: every
// child inside its panel's inner area, every label inside its button, no two cards of a screen
// on top of each other, pictures clear of their card's rim; and the more-games panel as its
// catalogue grows, shrinks and is rebuilt.
#include <gtest/gtest.h>

#include <functional>
#include <set>
#include <stdexcept>

#include "engine/fx/particle_effect.h"
#include "engine/io/url_opener.h"
#include "engine/ui/input.h"
#include "engine/ui/scroll_view.h"
#include "game/core/RemoteConfigManager.h"
#include "menu_fixture.h"

namespace engine::ui {
// Rectangles in failure messages.
inline std::ostream& operator<<(std::ostream& out, const Rect& r) {
  return out << "[" << r.x << ", " << r.y << ", " << r.width << ", " << r.height << "]";
}
}  // namespace engine::ui

namespace {

using namespace menu_test;
using engine::ui::Rect;

// The panels' art has a shadow and a rim about 56 units deep: children stay inside that.
constexpr float kPanelInset = 56;

Rect Bounds(const engine::Object& object) {
  const auto* rect = object.get_component<engine::ui::RectTransform>();
  return rect ? rect->world_bounds() : Rect{};
}

bool Inside(const Rect& inner, const Rect& outer, float inset) {
  constexpr float kSlack = 0.5f;
  return inner.x >= outer.x + inset - kSlack && inner.y >= outer.y + inset - kSlack &&
         inner.x + inner.width <= outer.x + outer.width - inset + kSlack &&
         inner.y + inner.height <= outer.y + outer.height - inset + kSlack;
}

bool Overlap(const Rect& a, const Rect& b) {
  return a.x < b.x + b.width && b.x < a.x + a.width && a.y < b.y + b.height && b.y < a.y + a.height;
}

class LayoutTest : public MenuTest {
 protected:
  void SetUp() override {
    WriteContent({kIcon, kIcon}, {kIcon});
    Start(5, [](Core::PlayerSaveManager& save) {
      save.useRemoteConfig = false;  // the catalogue is handed over by the tests
      save.object().add_component<Core::RemoteConfigManager>();
    });
    save->SetTutorialDone();
    OpenMenu();
    OpenGame();
    frames(2);
  }

  engine::Object& Get(const std::string& sceneName, const std::string& path) {
    // The first object whose path ends with `path`, active or not.
    engine::Scene* s = world.find_scene(sceneName);
    engine::Object* found = nullptr;
    if (s)
      s->visit([&](const engine::Object& o) {
        const std::string full = o.path();
        if (full == path || full.ends_with("/" + path)) found = const_cast<engine::Object*>(&o);
        return found == nullptr;
      });
    if (!found) throw std::runtime_error(sceneName + " has no " + path);
    return *found;
  }

  // Every descendant of `panel` with a rectangle, minus the parts `skip` names (and theirs).
  void CheckInside(const std::string& sceneName, const std::string& path,
                   const std::set<std::string>& skip) {
    engine::Object& panel = Get(sceneName, path);
    const Rect outer = Bounds(panel);
    std::function<void(const engine::Object&)> walk = [&](const engine::Object& o) {
      for (size_t i = 0; i < o.child_count(); ++i) {
        const engine::Object& child = o.child(i);
        if (skip.count(child.name())) continue;
        // Particle emitters are points the effects start from, placed on the rim on purpose.
        if (child.get_component<engine::fx::ParticleEffect>()) continue;
        if (child.get_component<engine::ui::RectTransform>()) {
          EXPECT_TRUE(Inside(Bounds(child), outer, kPanelInset))
              << child.path() << " " << Bounds(child) << " leaves " << outer;
        }
        walk(child);
      }
    };
    walk(panel);
  }

  Core::RemoteConfigManager& Remote() { return *Core::RemoteConfigManager::Instance(); }
  void Catalogue(const std::vector<std::pair<std::string, bool>>& entries) {
    Remote().allCrossPromotiondata.clear();
    for (const auto& [name, picture] : entries) {
      Core::CrossPromotionDataWithImage entry;
      entry.data = {name, "https://example.com/" + name + ".png", "https://example.com/" + name};
      if (picture)
        entry.sprite = engine::Sprite::from_image(name, engine::Image(60, 140, {200, 90, 40, 255}));
      Remote().allCrossPromotiondata.push_back(std::move(entry));
    }
    Menu()->LoadCrossPromotionButtons();
    Menu()->ShowMoregames();
    frames(1);
  }
  std::vector<engine::Object*> Entries() {
    std::vector<engine::Object*> out;
    engine::Object& content = *Menu()->trMoreGamesContent;
    for (size_t i = 0; i < content.child_count(); ++i)
      if (!content.child(i).destroyed()) out.push_back(&content.child(i));
    return out;
  }
};

TEST_F(LayoutTest, EveryChildStaysInsideItsPanel) {
  // The ribbons and the round close and back buttons sit on the rim on purpose; the scrolled
  // content of the more-games panel is cut to its window, which is checked instead.
  const std::set<std::string> rim = {"Ribbon",         "CloseSettings",      "CloseDisclaimer",
                                     "CloseMoreGames", "BackFromChallenges", "Content"};
  struct Case {
    const char* scene;
    const char* panel;
  };
  const Case cases[] = {
      {"MainMenu", "SettingsCanvas/Panel"},
      {"MainMenu", "ConfirmPopUp/Panel"},
      {"MainMenu", "DisclaimerCanvas/Panel"},
      {"MainMenu", "MoreGamesPanel/Panel"},
      {"MainMenu", "ChallengesCanvas/Panel"},
      {"Game", "WinScreen/Panel"},
      {"Game", "HelpScreen/Panel"},
      {"Game", "LoseChallenge/Panel"},
      {"Game", "NoLifes/Panel"},
      {"Game", "Gift/Panel"},
      {"Game", "Claimed/Panel"},
      {"Game", "RateUsPanel/Panel"},
  };
  for (const Case& c : cases) CheckInside(c.scene, c.panel, rim);
}

TEST_F(LayoutTest, EveryLabelSitsOnItsButtonsFace) {
  // The wide art's face: its top tenth and its lip below are rim.
  int checked = 0;
  for (const char* sceneName : {"MainMenu", "Game"}) {
    engine::Scene* s = world.find_scene(sceneName);
    ASSERT_NE(s, nullptr);
    s->visit([&](const engine::Object& o) {
      if (!o.get_component<engine::ui::Button>()) return true;
      const Rect face = Bounds(o);
      for (const char* part : {"Label", "Status"}) {
        const engine::Object* label = o.find(part);
        if (!label) continue;
        ++checked;
        const Rect box = Bounds(*label);
        EXPECT_TRUE(box.y >= face.y + face.height * 0.08f &&
                    box.y + box.height <= face.y + face.height * 0.9f && box.x >= face.x &&
                    box.x + box.width <= face.x + face.width)
            << o.path() << "/" << part << " " << box << " on " << face;
      }
      return true;
    });
  }
  EXPECT_GT(checked, 10);
}

TEST_F(LayoutTest, NoTwoCardsOrLinesOfAScreenOverlap) {
  struct Case {
    const char* scene;
    const char* a;
    const char* b;
  };
  const Case cases[] = {
      // The end of a list: the congratulations take the number's and Next's place on the card.
      {"Game", "WinScreen/Panel/IconName", "WinScreen/Panel/Congrats"},
      {"Game", "WinScreen/Panel/WinPicture", "WinScreen/Panel/Congrats"},
      {"Game", "WinScreen/Panel/IconName", "WinScreen/Panel/IconNumber"},
      {"Game", "WinScreen/Panel/IconNumber", "WinScreen/Panel/NextButton"},
      {"Game", "GameCanvas/Hearts", "GameCanvas/BackButton"},
      {"Game", "GameCanvas/Hearts", "GameCanvas/ShopButton"},
      {"Game", "GameCanvas/PictureCard", "GameCanvas/Cases"},
      {"Game", "GameCanvas/Cases", "GameCanvas/Palette"},
      {"Game", "GameCanvas/Palette", "GameCanvas/Hammer"},
      {"Game", "LevelGroup/LevelSlider", "GameCanvas/IconNumber"},
      {"MainMenu", "XmasEntryLock", "XmasEntry"},
      {"MainMenu", "CandiesEntry", "ChallengesCanvas/Panel/Hint"},
  };
  for (const Case& c : cases)
    EXPECT_FALSE(Overlap(Bounds(Get(c.scene, c.a)), Bounds(Get(c.scene, c.b))))
        << c.a << " " << Bounds(Get(c.scene, c.a)) << " and " << c.b << " "
        << Bounds(Get(c.scene, c.b));
  // The congratulations are part of the win card, not a second card over it.
  EXPECT_TRUE(Inside(Bounds(Get("Game", "WinScreen/Panel/Congrats")),
                     Bounds(Get("Game", "WinScreen/Panel")), kPanelInset));
}

TEST_F(LayoutTest, PicturesBadgesAndHintsStayInsideWhatCarriesThem) {
  struct Case {
    const char* scene;
    const char* inner;
    const char* outer;
    float inset;
  };
  const Case cases[] = {
      // A tall or wide picture clears the card's rounded rim.
      {"Game", "GameCanvas/Picture", "GameCanvas/PictureCard", 70},
      {"MainMenu", "Bart/Picture", "Bart/PictureCard", 60},
      // Counts and key hints on badges inside their button, not over its edge.
      {"Game", "Hammer/Amount", "GameCanvas/Hammer", 0},
      {"Game", "Paintbrush/Amount", "GameCanvas/Paintbrush", 0},
  };
  for (const Case& c : cases)
    EXPECT_TRUE(Inside(Bounds(Get(c.scene, c.inner)), Bounds(Get(c.scene, c.outer)), c.inset))
        << c.inner << " " << Bounds(Get(c.scene, c.inner)) << " in " << c.outer << " "
        << Bounds(Get(c.scene, c.outer));
  EXPECT_NE(Get("Game", "Hammer/Amount").get_component<engine::ui::Image>(), nullptr)
      << "the count has a badge under it";
  // The slots are named after their colors once an icon is laid out: found through the screen.
  for (size_t i = 0; i < UI()->slotKeyLabels.size(); ++i) {
    const Rect key = Bounds(UI()->slotKeyLabels[i]->object());
    const Rect slot = Bounds(UI()->availableColors[i]->object());
    EXPECT_TRUE(Inside(key, slot, 0)) << "key " << i << " " << key << " over its slot " << slot;
  }
}

// Six lives and more: one heart and "x N", apart and centred between the top buttons.
TEST_F(LayoutTest, ManyLivesShowOneHeartAndTheirCountCentred) {
  save->SetLifes(7);
  UI()->UpdateLifes();
  frames(1);
  const Rect heart = Bounds(UI()->lifeHearts[0]->object());
  const Rect amount = Bounds(UI()->lifesHeartsAmountText->object());
  EXPECT_EQ(UI()->lifesHeartsAmountText->text(), "x 7");
  EXPECT_GE(amount.x, heart.x + heart.width + 8) << heart << " " << amount;
  const float centre = (heart.x + amount.x + amount.width) / 2;
  EXPECT_NEAR(centre, engine::kLogicalWidth / 2.0f, 30);
}

TEST_F(LayoutTest, AChallengeHidesTheWholeLevelSlider) {
  Game().SetCurrentGameType(Core::GameType::XMAS);
  Game().SetItIsChallenge(true);
  UI()->ActivateUI(game);
  auto* slider = UI()->lvlSlider;
  ASSERT_NE(slider, nullptr);
  auto* track = slider->get_component<engine::ui::Image>();
  // The challenge's icon is laid out once its art has decoded on the worker.
  ASSERT_TRUE(Until([&] { return track->color.a == 0; })) << "the track was not faded";
  EXPECT_EQ(slider->fill_rect->object().get_component<engine::ui::Image>()->color.a, 0)
      << "the fill floats as a bar beside the badge";
}

// ---- More games

TEST_F(LayoutTest, MoreGamesListsEveryEntryWithAPictureInsideItsWindow) {
  engine::Object& window = Get("MainMenu", "MoreGamesPanel/Panel/Scroll");
  const Rect view = Bounds(window);
  const std::string longName(60, 'W');
  struct Case {
    int entries;
    int withoutPicture;  // every third entry has none when set
    size_t buttons;
    bool scrolls;
  };
  const Case cases[] = {
      {0, 0, 0, false}, {1, 0, 1, false}, {4, 0, 4, false}, {12, 0, 12, true}, {12, 1, 8, true}};
  for (const Case& c : cases) {
    std::vector<std::pair<std::string, bool>> catalogue;
    for (int i = 0; i < c.entries; ++i)
      catalogue.push_back({i % 2 ? longName + std::to_string(i) : "Game " + std::to_string(i),
                           !(c.withoutPicture && i % 3 == 2)});
    Catalogue(catalogue);
    const auto entries = Entries();
    ASSERT_EQ(entries.size(), c.buttons) << c.entries << " entries";
    EXPECT_EQ(Menu()->moreGamesEmptyText->active_in_hierarchy(), c.buttons == 0);
    EXPECT_EQ(Menu()->moreGamesScroll->max_scroll_offset() > 0, c.scrolls) << c.entries;
    // Each row keeps the panel's width; rows follow each other without overlapping.
    for (size_t i = 0; i < entries.size(); ++i) {
      const Rect row = Bounds(*entries[i]);
      EXPECT_GE(row.x, view.x - 0.5f);
      EXPECT_LE(row.x + row.width, view.x + view.width + 0.5f);
      EXPECT_TRUE(Inside(Bounds(entries[i]->child(1)), row, 0)) << "the name box leaves its row";
      EXPECT_TRUE(entries[i]->child(1).get_component<engine::ui::Text>()->shrink_to_fit);
      if (i > 0) {
        EXPECT_FALSE(Overlap(Bounds(*entries[i - 1]), row)) << i;
      }
    }
    if (!entries.empty()) {
      EXPECT_NEAR(Bounds(*entries.front()).y, view.y + Menu()->moreGamesScroll->padding.top, 0.5f);
    }
  }
  EXPECT_TRUE(Inside(view, Bounds(Get("MainMenu", "MoreGamesPanel/Panel")), kPanelInset));
}

TEST_F(LayoutTest, ARebuiltMoreGamesListIsNeverDoubledAndStartsAtItsTop) {
  Catalogue({{"A", true}, {"B", true}, {"C", true}, {"D", true}, {"E", true}, {"F", true}});
  auto* scroll = Menu()->moreGamesScroll;
  scroll->set_scroll_offset(500);
  const float firstTop = Bounds(*Entries().front()).y;
  // Two builds within one frame, as a reset's reload can make them.
  Catalogue({{"A", true}, {"B", true}, {"C", true}, {"D", true}, {"E", true}, {"F", true}});
  Menu()->LoadCrossPromotionButtons();
  frames(2);
  const auto entries = Entries();
  EXPECT_EQ(entries.size(), 6u);
  EXPECT_EQ(Menu()->crossPromotionButtons->size(), 6u);
  EXPECT_FLOAT_EQ(scroll->scroll_offset(), 0);
  EXPECT_GT(Bounds(*entries.front()).y, firstTop) << "the list did not go back to its top";
  EXPECT_FLOAT_EQ(scroll->content_height(),
                  6 * 230 + 5 * scroll->spacing + scroll->padding.top + scroll->padding.bottom);
}

// Each entry shows its own game's picture and name, and its button opens that game's page.
TEST_F(LayoutTest, EachMoreGamesEntryShowsItsGameAndOpensItsPage) {
  std::vector<std::string> opened;
  auto* opener = world.service<engine::UrlOpener>();
  ASSERT_NE(opener, nullptr);
  opener->set_handler([&](const std::string& url) { opened.push_back(url); });
  Catalogue({{"A", true}, {"B", false}, {"C", true}});
  const auto entries = Entries();
  ASSERT_EQ(entries.size(), 2u) << "an entry without a picture is left out";
  for (size_t i = 0; i < entries.size(); ++i) {
    const std::string game = i == 0 ? "A" : "C";
    SCOPED_TRACE(game);
    auto* picture = entries[i]->find("Picture")->get_component<engine::ui::Image>();
    ASSERT_TRUE(picture->sprite);
    EXPECT_EQ(picture->sprite->name, game);
    EXPECT_EQ(entries[i]->find("Name")->get_component<engine::ui::Text>()->text(), game);
    entries[i]->find("Open")->get_component<engine::ui::Button>()->on_pointer_click();
    ASSERT_FALSE(opened.empty());
    EXPECT_EQ(opened.back(), "https://example.com/" + game);
  }
  EXPECT_EQ(opened.size(), 2u);
}

TEST_F(LayoutTest, MoreGamesScrollsWithTheKeysOnlyWhileShown) {
  std::vector<std::pair<std::string, bool>> twelve;
  for (int i = 0; i < 12; ++i) twelve.push_back({"Game " + std::to_string(i), true});
  Catalogue(twelve);
  auto* scroll = Menu()->moreGamesScroll;
  Menu()->CloseMoreGames();
  Menu()->ScrollMoreGames("End");
  EXPECT_FLOAT_EQ(scroll->scroll_offset(), 0) << "the panel is closed";
  Menu()->ShowMoregames();
  frames(1);
  Menu()->ScrollMoreGames("End");
  EXPECT_FLOAT_EQ(scroll->scroll_offset(), scroll->max_scroll_offset());
  // The last entry is then inside the window; the first is cut away and cannot be pressed.
  const Rect view = Bounds(Get("MainMenu", "MoreGamesPanel/Panel/Scroll"));
  EXPECT_TRUE(Inside(Bounds(*Entries().back()), view, 0));
  engine::ui::Input input(world);
  const Rect first = Bounds(Entries().front()->child(2));
  EXPECT_EQ(input.control_at({first.x + first.width / 2, first.y + first.height / 2}), nullptr);
}

}  // namespace
