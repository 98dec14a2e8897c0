// The shop of the "Shop" scene, reached from the main menu or the game screen: the player's icon
// number, level and progress through the current ten icons, a scrolling color gradient behind
// them, and one free story life for one rewarded video. Back returns to where it was opened from.
// The life is granted only for a video this shop started, once; once Back has started the
// switch every press is refused.
#pragma once

#include <memory>

#include "engine/core/event.h"
#include "engine/core/object.h"
#include "engine/fx/material.h"
#include "game/configs/SceneLoadingConfig.h"
#include "game/core/AdsManager.h"

namespace engine::ui {
class Button;
class Text;
class Slider;
}  // namespace engine::ui

namespace Tintwise::Core {
class PlayerSaveManager;
class AnalyticsEventsManager;
}  // namespace Tintwise::Core
namespace Tintwise::Utils {
class ScenesTransitionsManager;
}

class LivesCounter;

namespace Tintwise::Monos {

class ShopUI : public engine::Component {
 public:
  static constexpr const char* kLogPrefix = "Tintwise [Tienda]: ";

  // ---- Scene data --------------------------------------------------------------------------
  engine::Object* shopObject = nullptr;  // the shop's own panel, shown when the scene opens
  LivesCounter* lifesCounter = nullptr;  // the story lives; pops on the video's gain
  engine::ui::Text* iconNumberText = nullptr;
  engine::ui::Text* lvlNumberText = nullptr;
  engine::ui::Slider* lvlSlider = nullptr;
  engine::ui::Button* oneVideoOneLifeButton = nullptr;
  std::shared_ptr<engine::fx::Material> gradientMat;
  float gradientSpeed = 0.05f;  // texture widths per second

  void Keep(engine::Connection connection) { bindings.push_back(std::move(connection)); }

  void ActivateUI(const Configs::SceneLoadingConfig& sceneConfig);
  void RefreshLevelsData();
  void BackRoutine();
  void Back();
  void ShowVideo();

  bool Leaving() const { return leaving; }
  bool VideoStarted() const { return videoStarted; }

 protected:
  void awake() override;
  void update() override;
  void on_destroy() override;

 private:
  void OnAdLoaded();
  void OnAdClose();
  void OnAdRewarded();
  void RegisterAdListeners();
  void RemoveAdListeners();
  void SwitchFailed();
  void SetVideoButton(bool on);

  Utils::ScenesTransitionsManager* sceneTransitionsManager = nullptr;
  Core::AnalyticsEventsManager* analyticsManager = nullptr;
  Core::AdsManager* adsManager = nullptr;
  Core::PlayerSaveManager* playerManager = nullptr;
  bool routineIsActive = false;
  bool leaving = false;
  bool videoStarted = false;  // this shop's video is playing: its reward is awaited
  std::vector<engine::Connection> bindings;
  engine::Connection sceneLoaded, backPressed;
  Core::VideoListeners videoListeners;
};

}  // namespace Tintwise::Monos
