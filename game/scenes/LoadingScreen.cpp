// The start-up loading screen: the loader's picture with the game's logo over its title and the
// title letters laid over the logo's own letters, so the logo's white outline and shadow frame
// them while they cycle their colors; under them the progress slider and the percentage. It sits
// above the loader, which waits in place beneath it at the first start: when the loading is
// over, the same picture stays until the main menu has loaded and the loader slides away.
#include <array>

#include "engine/core/world.h"
#include "engine/ui/canvas.h"
#include "engine/ui/image.h"
#include "engine/ui/selectable.h"
#include "engine/ui/window_fill.h"
#include "game/scenes/GameScenes.h"
#include "game/scenes/SceneKit.h"
#include "game/screens/Loading.h"
#include "game/widgets/Colorful.h"

namespace Tintwise::Scenes {
namespace {

// Above the loader (90), below the fader (99).
constexpr int kLoadingSortingOrder = 95;

// The logo drawn at 1080 x 360 lies exactly on the loader picture's title.
constexpr engine::Vec2 kLogoCentre{540, 864};
constexpr engine::Vec2 kLogoSize{1080, 360};
constexpr int kLetterSize = 216;  // the logo's letters at this scale

struct Letter {
  const char* glyph;
  engine::Vec2 centre;  // of the label's box, in the logo's rectangle
  engine::Rgba color;   // the logo's color for this letter
};
// Where each letter of the logo's picture lies, for a label of kLetterSize in the game's font
// (its ink centred on the logo's letter, which bobs up and down in turn).
constexpr std::array<Letter, 8> kTitle{{
    {"T", {116.2f, 185.4f}, {255, 77, 109, 255}},
    {"i", {231.0f, 201.1f}, {255, 159, 28, 255}},
    {"n", {346.3f, 160.4f}, {255, 210, 63, 255}},
    {"t", {477.1f, 196.1f}, {76, 217, 123, 255}},
    {"w", {607.9f, 160.4f}, {46, 196, 182, 255}},
    {"i", {730.2f, 201.1f}, {76, 184, 245, 255}},
    {"s", {830.5f, 160.4f}, {157, 92, 240, 255}},
    {"e", {965.8f, 177.6f}, {255, 117, 181, 255}},
}};
constexpr engine::Vec2 kLetterBox{260, 320};
constexpr float kLetterSpeed = 0.9f;  // each letter on to its neighbour's color in about 0.8 s

// The pictures of the first frame, kept in one list: StartupPictures() has them decoded while
// the window opens.
constexpr const char* kLoaderPicture = "screens/loader";
constexpr const char* kLogoPicture = "screens/logo";
constexpr const char* kTrackPicture = "panels/slider_track";
constexpr const char* kFillPicture = "panels/slider_fill";
constexpr std::array<const char*, 4> kFirstFramePictures = {kLoaderPicture, kLogoPicture,
                                                            kTrackPicture, kFillPicture};

engine::ui::Image& AddLogo(engine::Object& canvas) {
  auto& logo =
      AddImage(canvas, "Logo", UiSprite(canvas.world(), kLogoPicture), {0, 0},
               {kLogoCentre.x - kLogoSize.x / 2, kLogoCentre.y - kLogoSize.y / 2}, kLogoSize);
  logo.raycast_target = false;
  return logo;
}

Colorful& AddTitle(engine::Object& canvas) {
  engine::Object& title = canvas.create_child("Title");
  Place(title, {0, 0}, {kLogoCentre.x - kLogoSize.x / 2, kLogoCentre.y - kLogoSize.y / 2},
        kLogoSize);
  auto& colorful = title.add_component<Colorful>();
  colorful.speed = kLetterSpeed;
  colorful.oneSharedColor = false;  // a rainbow that flows from the first frame
  for (size_t i = 0; i < kTitle.size(); ++i) {
    const Letter& letter = kTitle[i];
    engine::Vec2 corner{letter.centre.x - kLetterBox.x / 2, letter.centre.y - kLetterBox.y / 2};
    colorful.colorTexts.push_back(&AddLabel(title, "Letter" + std::to_string(i), letter.glyph,
                                            kLetterSize, {0, 0}, corner, kLetterBox, letter.color));
  }
  return colorful;
}

engine::ui::Slider& AddSlider(engine::Object& canvas) {
  engine::World& world = canvas.world();
  auto& track = AddImage(canvas, "LoadingSlider", UiSprite(world, kTrackPicture), {0.5f, 0},
                         {0, 1240}, {640, 64});
  engine::Object& fill = track.object().create_child("Fill");
  auto& fillRect = fill.add_component<engine::ui::RectTransform>();
  fillRect.set_anchors({0, 0}, {1, 1});  // the slider moves the right anchor
  fillRect.pivot = {0, 0.5f};
  fillRect.set_size_delta({0, 0});
  fillRect.set_anchored_position({0, 0});
  fill.add_component<engine::ui::Image>().sprite = UiSprite(world, kFillPicture);
  auto& slider = track.object().add_component<engine::ui::Slider>();
  slider.fill_rect = &fillRect;
  slider.set_value_without_notify(0);
  track.object().set_active(false);  // until the loading has started
  return slider;
}

}  // namespace

std::vector<std::string> StartupPictures() {
  std::vector<std::string> paths;
  for (const char* picture : kFirstFramePictures) paths.push_back(UiSpritePath(picture));
  return paths;
}

void BuildLoadingScreen(engine::Scene& scene) {
  engine::Object& root = scene.create_object("Loading");
  engine::Object& canvasObject = root.create_child("LoadingCanvas");
  auto& canvas = AddCanvas(canvasObject, kLoadingSortingOrder);
  engine::Object& background = canvasObject.create_child("Background");
  Stretch(background);
  background.add_component<engine::ui::Image>().sprite = UiSprite(scene.world(), kLoaderPicture);
  background.add_component<engine::ui::WindowFill>().mode = engine::ui::WindowFill::Mode::Edges;

  auto& loading = root.add_component<Loading>();
  loading.loadingCanvas = &canvas;
  loading.loadingSortingOrder = kLoadingSortingOrder;
  loading.wiseImg = &AddLogo(canvasObject);
  loading.colorLetters = &AddTitle(canvasObject);
  loading.loadingSlider = &AddSlider(canvasObject);
  loading.loadingPercText =
      &AddLabel(canvasObject, "LoadingPercentage", "", 64, {0.5f, 0}, {0, 1330}, {400, 100});
  loading.loadingPercText->object().add_component<engine::ui::DropShadow>().offset = {0, 4};
}

}  // namespace Tintwise::Scenes
