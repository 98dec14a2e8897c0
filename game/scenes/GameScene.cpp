// The "Game" scene: the play area of the game screen (top bar, level, picture and layers, cases,
// the palette in two rows of five, power-ups, waves) and its GameUI. Logical 1080 x 1920.
#include "engine/core/world.h"
#include "engine/fx/animator.h"
#include "engine/fx/particle_effect.h"
#include "engine/scene/camera.h"
#include "engine/ui/canvas.h"
#include "engine/ui/horizontal_layout.h"
#include "engine/ui/image.h"
#include "engine/ui/selectable.h"
#include "engine/ui/text.h"
#include "engine/ui/window_fill.h"
#include "game/core/LevelsDataManager.h"
#include "game/scenes/GameSceneParts.h"
#include "game/scenes/GameScenes.h"
#include "game/scenes/SceneKit.h"
#include "game/screens/GameUI.h"

namespace Tintwise::Scenes {
namespace {

// White text straight on the sky's light top needs a firm shadow to stand out from it.
void AddSkyShadow(engine::ui::Text& text) {
  // Text whose object gets this shadow stays white; the shadow falls 4 units lower and is partly
  // transparent.
  auto& shadow = text.object().add_component<engine::ui::DropShadow>();
  shadow.offset = {0, 4};
  shadow.color = {40, 40, 110, 190};
}

using engine::fx::Clip;
using engine::fx::Property;
using Monos::GameUI;

// With 96-unit hearts and gaps of 10, five take 5 * 96 + 4 * 10 = 520 of the row's 620 units; a
// sixth would need 626.
constexpr int kHearts = 5;
// Five slots take 5 * 168 + 4 * 24 = 936 of a row's 1000 units. The slot numbers and the keys 1 to
// 0 are derived from this count as well.
constexpr int kSlotsPerRow = 5;
// The picture fits the card's inner area with a margin, so tall and wide icons clear its
// rounded rim.
constexpr float kCardSize = 740;
// Leaves (740 - 580) / 2 = 80 units between the picture and the card's edge on each side.
constexpr float kPictureSize = 580;
// Measured from the top of the screen. The card spans 350 to 1090 around it, and the cases start
// at 1112, so moving the centre down by more than 22 makes them overlap.
constexpr float kPictureCentreY = 720;
constexpr float kSlotSize = 168;

// A positive `bottom` pushes the picture below the screen's lower edge. Of its 360 units, 60
// leaves 300 showing for the back wave and 110 leaves 250 for the front one, so the back wave's
// top stands 50 units higher.
void AddWave(engine::Object& screen, GameUI& ui, const char* picture, float bottom, bool front) {
  engine::World& world = screen.world();
  auto& wave = AddImage(screen, front ? "WaveFront" : "WaveBack",
                        UiSprite(world, std::string("backgrounds/") + picture), {0.5f, 1},
                        {0, bottom}, {1080, 360});
  wave.raycast_target = false;
  wave.object().add_component<engine::ui::WindowFill>();
  // A new material for each wave, held by the image and by the screen, so that a change to one
  // wave's material leaves the other as it is. Wave one is the front wave, wave two the back one.
  wave.material = std::make_shared<engine::fx::Material>();
  (front ? ui.waveOneTransform : ui.waveTwoTransform) = &wave.object();
  (front ? ui.waveOne : ui.waveTwo) = wave.material;
}

// A heart shows a life; "Break" swaps it for the broken heart, which pops and fades.
engine::ui::Image& AddHeart(engine::Object& parent, int index) {
  engine::World& world = parent.world();
  auto& heart = AddImage(parent, "Heart" + std::to_string(index), UiSprite(world, "icons/heart"),
                         {0.5f, 0.5f}, {0, 0}, {96, 96});
  heart.raycast_target = false;
  // A child of the heart, so it follows wherever the row places that heart.
  auto& broken = AddImage(heart.object(), "Broken", UiSprite(world, "icons/heart_broken"),
                          {0.5f, 0.5f}, {0, 0}, {120, 120});
  broken.object().set_active(false);
  // The animator sits on the heart itself: a track without a name moves the heart, and one named
  // "Broken" moves the child.
  auto& animator = heart.object().add_component<engine::fx::Animator>();
  Clip idle;
  idle.track(Property::Color).key(0, {1, 1, 1, 1});
  idle.track(Property::Active, "Broken").key(0, {0});
  animator.add_state("Idle", idle);
  Clip breaking;
  // The heart is made transparent rather than switched off, because the broken heart is its child
  // and the animator sits on it; both would go with it.
  breaking.track(Property::Color).key(0, {1, 1, 1, 0});
  breaking.track(Property::Active, "Broken").key(0, {1});
  breaking.track(Property::Scale, "Broken")
      .key(0, {1, 1})
      .key(0.15f, {1.3f, 1.3f}, engine::fx::Ease::OutQuad)
      .key(0.5f, {0.7f, 0.7f});
  // Fully visible through the pop to 1.3, then gone by 0.5 seconds as it shrinks to 0.7. The clip
  // names no next state, so the heart does not come back by itself; playing "Idle" restores it.
  breaking.track(Property::Alpha, "Broken").key(0.15f, {1}).key(0.5f, {0});
  animator.add_state("Break", breaking);
  // Starting from any state lets a heart break whatever it is playing at the time.
  animator.add_transition(engine::fx::Animator::kAnyState, "Break", "Break");
  return heart;
}

// The handlers here and in the other builders are bound to the screen by address, so they must not
// outlast it. Keep is given each connection, which leaves them in the screen's own hands.
void BuildTopBar(engine::Object& screen, GameUI& ui) {
  auto& back = AddRoundButton(screen, "BackButton", "blue", "home", {0, 0}, {40, 40});
  ui.Keep(back.on_click.connect(&ui, &GameUI::BackToMain));
  auto& shop = AddRoundButton(screen, "ShopButton", "orange", "shop", {1, 0}, {-40, 40});
  ui.Keep(shop.on_click.connect(&ui, &GameUI::Shop));

  // The hearts shown, or one heart and "x N", stand centred between the two buttons.
  engine::Object& hearts = screen.create_child("Hearts");
  Place(hearts, {0.5f, 0}, {0, 40}, {620, 110});
  auto& row = hearts.add_component<engine::ui::HorizontalLayout>();
  row.spacing = 10;
  row.child_alignment = engine::ui::Alignment::MiddleCenter;
  // Pushed from left to right, so an index in lifeHearts is also the heart's place in the row.
  for (int i = 0; i < kHearts; ++i) ui.lifeHearts.push_back(&AddHeart(hearts, i));
  // The 5 is a stand-by value until the screen writes the real count. The box is 130 wide beside a
  // heart, so a longer number shrinks to fit.
  ui.lifesHeartsAmountText =
      &AddLabel(hearts, "LifesAmount", Tr("game.lives", {5}), 56, {0.5f, 0.5f}, {0, 0}, {130, 80});
  ui.lifesHeartsAmountText->alignment = engine::ui::Alignment::MiddleLeft;
  ui.lifesHeartsAmountText->shrink_to_fit = true;
  AddSkyShadow(*ui.lifesHeartsAmountText);
  // Off at first, so the row opens as plain hearts.
  ui.lifesHeartsAmountText->object().set_active(false);

  auto& offer = AddRoundButton(screen, "ChanceRoulette", "green", "video", {1, 0}, {-40, 400}, 130);
  ui.Keep(offer.on_click.connect(&ui, &GameUI::PressChanceRouletteButton));
  ui.chanceRouletteButton = &offer.object();
  // Hidden until the screen has an offer to make; it switches the button through the pointer
  // stored above.
  offer.object().set_active(false);
}

// The level badge, its text and the progress slider; a nested canvas keeps it above the win
// screen. The icon counter sits on the right.
void BuildLevelGroup(engine::Object& screen, GameUI& ui) {
  engine::World& world = screen.world();
  engine::Object& group = screen.create_child("LevelGroup");
  AddCanvas(group, kLevelGroupOrder);
  ui.playerLvlProgressImg = &AddImage(group, "LevelBadge", UiSprite(world, "badges/level_00"),
                                      {0, 0}, {40, 215}, {150, 150});
  ui.playerLvlProgressImg->raycast_target = false;
  // Loads level_00 to level_11 in order, so that an index in playerLevelBGs equals the number in
  // the sprite's name. The names are padded to two digits: 7 gives "badges/level_07".
  for (int level = 0; level < 12; ++level) {
    char name[32];
    std::snprintf(name, sizeof name, "badges/level_%02d", level);
    ui.playerLevelBGs.push_back(UiSprite(world, name));
  }
  ui.lvlNumberText =
      &AddLabel(group, "LevelText", Tr("game.level", {1}), 50, {0, 0}, {215, 228}, {480, 64});
  ui.lvlNumberText->alignment = engine::ui::Alignment::MiddleLeft;
  AddSkyShadow(*ui.lvlNumberText);

  ui.lvlSlider = &AddProgressBar(group, "LevelSlider", {0, 0}, {215, 302}, {520, 52});

  // A child of the screen and not of the group, so it stays on the base canvas and is not lifted
  // with the level badge.
  ui.iconNumberText = &AddLabel(screen, "IconNumber", Tr("game.icon_stacked", {1}), 50, {1, 0},
                                {-40, 225}, {260, 130});
  ui.iconNumberText->alignment = engine::ui::Alignment::MiddleRight;
  AddSkyShadow(*ui.iconNumberText);
}

// The card and the picture are siblings with the same centre at y 720: the card's top is 720 - 370
// = 350 and the picture's 720 - 290 = 430. The card is added first, to lie under the picture.
void BuildPicture(engine::Object& screen, GameUI& ui) {
  engine::World& world = screen.world();
  auto& card = AddImage(screen, "PictureCard", UiSprite(world, "panels/case"), {0.5f, 0},
                        {0, kPictureCentreY - kCardSize / 2}, {kCardSize, kCardSize});
  card.raycast_target = false;
  engine::Object& picture = screen.create_child("Picture");
  Place(picture, {0.5f, 0}, {0, kPictureCentreY - kPictureSize / 2}, {kPictureSize, kPictureSize});
  ui.iconGuessed = &picture.add_component<engine::ui::Image>();
  ui.iconGuessed->preserve_aspect = true;
  ui.iconGuessed->raycast_target = false;
  // The layers have the picture's full size and centre, so their sprites line up on one another.
  // They start without a sprite and switched off. The index matches that of guessedColorCases,
  // which BuildCases fills with a loop over the same kLayers.
  for (int i = 0; i < kLayers; ++i) {
    auto& layer = AddImage(picture, "Layer" + std::to_string(i), nullptr, {0.5f, 0.5f}, {0, 0},
                           {kPictureSize, kPictureSize});
    layer.preserve_aspect = true;
    layer.raycast_target = false;
    // The fill tracks below need this type: they uncover the sprite by its filled part.
    layer.type = engine::ui::ImageType::Filled;
    auto& animator = layer.object().add_component<engine::fx::Animator>();
    // "Shown" has the layer whole at once; "Reveal" fills it from nothing in 0.45 seconds. Reveal
    // names no next state and ends on a fill of 1, the value Shown holds, so a revealed layer
    // stays whole.
    Clip shown, reveal;
    shown.track(Property::Fill).key(0, {1});
    reveal.track(Property::Fill).key(0, {0}).key(0.45f, {1}, engine::fx::Ease::OutQuad);
    animator.add_state("Shown", shown);
    animator.add_state("Reveal", reveal);
    layer.object().set_active(false);
    ui.iconLayers.push_back(&layer);
  }
}

// The row is 1000 units wide and a case takes 136 plus a gap of 18. Six cases need 906 units and a
// seventh would bring it to 1060, which limits kLayers unless the sizes change.
void BuildCases(engine::Object& screen, GameUI& ui) {
  engine::World& world = screen.world();
  engine::Object& row = screen.create_child("Cases");
  Place(row, {0.5f, 0}, {0, 1112}, {1000, 136});
  auto& layout = row.add_component<engine::ui::HorizontalLayout>();
  layout.spacing = 18;
  layout.child_alignment = engine::ui::Alignment::MiddleCenter;
  for (int i = 0; i < kLayers; ++i) {
    auto& box = AddImage(row, "Case" + std::to_string(i), UiSprite(world, "panels/case"),
                         {0.5f, 0.5f}, {0, 0}, {136, 136});
    box.raycast_target = false;
    // 104 within 136 leaves a rim of 16 units around the color. The screen is handed the box
    // alone, so it reaches this image as the box's child.
    auto& fill = AddImage(box.object(), "Color", nullptr, {0.5f, 0.5f}, {0, 0}, {104, 104});
    fill.preserve_aspect = true;
    fill.raycast_target = false;
    fill.object().set_active(false);
    ui.guessedColorCases.push_back(&box);
  }
}

// Builds one row and appends its slots to the screen's lists. The second row starts 168 + 22 = 190
// units below the first.
engine::ui::HorizontalLayout& AddPaletteRow(engine::Object& palette, GameUI& ui, int row) {
  engine::Object& object = palette.create_child(row == 0 ? "FirstRow" : "SecondRow");
  Place(object, {0.5f, 0}, {0, row * (kSlotSize + 22)}, {1000, kSlotSize});
  auto& layout = object.add_component<engine::ui::HorizontalLayout>();
  layout.spacing = 24;
  layout.child_alignment = engine::ui::Alignment::MiddleCenter;
  layout.set_enabled(false);  // the screen places the slots when it lays an icon out
  for (int i = 0; i < kSlotsPerRow; ++i) {
    // Counts on through both rows: the third slot of the second row is 1 * 5 + 2 = 7.
    const int index = row * kSlotsPerRow + i;
    auto& button = AddSwatchButton(object, "Slot" + std::to_string(index), kSlotSize);
    auto* slot = button.get_component<engine::ui::Image>();
    // The slot pointer is captured by value because the local variable ends with this pass of the
    // loop; the screen is captured by reference and has to outlive the button's connection.
    ui.Keep(button.on_click.connect([&ui, slot] { ui.PressColor(slot); }));
    ui.availableColors.push_back(slot);
    // The key that presses the slot, on a badge in the slot's corner while it is hovered.
    const std::string key = std::to_string((index + 1) % 10);
    auto& label = AddBadgeLabel(button.object(), "Key", key, "purple", {1, 0}, {-2, 2}, 72);
    label.object().set_active(false);
    // Pushed together with the slot above, so one index serves both slotKeyLabels and
    // availableColors.
    ui.slotKeyLabels.push_back(&label);
  }
  return layout;
}

void BuildPalette(engine::Object& screen, GameUI& ui) {
  engine::Object& palette = screen.create_child("Palette");
  Place(palette, {0.5f, 0}, {0, 1272}, {1000, 2 * kSlotSize + 22});
  // The first row has to be built first: both rows append to the same lists, and slots 0 to 4 must
  // come before 5 to 9.
  ui.firstRowOfAvaibleColors = &AddPaletteRow(palette, ui, 0);
  ui.secondRowOfAvaibleColors = &AddPaletteRow(palette, ui, 1);
}

void BuildPowerUps(engine::Object& screen, GameUI& ui) {
  // One row for each power-up. The two member pointers name the GameUI method its button calls and
  // the GameUI field that receives its count label, so one loop can build them all.
  struct PowerUp {
    const char* name;
    const char* picture;
    float x;
    void (GameUI::*use)();
    engine::ui::Text* GameUI::*counter;
  };
  const PowerUp powerUps[] = {
      {"Hammer", "icons/hammer", -230, &GameUI::UseHammer, &GameUI::hammersAmountText},
      {"Paintbrush", "icons/paintbrush", 230, &GameUI::UsePaintbrush,
       &GameUI::paintBrushesAmountText}};
  // Stands at the centre, between the two power-ups at 230 units to the left and right.
  auto& help = AddRoundButton(screen, "HelpButton", "purple", "help", {0.5f, 0}, {0, 1680}, 130);
  ui.Keep(help.on_click.connect(&ui, &GameUI::Help));
  for (const PowerUp& p : powerUps) {
    auto& button = AddPictureButton(screen, p.name, p.picture, {0.5f, 0}, {p.x, 1664}, {180, 180});
    ui.Keep(button.on_click.connect(&ui, p.use));
    // The count on a badge at the picture's top corner, clear of the handle and the wave.
    auto& count = AddBadgeLabel(button.object(), "Amount", "0", "red", {1, 0}, {0, 0}, 76);
    // Writes the label's address into the screen's field that the row names, hammersAmountText or
    // paintBrushesAmountText.
    ui.*p.counter = &count;
  }
}

// The hammer's strike over the palette: the struck swatch's copy, its puff, and the hammer, which
// turns about its grip (the end of its handle in the picture). Placed on each strike.
void BuildHammerStrike(engine::Object& screen, GameUI& ui) {
  engine::World& world = screen.world();
  engine::Object& strike = screen.create_child("HammerStrike");
  // Fills the screen, so the positions given to the swatch, the puff and the hammer are positions
  // on the whole screen.
  Stretch(strike);
  auto& swatch = AddImage(strike, "Swatch", nullptr, {0, 0}, {0, 0}, {kSlotSize, kSlotSize});
  swatch.raycast_target = false;
  swatch.preserve_aspect = true;
  // Centred, so the copy can be placed by its middle and scales about it.
  swatch.object().get_component<engine::ui::RectTransform>()->pivot = {0.5f, 0.5f};
  engine::Object& poof = strike.create_child("Poof");
  Place(poof, {0, 0}, {0, 0}, {10, 10});
  auto& effect = poof.add_component<engine::fx::ParticleEffect>();
  // The puff waits for a strike instead of going off when the scene opens.
  effect.emit_on_start = false;
  effect.lifetime = 0.55f;
  effect.speed = {260, 900};
  effect.drag = 5;
  effect.gravity = 300;
  // The particles start at 26 to 64 units and end at 0.35 of that, about 9 to 22, while the end
  // color's zero alpha fades them out.
  effect.start_size = {26, 64};
  effect.end_size_factor = 0.35f;
  effect.rotation = {0, 360};
  effect.spin = {-300, 300};
  effect.end_color = {255, 255, 255, 0};
  auto& tool =
      AddImage(strike, "Tool", UiSprite(world, "icons/hammer"), {0, 0}, {0, 0}, {230, 230});
  tool.raycast_target = false;
  // In the 230-unit picture this is 161 units from the left and about 179 from the top. A
  // different hammer picture needs its own numbers.
  tool.object().get_component<engine::ui::RectTransform>()->pivot = {0.7f, 0.78f};
  // Until a strike places them, the parts lie at the screen's top left corner, so the group stays
  // off.
  strike.set_active(false);
  ui.hammerStrike = &strike;
  ui.hammerStrikeSwatch = &swatch;
  ui.hammerStrikePoof = &effect;
  ui.hammerStrikeTool = &tool;
}

}  // namespace

// GameUI is added before the parts because the builders store their pointers and connections in
// it; its fields are complete only after the last builder has returned.
void BuildGameScene(engine::Scene& scene) {
  engine::World& world = scene.world();
  scene.create_object("Camera").add_component<engine::Camera>().clear_color = {120, 170, 250, 255};
  engine::Object& canvas = scene.create_object("GameCanvas");
  AddCanvas(canvas, 0);
  auto& ui = canvas.add_component<GameUI>();

  auto& background = canvas.add_component<engine::ui::Image>();
  background.sprite = UiSprite(world, "backgrounds/gradient");
  background.raycast_target = false;
  canvas.add_component<engine::ui::WindowFill>();  // the gradient and the waves fill the window
  // Back before front, so that the front wave lies over the back one.
  AddWave(canvas, ui, "wave_back", 60, false);
  AddWave(canvas, ui, "wave_front", 110, true);

  // The order matters for stacking as well: the hammer's strike comes after the palette it passes
  // over, and the win screen and the overlays come last.
  BuildTopBar(canvas, ui);
  BuildLevelGroup(canvas, ui);
  BuildPicture(canvas, ui);
  BuildCases(canvas, ui);
  BuildPalette(canvas, ui);
  BuildPowerUps(canvas, ui);
  BuildHammerStrike(canvas, ui);
  BuildWinScreen(canvas, ui);
  BuildGameOverlays(canvas, ui);
  BuildLivesOverlays(canvas, ui);
}

}  // namespace Tintwise::Scenes
