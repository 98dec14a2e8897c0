// Title letters that cycle through each other's colors. One moving color is shared by every
// label: each frame it steps once per label, toward the next label's color, and each label shows
// the color it has reached at its turn; when it arrives it starts again from the current label's
// color toward the one after.
//
//   auto& letters = title.add_component<Colorful>();
//   letters.colorTexts = {&t, &i, &n, &t2};   // their own colors are the cycle
//   letters.speed = 0.5f;                      // color units (0..1 per channel) per second
#pragma once

#include <memory>
#include <vector>

#include "engine/core/object.h"
#include "engine/ui/text.h"

class Colorful : public engine::Component {
 public:
  std::vector<engine::ui::Text*> colorTexts;  // scene data
  float speed = 0.02f;                        // scene data
  bool oneSharedColor = true;                 // scene data

 protected:
  // Records each label's own color: the cycle runs through these, whatever the labels show.
  void awake() override;
  void update() override;

 private:
  struct Rgb {
    float r = 0, g = 0, b = 0;
  };
  static float Length(const Rgb& v);
  static Rgb MoveTowards(const Rgb& current, const Rgb& target, float maxDistance);
  void ResetPair(size_t from);
  void UpdateShared(float step);
  void UpdateEach(float step);
  void Recolor(size_t i, const Rgb& color);

  std::vector<Rgb> colors;
  // The labels as they were at creation; a label's scene may go before this component.
  std::vector<engine::ui::Text*> labels;
  std::vector<std::weak_ptr<const bool>> alive;
  Rgb vectorColor, vectorColorToGo;
  // Each label's own walk: where it is, and the index of the color it heads for.
  struct Walk {
    Rgb at;
    size_t toward = 0;
  };
  std::vector<Walk> walks;
};
