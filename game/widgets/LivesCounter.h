// The player's lives on a menu screen: a heart and the count beside it. A gain confirms itself:
// the heart pops (its animator's "Gain", resting in "Idle") and a toast says what was won.
//
//   counter.Refresh(lives);              // the count only, as the screen opens
//   counter.Gain(lives, Tr("lives.gained", {1})); // the new count, the pop and the message
#pragma once

#include <string>

#include "engine/core/object.h"
#include "engine/text/strings.h"

namespace engine::fx {
class Animator;
}
namespace engine::ui {
class Text;
}
class Toast;

class LivesCounter : public engine::Component {
 public:
  engine::ui::Text* countText = nullptr;     // scene data
  engine::fx::Animator* animator = nullptr;  // scene data: "Idle", "Gain"
  Toast* gainedToast = nullptr;              // scene data

  void Refresh(int lifes);
  void Gain(int lifes, engine::text::Phrase message);
};
