// Whether a sound started now can be heard. A browser keeps a page silent until its first
// touch, click or key (its autoplay rule): a sound started before then would wait, holding a
// channel, and come out late, at that first touch, together with every other one held back.
// So until then one-shots are not started at all; the first ones after it play. A desktop
// can always play.
#pragma once

namespace engine {

bool sound_can_start();

}  // namespace engine
