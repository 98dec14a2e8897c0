// The tutorial's practice icon: its black-and-white picture and the layer of its right color,
// loaded from the icon packages once the catalogue has opened them. Until then (or if an entry
// is missing, which is logged) the images stay empty and the practice step still plays.
#pragma once

#include <string>

#include "engine/core/object.h"
#include "engine/core/routine.h"

namespace engine::ui {
class Image;
}

namespace Tintwise::Monos {

class PracticeIcon : public engine::Component {
 public:
  std::string frame;  // scene data: the icon's frame name ("red_heart")
  int rightColor = 0;
  engine::ui::Image* picture = nullptr;  // the black-and-white picture
  engine::ui::Image* layer = nullptr;    // the right color's layer, shown when it is placed

 protected:
  void start() override;

 private:
  engine::Routine Load();
};

}  // namespace Tintwise::Monos
