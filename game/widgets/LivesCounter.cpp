/*
 * Writes the life count and, on a gain, also plays the animation and shows the message; any unset
 * part is skipped.
 */
#include "game/widgets/LivesCounter.h"

#include "engine/fx/animator.h"
#include "engine/ui/text.h"
#include "game/widgets/Toast.h"

void LivesCounter::Refresh(int lifes) {
  if (countText) countText->set_text(std::to_string(lifes));
}

void LivesCounter::Gain(int lifes, engine::text::Phrase message) {
  Refresh(lifes);
  if (animator && animator->has_state("Gain")) animator->play("Gain");
  if (gainedToast) gainedToast->Show(std::move(message));
}
