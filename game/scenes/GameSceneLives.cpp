// The game screen's lives overlays: no lives left (the wait, a video to skip it, the menu and the
// shop), the spin wheel, and the three panels of the rate-us prompt.
#include "engine/core/world.h"
#include "engine/fx/animator.h"
#include "engine/ui/image.h"
#include "engine/ui/selectable.h"
#include "engine/ui/text.h"
#include "game/scenes/FeedbackKit.h"
#include "game/scenes/GameSceneParts.h"
#include "game/scenes/SceneKit.h"
#include "game/screens/GameUI.h"
#include "game/screens/RateUs.h"

namespace Tintwise::Scenes {
namespace {

using engine::fx::Clip;
using engine::fx::Property;
using Monos::GameUI;

// Dark ink for the light panels.
constexpr engine::Rgba kLivesInk = {70, 60, 120, 255};
// With its centre at 800 the wheel spans 390 to 1210 from the top. The pointer, the prize and the
// spin button take their places from these two numbers, so they move along with the wheel.
constexpr float kWheelSize = 820;
// The wheel stands over the picture card and hides it whole: no outline of the picture peeks
// out beside it as if it were part of the wheel.
constexpr float kWheelCentreY = 800;

// Lays the panel out from the top down, with each y measured from the panel's upper edge. The last
// row ends at 780 + 140 = 920, which leaves 80 of the panel's 1000 units below it.
void BuildNoLifes(engine::Object& screen, GameUI& ui) {
  engine::World& world = screen.world();
  engine::Object& noLifes = AddOverlay(screen, "NoLifes", kOverlayOrder);
  ui.noLifesCanvas = &noLifes;
  engine::Object& panel = AddPanel(noLifes, "panels/panel_large", 960, {880, 1000}).object();
  AddImage(panel, "BrokenHeart", UiSprite(world, "icons/heart_broken"), {0.5f, 0}, {0, 60},
           {180, 180});
  AddLabel(panel, "Text", Tr("lives.none"), 64, {0.5f, 0}, {0, 250}, {760, 90}, kLivesInk);
  AddLabel(panel, "Hint", Tr("lives.free_spin_in"), 44, {0.5f, 0}, {0, 350}, {760, 64},
           {120, 110, 160, 255});
  // Empty until the screen writes the remaining time into it.
  ui.waitingTimeText =
      &AddLabel(panel, "WaitingTime", "", 110, {0.5f, 0}, {0, 420}, {600, 140}, kLivesInk);
  auto& video = AddWideButton(panel, "VideoButton", "green", Tr("lives.spin_now"), {0.5f, 0},
                              {0, 590}, {560, 154});
  ui.Keep(video.on_click.connect(&ui, &GameUI::CallVideoForRouletteBonus));
  video.object().add_component<engine::ui::DefaultButton>();  // while a video is ready
  AddImage(video.object(), "Glyph", UiSprite(world, "glyphs/video"), {0, 0.5f}, {44, -6}, {84, 84})
      .raycast_target = false;
  // The screen gets the button itself and not just its object, so it can change the button's state
  // as well as show or hide it.
  ui.videoBonusButton = &video;
  // The two lower buttons are 330 wide with centres 185 to the left and right, which leaves 2 *
  // 185 - 330 = 40 units between them. They call the same GameUI methods as the round buttons of
  // the top bar.
  auto& back = AddWideButton(panel, "BackButton", "blue", Tr("lives.menu"), {0.5f, 0}, {-185, 780},
                             {330, 140});
  ui.Keep(back.on_click.connect(&ui, &GameUI::BackToMain));
  auto& shop = AddWideButton(panel, "ShopButton", "orange", Tr("lives.shop"), {0.5f, 0}, {185, 780},
                             {330, 140});
  ui.Keep(shop.on_click.connect(&ui, &GameUI::Shop));
}

// "Idle" is how the wheel opens; "Spinning" takes the spin button away; "ShowReward" pops the
// amount won over the wheel.
void AddRouletteAnimator(engine::Object& overlay) {
  // The tracks find the overlay's children by name, so "SpinButton", "Bonus" and "Won" must match
  // the names BuildRoulette gives them.
  auto& animator = overlay.add_component<engine::fx::Animator>();
  Clip idle;
  // Puts back what a finished spin has changed: the button returns, the prize is at full size and
  // the text is hidden.
  idle.track(Property::Active, "SpinButton").key(0, {1});
  idle.track(Property::Scale, "Bonus").key(0, {1, 1});
  idle.track(Property::Active, "Won").key(0, {0});
  animator.add_state("Idle", idle);
  Clip spinning;
  spinning.track(Property::Active, "SpinButton").key(0, {0});
  animator.add_state("Spinning", spinning);
  Clip reward;
  // Repeats the value from "Spinning", so the button stays away whichever state came before.
  reward.track(Property::Active, "SpinButton").key(0, {0});
  reward.track(Property::Active, "Won").key(0, {1});
  // Overshoots to 1.15 at 0.45 seconds and settles at 1 by 0.7. The fade-in below is over at 0.2,
  // so the overshoot is seen in full.
  reward.track(Property::Scale, "Bonus")
      .key(0, {0.2f, 0.2f})
      .key(0.45f, {1.15f, 1.15f}, engine::fx::Ease::OutBack)
      .key(0.7f, {1, 1}, engine::fx::Ease::InOutQuad);
  reward.track(Property::Alpha, "Bonus").key(0, {0}).key(0.2f, {1});
  animator.add_state("ShowReward", reward);
}

void BuildRoulette(engine::Object& screen, GameUI& ui) {
  engine::World& world = screen.world();
  engine::Object& overlay = AddOverlay(screen, "Roulette", kOverlayOrder);
  ui.rouletteCanvas = &overlay;
  auto& title = AddLabel(overlay, "Title", Tr("wheel.title"), 84, {0.5f, 0}, {0, 200}, {1000, 120});
  title.object().add_component<engine::ui::DropShadow>().offset = {0, 5};

  auto& wheel = AddImage(overlay, "Wheel", UiSprite(world, "wheel/wheel"), {0.5f, 0},
                         {0, kWheelCentreY}, {kWheelSize, kWheelSize});
  wheel.raycast_target = false;
  // The wheel has to turn about its middle. Moving the pivot there also makes kWheelCentreY the
  // height of its centre and no longer of its top edge.
  wheel.object().get_component<engine::ui::RectTransform>()->pivot = {0.5f, 0.5f};
  ui.rouletteImg = &wheel;
  // The pointer turns about its hub (80, 75 of its 160 x 208 picture), above the wheel's top.
  auto& pointer = AddImage(overlay, "Pointer", UiSprite(world, "wheel/pointer"), {0.5f, 0},
                           {0, kWheelCentreY - kWheelSize / 2 - 10}, {160, 208});
  pointer.raycast_target = false;
  // The position belongs to the pivot, so the hub lands at 800 - 410 - 10 = 380, 10 units above
  // the wheel's rim. The picture then reaches from 305 to 513, with its tip over the wheel.
  pointer.object().get_component<engine::ui::RectTransform>()->pivot = {0.5f, 75.0f / 208};
  ui.topTriangle = &pointer;

  auto& bonus = AddImage(overlay, "Bonus", UiSprite(world, "wheel/amount_1"), {0.5f, 0},
                         {0, kWheelCentreY}, {420, 420});
  bonus.raycast_target = false;
  // Centred on the wheel's own centre, so the prize grows out of the middle.
  bonus.object().get_component<engine::ui::RectTransform>()->pivot = {0.5f, 0.5f};
  // The animator's clips scale and fade the prize but never switch it on; that takes a call on
  // this object, which the screen reaches through bonusLifesImg.
  bonus.object().set_active(false);
  ui.bonusLifesImg = &bonus;
  // The list starts at amount 1, so the picture for an amount is at index amount - 1: amount 3 is
  // at index 2.
  for (int amount = 1; amount <= 4; ++amount)
    ui.rouletteBonusSprites.push_back(UiSprite(world, "wheel/amount_" + std::to_string(amount)));

  // The button and the "Won" text share the place at 800 + 410 + 70 = 1280. The animator's states
  // show one or the other there.
  auto& spin = AddWideButton(overlay, "SpinButton", "green", Tr("wheel.spin"), {0.5f, 0},
                             {0, kWheelCentreY + kWheelSize / 2 + 70}, {460, 160});
  spin.object().add_component<engine::ui::DefaultButton>();  // Space and Enter spin
  // The picture shows the lives granted (twice the segment's base amount), the label says them.
  auto& won = AddLabel(overlay, "Won", "", 84, {0.5f, 0}, {0, kWheelCentreY + kWheelSize / 2 + 70},
                       {1000, 140});
  won.object().add_component<engine::ui::DropShadow>().offset = {0, 5};
  // Off from the start, as in "Idle", so the empty text is not on screen together with the button.
  won.object().set_active(false);
  ui.bonusLifesText = &won;
  ui.Keep(spin.on_click.connect(&ui, &GameUI::SpinRouletteAndGetBonus));
  // Called once the children its clips name have been added.
  AddRouletteAnimator(overlay);
  // On the play area, across the picture's card, once the wheel has gone: the hearts' red reads
  // on the card where white would not.
  ui.lifesGainedToast =
      &AddToast(screen, "LivesGained", {0.5f, 0}, {0, 650}, {900, 140}, 96, {232, 58, 102, 255});
}

// Centres `count` hearts on the row, 160 units apart: three stand at -160, 0 and 160, two at -80
// and 80. Dividing by 2.0f keeps the half step that an even count needs. Three hearts span 460 of
// the row's 600 units, while four would span 620.
engine::Object& AddHearts(engine::Object& panel, int count, float y) {
  engine::World& world = panel.world();
  engine::Object& row = panel.create_child("Hearts");
  Place(row, {0.5f, 0}, {0, y}, {600, 150});
  for (int i = 0; i < count; ++i)
    AddImage(row, "Heart" + std::to_string(i), UiSprite(world, "icons/heart"), {0.5f, 0.5f},
             {(i - (count - 1) / 2.0f) * 160, 0}, {140, 140})
        .raycast_target = false;
  return row;
}

void BuildRateUs(engine::Object& screen, GameUI& ui) {
  engine::World& world = screen.world();
  engine::Object& holder = screen.create_child("RateUs");
  Stretch(holder);
  // The component sits on the holder above its three panels, so switching a panel off leaves it
  // running. It gets a pointer to each overlay as that is built.
  auto& rateUs = holder.add_component<RateUs>();
  ui.rateUs = &rateUs;
  {
    engine::Object& overlay = AddOverlay(holder, "Gift", kOverlayOrder);
    rateUs.rewardsPanel = &overlay;
    engine::Object& panel = AddPanel(overlay, "panels/panel_small", 980, {880, 720}).object();
    AddRibbon(panel, Tr("gift.title"));
    // The hearts follow RateUs::kGiftLifes, while the text below is given its 3 directly; a change
    // of the gift touches both, here and in the "Claimed" panel.
    AddHearts(panel, RateUs::kGiftLifes, 170);
    AddLabel(panel, "Text", Tr("gift.text", {3}), 58, {0.5f, 0}, {0, 330}, {760, 90}, kLivesInk);
    auto& claim =
        AddWideButton(panel, "ClaimButton", "green", Tr("gift.claim"), {0.5f, 0}, {0, 480});
    claim.object().add_component<engine::ui::DefaultButton>();
    // The handler belongs to RateUs but the connection is kept by the game screen, as with the
    // other buttons.
    ui.Keep(claim.on_click.connect(&rateUs, &RateUs::ClaimRewards));
  }
  {
    engine::Object& overlay = AddOverlay(holder, "Claimed", kOverlayOrder);
    rateUs.claimPanel = &overlay;
    engine::Object& panel = AddPanel(overlay, "panels/panel_small", 980, {880, 720}).object();
    AddRibbon(panel, Tr("claimed.title"));
    AddHearts(panel, RateUs::kGiftLifes, 170);
    AddLabel(panel, "Text", Tr("claimed.text", {3}), 58, {0.5f, 0}, {0, 330}, {760, 90}, kLivesInk);
    auto& done =
        AddWideButton(panel, "DoneButton", "green", Tr("claimed.done"), {0.5f, 0}, {0, 480});
    done.object().add_component<engine::ui::DefaultButton>();
    ui.Keep(done.on_click.connect(&rateUs, &RateUs::PressDone));
  }
  {
    engine::Object& overlay = AddOverlay(holder, "RateUsPanel", kOverlayOrder);
    rateUs.rateUsPanel = &overlay;
    engine::Object& panel = AddPanel(overlay, "panels/panel_small", 980, {880, 720}).object();
    AddRibbon(panel, Tr("rate.title"));
    engine::Object& stars = panel.create_child("Stars");
    Place(stars, {0.5f, 0}, {0, 170}, {700, 130});
    // Five stars 130 units apart stand from -260 to 260. The 2 is the middle index of five, so
    // another number of stars needs another middle.
    for (int i = 0; i < 5; ++i)
      AddImage(stars, "Star" + std::to_string(i), UiSprite(world, "icons/star"), {0.5f, 0.5f},
               {(i - 2) * 130.0f, 0}, {120, 120})
          .raycast_target = false;
    AddLabel(panel, "Text", Tr("rate.text"), 50, {0.5f, 0}, {0, 330}, {760, 90}, kLivesInk);
    auto& notNow = AddWideButton(panel, "NotNowButton", "grey", Tr("rate.not_now"), {0.5f, 0},
                                 {-185, 470}, {330, 140});
    ui.Keep(notNow.on_click.connect(&rateUs, &RateUs::PressNotNow));
    auto& rate = AddWideButton(panel, "RateButton", "green", Tr("rate.rate"), {0.5f, 0}, {185, 470},
                               {330, 140});
    ui.Keep(rate.on_click.connect(&rateUs, &RateUs::PressRateUs));
    // The default button is the one that rates, although "Not now" is built before it.
    rate.object().add_component<engine::ui::DefaultButton>();  // Escape is Not now
  }
}

}  // namespace

// Needs the GameUI to exist already, since the three builders store their overlays, labels and
// button connections in it. BuildGameScene calls this last.
void BuildLivesOverlays(engine::Object& screen, GameUI& ui) {
  BuildNoLifes(screen, ui);
  BuildRoulette(screen, ui);
  BuildRateUs(screen, ui);
}

}  // namespace Tintwise::Scenes
