// The main menu's play button: after its 0.3-second tween it starts the story (not a
// challenge) and switches from "MainMenu" to "Game". Pressable once the story is loaded.
#pragma once

#include "engine/core/event.h"
#include "engine/core/object.h"

namespace engine::ui {
class Button;
}

namespace Tintwise::Monos {

class StoryPlayButton : public engine::Component {
 public:
  engine::ui::Button* button = nullptr;  // scene data

  void Play();

 protected:
  void awake() override;

 private:
  void StartStory();
  void Refresh();

  bool routineIsActive = false;
  engine::Connection clicked, levelsLoaded;
};

}  // namespace Tintwise::Monos
