// A short message that confirms what just happened ("Progress reset", "+1 LIFE!"): it pops in,
// stays a moment, rises a little as it fades, and is gone. The message is a label below the
// toast's object, whose animator plays "Show" (the label on, the motion) and rests in "Hidden"
// (the label off). The scene data builds the label and the clips; Show() only names the text.
//
//   toast.label = &message;           // a child of the toast's object, hidden
//   toast.animator = &animator;       // on the toast's object: "Hidden" first, then "Show"
//   toast.Show(Tr("settings.reset_done"));  // plays again from the start if it is already showing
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

class Toast : public engine::Component {
 public:
  engine::ui::Text* label = nullptr;         // scene data
  engine::fx::Animator* animator = nullptr;  // scene data

  void Show(engine::text::Phrase message);
  bool Showing() const;
};
