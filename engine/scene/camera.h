// A camera: the scenes' view onto the canvas. Switching it off (disabling the component) is what
// a scene switch does to the camera of the scene it leaves, so two scenes never both draw their
// background during the overlap.
#pragma once

#include <cstdint>

#include "engine/core/object.h"

namespace engine {

struct ClearColor {
  uint8_t r = 0, g = 0, b = 0, a = 255;
};

class Camera : public Component {
 public:
  ClearColor clear_color;
  int depth = 0;  // cameras draw in increasing depth
};

}  // namespace engine
