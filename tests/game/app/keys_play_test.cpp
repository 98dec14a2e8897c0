// The keyboard, end to end through the game binary: what the game screen shows is what a key
// sent by the driver does. Digits typed faster than a color flies all land, the keypad's too;
// Enter is Next on the win screen; Space closes the help.
#include <gtest/gtest.h>

#include <algorithm>
#include <map>
#include <nlohmann/json.hpp>

#include "support/scripted_player.h"

namespace {

using nlohmann::json;

const char* const kTutorialByKeys =
    "until IntroPhrase/NextStepButton interactable 10\nwait 1\npress NextStepButton\n"
    "until Bart/Palette/6 interactable 5\npress Bart/Palette/6\n"
    "until LivesTip/NextStepButton interactable 5\nkey Enter\n"
    "until PowerUpsTip/NextStepButton interactable 5\nkey Enter\n";

// The key of each color on the palette, from the dump: the slots in reading order, "1" the
// first and "0" the tenth, as the screen shows them on hover.
std::map<int, std::string> SlotKeys(const json& state) {
  struct Slot {
    float y, x;
    int color;
  };
  std::vector<Slot> slots;
  for (const json& o : state["objects"]) {
    const std::string path = o.value("path", "");
    const auto row = path.find("GameCanvas/Palette/");
    if (row == std::string::npos || !o.value("visible", false) || !o.contains("rect")) continue;
    const std::string tail = path.substr(row + 19);
    const auto slash = tail.find('/');
    if (slash == std::string::npos || tail.find('/', slash + 1) != std::string::npos) continue;
    slots.push_back({o["rect"][1], o["rect"][0], std::stoi(tail.substr(slash + 1))});
  }
  std::sort(slots.begin(), slots.end(),
            [](const Slot& a, const Slot& b) { return a.y != b.y ? a.y < b.y : a.x < b.x; });
  std::map<int, std::string> keys;
  for (size_t i = 0; i < slots.size(); ++i)
    keys[slots[i].color] = i == 9 ? "0" : std::to_string(i + 1);
  return keys;
}

int PlacedCount(const json& icon) {
  const auto& pressed = icon["pressedColors"];
  return static_cast<int>(std::count(pressed.begin(), pressed.end(), -1));
}

bool ObjectVisible(const json& state, const std::string& suffix) {
  for (const json& o : state["objects"]) {
    const std::string path = o.value("path", "");
    if (path.size() >= suffix.size() &&
        path.compare(path.size() - suffix.size(), suffix.size(), suffix) == 0)
      return o.value("visible", false);
  }
  return false;
}

TEST(KeysPlay, DigitsFasterThanAFlightEnterForNextAndSpaceForTheHelp) {
  if (!TINTWISE_HAS_CONTENT) GTEST_SKIP() << "this build does not make the data folder";
  app_test::TempDir user;
  app_test::ScriptedPlayer player(user, /*seed=*/5);
  player.Do(kTutorialByKeys);
  player.Do(
      "until PlayButton interactable 5\nwait 1\npress PlayButton\n"
      "until GameCanvas/HelpButton interactable 10\n");

  player.Do(
      "press HelpButton\nuntil HelpScreen/Panel/CloseButton interactable 5\nkey Space\n"
      "wait 0.5\n");
  json state = player.Dump();
  EXPECT_FALSE(ObjectVisible(state, "HelpScreen")) << "Space pressed GOT IT";

  bool typedFast = false;
  for (int n = 1; n <= 12 && !typedFast; ++n) {
    SCOPED_TRACE("icon " + std::to_string(n));
    state = player.Dump();
    const json icon = state["sections"]["game"]["icon"];
    ASSERT_TRUE(icon.is_object());
    ASSERT_EQ(state["sections"]["game"]["iconNumber"], n);
    std::map<int, std::string> keys = SlotKeys(state);
    std::vector<int> colors = icon["resultColors"];
    for (int color : colors) ASSERT_TRUE(keys.count(color)) << "no slot shows " << color;
    if (colors.size() >= 2) {
      // Two digits 50 ms apart, the second on the keypad: the second one types during the
      // first one's flight.
      player.Do("key " + keys[colors[0]] + "\nkey Keypad " + keys[colors[1]] + "\nwait 1.5\n");
      const json after = player.Game();
      // Both placed: the icon is won, its number saved advanced (the next icon is prepared).
      EXPECT_EQ(after["iconNumber"], colors.size() == 2 ? n + 1 : n);
      if (colors.size() > 2) {
        EXPECT_EQ(PlacedCount(after["icon"]), 2);
      }
      EXPECT_EQ(after["lifes"], state["sections"]["game"]["lifes"]);
      typedFast = true;
      for (size_t i = 2; i < colors.size(); ++i)
        player.Do("key " + keys[colors[i]] + "\nwait 0.8\n");
    } else {
      player.Do("key " + keys[colors[0]] + "\nwait 0.8\n");
    }
    player.Do("until WinScreen/Panel/NextButton interactable 5\nkey Enter\nwait 1\n");
    if (!typedFast) {
      EXPECT_EQ(player.Game()["iconNumber"], n + 1) << "Enter pressed Next";
    }
  }
  EXPECT_TRUE(typedFast) << "no icon of two colors came";
  player.Quit();
}

}  // namespace
