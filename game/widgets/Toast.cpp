/*
 * Puts the phrase on the label before starting the animation; a toast missing a part it needs logs
 * the phrase's key instead.
 */
#include "game/widgets/Toast.h"

#include "engine/core/log.h"
#include "engine/fx/animator.h"
#include "engine/ui/text.h"

void Toast::Show(engine::text::Phrase message) {
  if (!label || !animator || !animator->has_state("Show")) {
    engine::log::error("Toast on " + object().path() +
                       ": no label or no animator with a \"Show\" state; the message \"" +
                       message.key + "\" is not shown");
    return;
  }
  // Moved only here, since the error above still reads message.key.
  label->set_phrase(std::move(message));
  animator->play("Show");
}

bool Toast::Showing() const {
  return label && label->object().active_in_hierarchy();
}
