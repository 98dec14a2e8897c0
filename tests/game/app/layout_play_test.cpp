// The shipped screens as a player opens them, read from the state dump: on every panel, what
// is drawn (a label's lines, a picture's kept aspect, else the widget's rect) stays inside the
// panel's inner area, and the game screen's picture clears its card's rim.
#include <gtest/gtest.h>

#include <map>
#include <nlohmann/json.hpp>
#include <set>
#include <sstream>
#include <string>

#include "engine/io/prefs_store.h"
#include "support/scripted_player.h"

namespace {

using nlohmann::json;

struct Box {
  float x = 0, y = 0, w = 0, h = 0;
};

Box BoxOf(const json& values) {
  return {values[0].get<float>(), values[1].get<float>(), values[2].get<float>(),
          values[3].get<float>()};
}

// What the object really shows: its drawn part where the dump has one.
Box Shown(const json& object) {
  return BoxOf(object.contains("drawn") ? object["drawn"] : object["rect"]);
}

bool Inside(const Box& inner, const Box& outer, float inset) {
  constexpr float kSlack = 1;
  return inner.x >= outer.x + inset - kSlack && inner.y >= outer.y + inset - kSlack &&
         inner.x + inner.w <= outer.x + outer.w - inset + kSlack &&
         inner.y + inner.h <= outer.y + outer.h - inset + kSlack;
}

std::string Describe(const Box& b) {
  std::ostringstream out;
  out << "[" << b.x << ", " << b.y << ", " << b.w << ", " << b.h << "]";
  return out.str();
}

const json* Find(const json& state, const std::string& suffix) {
  for (const json& o : state["objects"]) {
    const std::string path = o.value("path", "");
    if (o.value("visible", false) && o.contains("rect") &&
        (path == suffix || path.ends_with("/" + suffix)))
      return &o;
  }
  return nullptr;
}

// The ribbons and the round close and back buttons sit on the rim on purpose.
bool OnTheRimByDesign(const std::string& path) {
  static const std::set<std::string> rim = {"Ribbon", "CloseSettings", "CloseDisclaimer",
                                            "CloseMoreGames", "BackFromChallenges"};
  std::stringstream parts(path);
  for (std::string part; std::getline(parts, part, '/');)
    if (rim.count(part)) return true;
  return false;
}

// The lines of every button's label, as drawn, stay on the button's face (its top tenth and its
// lip below are rim).
void CheckLabelsOnButtons(const json& state, const std::string& prefix) {
  std::map<std::string, Box> buttons;
  for (const json& o : state["objects"])
    if (o.value("visible", false) && o.contains("interactable") && o.contains("rect"))
      buttons[o["path"]] = BoxOf(o["rect"]);
  for (const json& o : state["objects"]) {
    const std::string path = o.value("path", "");
    if (!path.starts_with(prefix) || !o.value("visible", false) || !o.contains("drawn")) continue;
    const auto button = buttons.find(path.substr(0, path.rfind('/')));
    if (button == buttons.end()) continue;
    const Box face = button->second, ink = Shown(o);
    EXPECT_TRUE(ink.x >= face.x && ink.x + ink.w <= face.x + face.w &&
                ink.y >= face.y + face.h * 0.08f && ink.y + ink.h <= face.y + face.h * 0.9f)
        << path << " " << Describe(ink) << " on " << Describe(face);
  }
}

// Every visible object below the panel `suffix` names stays inside its inner area.
void CheckPanel(const json& state, const std::string& suffix) {
  constexpr float kPanelInset = 56;  // the panels' shadow and rim
  const json* panel = Find(state, suffix);
  ASSERT_NE(panel, nullptr) << suffix << " is not shown";
  const std::string prefix = (*panel)["path"].get<std::string>() + "/";
  const Box outer = BoxOf((*panel)["rect"]);
  int checked = 0;
  for (const json& o : state["objects"]) {
    const std::string path = o.value("path", "");
    if (!path.starts_with(prefix) || !o.value("visible", false) || !o.contains("rect")) continue;
    if (OnTheRimByDesign(path.substr(prefix.size()))) continue;
    ++checked;
    EXPECT_TRUE(Inside(Shown(o), outer, kPanelInset))
        << path << " " << Describe(Shown(o)) << " leaves " << suffix << " " << Describe(outer);
  }
  EXPECT_GT(checked, 1) << suffix;
  CheckLabelsOnButtons(state, prefix);
}

TEST(LayoutPlay, EveryPanelKeepsWhatItShowsInsideItsRim) {
  if (!TINTWISE_HAS_CONTENT) GTEST_SKIP() << "this build does not make the data folder";
  app_test::TempDir user;
  {
    engine::PrefsStore store(user / "prefs.sqlite");
    store.set_int("TutorialDone", 1);
    store.set_int("IconNumber", 13);  // a tall picture: the dress
    store.set_int("Lifes", 7);
  }
  app_test::ScriptedPlayer player(user, /*seed=*/3);
  player.Do("until PlayButton interactable 10\nwait 1\n");
  struct Case {
    const char* open;
    const char* panel;
    const char* close;
  };
  const Case cases[] = {
      {"press SettingsButton\nwait 0.7\n", "SettingsCanvas/Panel", ""},
      {"press DisclaimerButton\nwait 0.7\n", "DisclaimerCanvas/Panel",
       "press CloseDisclaimer\nwait 0.6\n"},
      {"press ResetButton\nwait 0.7\n", "ConfirmPopUp/Panel",
       "press CancelButton\nwait 0.6\npress CloseSettings\nwait 0.6\n"},
      {"press ChallengesButton\nwait 0.7\n", "ChallengesCanvas/Panel",
       "press BackFromChallenges\nwait 0.6\n"},
      {"press MoreGamesButton\nwait 0.7\n", "MoreGamesPanel/Panel",
       "press CloseMoreGames\nwait 0.6\n"},
      {"press MainMenuCanvas/ShopButton\nuntil ShopCanvas/VideoButton interactable 10\nwait 1\n",
       "ShopCanvas/Screen/Panel", "press BackButton\nuntil PlayButton interactable 10\nwait 1\n"},
      {"press PlayButton\nuntil HelpButton interactable 10\nwait 1\npress HelpButton\nwait 0.7\n",
       "HelpScreen/Panel", "press CloseButton\nwait 0.6\n"},
  };
  for (const Case& c : cases) {
    player.Do(c.open);
    CheckPanel(player.Dump(), c.panel);
    player.Do(c.close);
  }
  // The game screen: the tall picture inside the card's inner area, the lives apart.
  const json state = player.Dump();
  const json* card = Find(state, "GameCanvas/PictureCard");
  const json* picture = Find(state, "GameCanvas/Picture");
  ASSERT_TRUE(card && picture);
  EXPECT_TRUE(picture->contains("drawn")) << "the picture keeps its aspect";
  EXPECT_TRUE(Inside(Shown(*picture), BoxOf((*card)["rect"]), 70))
      << Describe(Shown(*picture)) << " in " << Describe(BoxOf((*card)["rect"]));
  const json* heart = Find(state, "Hearts/Heart0");
  const json* amount = Find(state, "Hearts/LifesAmount");
  ASSERT_TRUE(heart && amount);
  EXPECT_EQ((*amount)["text"], "x 7");
  EXPECT_GE(Shown(*amount).x, Shown(*heart).x + Shown(*heart).w + 8);
  EXPECT_EQ(state["errors"], json::array());
  player.Quit();
}

}  // namespace
