// The main menu's panels: the settings (switches, tutorial replay, reset with its confirmation,
// disclaimer), the disclaimer with the art's credit, the more-games panel and the challenges menu.

#include "engine/core/log.h"
#include "engine/core/world.h"
#include "engine/io/data_folder.h"
#include "engine/ui/canvas.h"
#include "engine/ui/image.h"
#include "engine/ui/scroll_view.h"
#include "engine/ui/selectable.h"
#include "engine/ui/text.h"
#include "game/scenes/FeedbackKit.h"
#include "game/scenes/MainMenuSceneParts.h"
#include "game/scenes/SceneKit.h"
#include "game/screens/MainMenu.h"
#include "game/widgets/ToggleButton.h"

namespace Tintwise::Scenes {
namespace {

using Monos::MainMenu;

// Anchored to the panel's top right corner and raised 40 past its top edge. The click is left
// unconnected: each caller gets the button back and binds the close method of its own dialog.
engine::ui::Button& CloseButton(engine::Object& panel, const std::string& name) {
  auto& close = AddRoundButton(panel, name, "red", "close", {1, 0}, {-10, -40}, 140);
  close.object().add_component<engine::ui::DefaultButton>();
  return close;
}

// A switch of the settings: its name on the left, a round ToggleButton on the right whose
// check mark shows `onMark` / `offMark`.
ToggleButton& AddSwitch(engine::Object& panel, const std::string& name, engine::text::Phrase text,
                        const std::string& color, const std::string& onMark,
                        const std::string& offMark, float y) {
  // The label and the round button line up by their centres: the label's top is y + 30 and it is
  // 110 tall, so its middle is y + 85, against y + 84 for the 168 tall button. Change one height
  // and the 30 has to follow.
  engine::World& world = panel.world();
  auto& label =
      AddLabel(panel, name + "Label", std::move(text), 52, {0, 0}, {90, y + 30}, {560, 110}, kInk);
  label.alignment = engine::ui::Alignment::MiddleLeft;
  auto& body = AddImage(panel, name, UiSprite(world, "buttons/round_" + color), {1, 0}, {-90, y},
                        {154, 168});
  auto& mark =
      AddImage(body.object(), "Mark", UiSprite(world, onMark), {0.5f, 0.45f}, {0, 0}, {92, 92});
  // The mark covers the middle of the button, so it must not catch the presses meant for the body
  // beneath it.
  mark.raycast_target = false;
  body.object().add_component<engine::ui::Button>();
  auto& toggle = body.object().add_component<ToggleButton>();
  toggle.scaleReduction = 0.92f;
  // The normal face and the "on" mark reuse the sprites just given to the two images, so only the
  // pressed face and the "off" mark are looked up here. The mark therefore starts out showing the
  // "on" picture.
  toggle.releasedSprite = body.sprite;
  toggle.pressedSprite = UiSprite(world, "buttons/round_" + color + "_pressed");
  toggle.onCheckMark = mark.sprite;
  toggle.offCheckMark = UiSprite(world, offMark);
  toggle.checkMark = &mark;
  return toggle;
}

// Built inside the settings overlay rather than beside it, with a sorting order of its own. The
// menu keeps the pop-up's overlay, so showing or hiding it takes the panel and its buttons along.
void BuildConfirmPopUp(engine::Object& settings, MainMenu& menu) {
  engine::Object& panel = AddDialog(settings, "ConfirmPopUp", kSettingsPopUpOrder,
                                    Tr("reset.title"), {880, 640}, /*large=*/false);
  AddLabel(panel, "Question", Tr("reset.question"), 44, {0.5f, 0}, {0, 170}, {760, 220}, kInk)
      .shrink_to_fit = true;
  // The two buttons are 330 wide with centres 185 to either side of the middle, which leaves a gap
  // of 40 between them: OK covers -350 to -20, Cancel 20 to 350.
  auto& ok =
      AddWideButton(panel, "OkButton", "red", Tr("reset.ok"), {0.5f, 0}, {-185, 420}, {330, 140});
  menu.Keep(ok.on_click.connect(&menu, &MainMenu::OkPopUp));
  auto& cancel = AddWideButton(panel, "CancelButton", "grey", Tr("reset.cancel"), {0.5f, 0},
                               {185, 420}, {330, 140});
  // DefaultButton goes on Cancel and not on the red button, so the default choice is the one that
  // keeps the player's progress.
  cancel.object().add_component<engine::ui::DefaultButton>();
  menu.Keep(cancel.on_click.connect(&menu, &MainMenu::CancelPopUp));
  menu.confirmPopUp = panel.parent();
}

}  // namespace

// Returns the panel, not the overlay, because callers place their controls in the panel's
// coordinates. Whoever has to show or hide the whole dialog takes panel.parent(), which is the
// overlay made here.
engine::Object& AddDialog(engine::Object& parent, const std::string& name, int sortingOrder,
                          engine::text::Phrase title, engine::Vec2 size, bool large) {
  engine::World& world = parent.world();
  engine::Object& overlay = AddOverlay(parent, name, sortingOrder);
  // Set 40 below the centre to make up for the ribbon, which sticks out 100 above the panel's top
  // edge. Panel and ribbon together then end up only 10 above the centre.
  auto& panel = AddImage(overlay, "Panel",
                         UiSprite(world, large ? "panels/panel_large" : "panels/panel_small"),
                         {0.5f, 0.5f}, {0, 40}, size);
  auto& ribbon = AddImage(panel.object(), "Ribbon", UiSprite(world, "panels/ribbon"), {0.5f, 0},
                          {0, -100}, {760, 200});
  ribbon.raycast_target = false;
  // Within the ribbon's flat face, not over its folded ends.
  auto& text =
      AddLabel(ribbon.object(), "Title", std::move(title), 64, {0.5f, 0.5f}, {0, -14}, {540, 120});
  // Multiplying before dividing matters if the size is an integer, since 11 / 20 alone would be 0.
  // For the size of 64 the limit comes to about 35.
  text.min_font_size = text.font_size * 11 / 20;  // a ribbon holds one line: it shrinks first
  text.object().add_component<engine::ui::DropShadow>().offset = {0, 4};
  return panel.object();
}

void BuildSettings(engine::Object& root, MainMenu& menu) {
  engine::Object& panel =
      AddDialog(root, "SettingsCanvas", kSettingsOrder, Tr("settings.title"), {960, 1400});
  // Has to be set before the confirmation is built at the end of this function, which dereferences
  // it as its parent.
  menu.settingsCanvas = panel.parent();
  menu.Keep(
      CloseButton(panel, "CloseSettings").on_click.connect(&menu, &MainMenu::BackFromSettings));

  menu.soundButton = &AddSwitch(panel, "SoundButton", Tr("settings.sound"), "orange",
                                "glyphs/sound_on", "glyphs/sound_off", 160);
  // The switch reports its new state, but the handler drops it and calls a method without
  // arguments. The lambda refers to the menu itself, so the menu must outlive the connection.
  menu.Keep(menu.soundButton->OnSwitched.connect([&menu](bool) { menu.CheckSound(); }));
  menu.colorBlindButton = &AddSwitch(panel, "ColorBlindButton", Tr("settings.color_blind"), "blue",
                                     "icons/tick_on", "icons/tick_off", 340);
  menu.Keep(
      menu.colorBlindButton->OnSwitched.connect([&menu](bool) { menu.CheckColorBlindAssist(); }));

  // The language row: its name on the left, the language shown on the button that changes it.
  auto& languageLabel = AddLabel(panel, "LanguageLabel", Tr("settings.language"), 52, {0, 0},
                                 {90, 540}, {360, 110}, kInk);
  languageLabel.alignment = engine::ui::Alignment::MiddleLeft;
  // Centred on its label: 520 plus half of 150 and 540 plus half of 110 both give 595.
  auto& language = AddWideButton(panel, "LanguageButton", "blue", Tr("language.name"), {1, 0},
                                 {-70, 520}, {420, 150});
  menu.Keep(language.on_click.connect(&menu, &MainMenu::NextLanguage));

  auto& tutorial = AddWideButton(panel, "TutorialButton", "green", Tr("settings.tutorial"),
                                 {0.5f, 0}, {0, 720}, {640, 160});
  menu.Keep(tutorial.on_click.connect(&menu, &MainMenu::Tutorial));
  auto& reset = AddWideButton(panel, "ResetButton", "red", Tr("settings.reset"), {0.5f, 0},
                              {0, 900}, {640, 160});
  menu.Keep(reset.on_click.connect(&menu, &MainMenu::ShowConfirmPopUp));
  auto& disclaimer = AddWideButton(panel, "DisclaimerButton", "grey", Tr("settings.disclaimer"),
                                   {0.5f, 0}, {0, 1080}, {640, 160});
  menu.Keep(disclaimer.on_click.connect(&menu, &MainMenu::Disclaimer));
  // Fits in the strip left under the last button, which ends at 1080 + 160 = 1240. The toast takes
  // 1250 to 1330 of the panel's 1400.
  menu.resetDoneToast = &AddToast(panel, "ResetDone", {0.5f, 0}, {0, 1250}, {800, 80}, 48, kInk);

  BuildConfirmPopUp(*menu.settingsCanvas, menu);
}

// A child of the root, unlike the reset confirmation, so it does not depend on the settings
// overlay being active. It uses the same sorting order as that confirmation.
void BuildDisclaimer(engine::Object& root, MainMenu& menu) {
  engine::Object& panel =
      AddDialog(root, "DisclaimerCanvas", kSettingsPopUpOrder, Tr("disclaimer.title"), {960, 1100});
  menu.disclaimerCanvas = panel.parent();
  menu.Keep(
      CloseButton(panel, "CloseDisclaimer").on_click.connect(&menu, &MainMenu::CloseDisclaimer));
  // Inside the panel's inner area; a credit line longer than it gets a smaller font.
  AddLabel(panel, "About", Tr("disclaimer.about"), 42, {0.5f, 0}, {0, 170}, {800, 240}, kInk)
      .shrink_to_fit = true;
  AddLabel(panel, "Credit", Tr("disclaimer.credit"), 38, {0.5f, 0}, {0, 470}, {800, 200}, kInk)
      .shrink_to_fit = true;
  AddLabel(panel, "Share", Tr("disclaimer.share"), 36, {0.5f, 0}, {0, 720}, {800, 200}, kInk)
      .shrink_to_fit = true;
}

void BuildMoreGames(engine::Object& root, MainMenu& menu) {
  engine::Object& panel =
      AddDialog(root, "MoreGamesPanel", kMenuPanelOrder, Tr("more_games.title"), {960, 1280});
  menu.trMoregamesPanel = panel.parent();
  menu.Keep(
      CloseButton(panel, "CloseMoreGames").on_click.connect(&menu, &MainMenu::CloseMoreGames));
  // The entries scroll in a window cut to the panel's inner area; the list stacks them.
  engine::Object& viewport = panel.create_child("Scroll");
  // The window ends at 150 + 1040 = 1190, short of the panel's 1280, so rows are cut off before
  // they reach the lower rim.
  Place(viewport, {0.5f, 0}, {0, 150}, {840, 1040});
  viewport.add_component<engine::ui::RectMask>();
  viewport.add_component<engine::ui::Image>().color = {0, 0, 0, 0};  // takes the wheel and drags
  engine::Object& content = viewport.create_child("Content");
  // Must be added before the scroll view is set up, which looks this component up as its content.
  content.add_component<engine::ui::RectTransform>();
  auto& scroll = viewport.add_component<engine::ui::ScrollView>();
  scroll.content = content.get_component<engine::ui::RectTransform>();
  scroll.spacing = 20;
  scroll.padding.top = scroll.padding.bottom = 10;
  menu.moreGamesScroll = &scroll;
  menu.trMoreGamesContent = &content;
  // Belongs to the panel and not to the scrolled content, so it neither moves with the list nor
  // counts as a row in it.
  menu.moreGamesEmptyText = &AddLabel(panel, "NothingYet", Tr("more_games.empty"), 44, {0.5f, 0},
                                      {0, 560}, {840, 80}, kInk)
                                 .object();
  // One entry per row: picture, name, and the button that opens its page. The list places it.
  menu.crossPromotionButtonPrefab = [](engine::Object& parent) {
    // The lambda captures nothing, so it stays valid after this function returns and can be called
    // once per game. The name and picture start empty, and the returned pointers let the caller
    // fill them in and bind the button.
    engine::Object& entry = parent.create_child("CrossPromotionButton");
    Place(entry, {0.5f, 0}, {0, 0}, {840, 230});
    auto& picture = AddImage(entry, "Picture", nullptr, {0, 0.5f}, {10, 0}, {210, 210});
    picture.raycast_target = false;
    // Name and button share the space right of the picture, which ends at 220. Measured from the
    // row's middle, the name covers -108 to -8 and the button 8 to 108, both inside the row's 115
    // each way.
    auto& name = AddLabel(entry, "Name", "", 42, {0, 0.5f}, {240, -58}, {580, 100}, kInk);
    name.alignment = engine::ui::Alignment::MiddleLeft;
    // A long name takes two lines, then a smaller font, rather than run past the panel.
    name.wrap = true;
    name.shrink_to_fit = true;
    auto& open = AddWideButton(entry, "Open", "green", Tr("more_games.play"), {0, 0.5f}, {240, 58},
                               {300, 100});
    return MainMenu::CrossPromotionEntry{&entry, &picture, &name, &open};
  };
}

namespace {

// What sets one challenge apart from the next. The pointers to members name the menu's fields and
// handler, so a single function can build and wire each entry.
struct ChallengeLook {
  const char* name;   // also the button's object name
  const char* title;  // its key
  const char* color;
  engine::ui::Text* MainMenu::*label;
  engine::ui::Image* MainMenu::*lock;
  engine::ui::Button* MainMenu::*button;
  // Connected directly as the click handler of the entry's button.
  void (MainMenu::*press)();
};

// The order here is the order on screen, top to bottom. The member pointers of a row must belong
// to the same challenge: they share their types across rows, so the compiler accepts a mix-up.
const ChallengeLook kLooks[] = {
    {"XmasEntry", "challenges.xmas", "red", &MainMenu::txt_christmasChallenge,
     &MainMenu::img_lockChristmasChallenge, &MainMenu::xmasButton,
     &MainMenu::PlayVideoToUnlockChristmasChallenge},
    {"MotorEntry", "challenges.motor", "blue", &MainMenu::txt_MotorChallenge,
     &MainMenu::img_lockMotorChallenge, &MainMenu::motorButton,
     &MainMenu::PlayVideoToUnlockMotorChallenge},
    {"UsaSportsEntry", "challenges.usa_sports", "purple", &MainMenu::txt_USAmasChallenge,
     &MainMenu::img_lockUSAChallenge, &MainMenu::usaSportButton,
     &MainMenu::PlayVideoToUnlockUSASportsChallenge},
    {"CandiesEntry", "challenges.candies", "pink", &MainMenu::txt_CandiesChallenge,
     &MainMenu::img_lockCandiesChallenge, &MainMenu::candiesButton,
     &MainMenu::PlayVideoToUnlockCandiesChallenge},
};

// The button sits 60 right of the middle to make room for the lock. It spans -270 to 390, the lock
// -420 to -300, which leaves 30 between them.
void AddChallengeEntry(engine::Object& panel, MainMenu& menu, const ChallengeLook& look, float y) {
  engine::World& world = panel.world();
  engine::ui::Button& button =
      AddWideButton(panel, look.name, look.color, Tr(look.title), {0.5f, 0}, {60, y}, {660, 220});
  engine::Object& entry = button.object();
  // The name above, the lock state below it in two short lines, both clear of the face's rims.
  if (auto* title = entry.find("Label")) {
    // Restyles the label that came with the button instead of adding a second one. Without a child
    // of that name the entry is still built, just without this layout.
    auto* rect = title->get_component<engine::ui::RectTransform>();
    rect->set_anchored_position({0, -30});
    rect->set_size({560, 80});
    title->get_component<engine::ui::Text>()->font_size = 58;
  }
  // Starts empty; the menu gets a pointer to it below and can write the lock state there.
  auto& status = AddLabel(entry, "Status", "", 30, {0.5f, 0.5f}, {0, 38}, {560, 76});
  status.shrink_to_fit = true;
  status.object().add_component<engine::ui::DropShadow>().offset = {0, 2};
  // A child of the panel, not of the button, so it can be shown or hidden on its own. At y + 50
  // and 120 tall, its middle is y + 110, level with the middle of the 220 tall button.
  auto& lock = AddImage(panel, look.name + std::string("Lock"), UiSprite(world, "icons/lock"),
                        {0.5f, 0}, {-360, y + 50}, {120, 120});
  lock.raycast_target = false;
  // The member access binds first, so this reads as menu.*(look.label): the row picks which of the
  // menu's fields receives the pointer.
  menu.*look.label = &status;
  menu.*look.lock = &lock;
  menu.*look.button = &button;
  menu.Keep(button.on_click.connect(&menu, look.press));
}

}  // namespace

void BuildChallenges(engine::Object& root, MainMenu& menu) {
  engine::Object& panel =
      AddDialog(root, "ChallengesCanvas", kMenuPanelOrder, Tr("challenges.title"), {960, 1280});
  auto& back = AddRoundButton(panel, "BackFromChallenges", "blue", "back", {0, 0}, {10, -40}, 140);
  back.object().add_component<engine::ui::DefaultButton>();
  menu.Keep(back.on_click.connect(&menu, &MainMenu::BackFromChallenges));
  // Tops of the entries: 170, 430, 690 and 950, with 40 between one 220 tall button and the next.
  // The last ends at 1170.
  float y = 170;
  for (const ChallengeLook& look : kLooks) {
    AddChallengeEntry(panel, menu, look, y);
    y += 260;
  }
  // Anchored to the panel's bottom edge, it covers 1172 to 1222 of the 1280, just under the last
  // entry. A fifth entry would start at 1210 and run into it, so the panel or the spacing would
  // have to change too.
  AddLabel(panel, "Hint", Tr("challenges.hint"), 34, {0.5f, 1}, {0, -58}, {840, 50}, kInk);
}

}  // namespace Tintwise::Scenes
