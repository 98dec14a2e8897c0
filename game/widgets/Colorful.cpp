#include "game/widgets/Colorful.h"

#include <cmath>

#include "engine/core/world.h"
#include "game/frame/Color.h"

void Colorful::awake() {
  colors.clear();
  labels = colorTexts;
  alive.clear();
  for (engine::ui::Text* label : colorTexts) {
    Rgb own;
    if (label) own = {label->color.r / 255.0f, label->color.g / 255.0f, label->color.b / 255.0f};
    colors.push_back(own);
    alive.push_back(label ? label->lifetime() : std::weak_ptr<const bool>());
  }
}

float Colorful::Length(const Rgb& v) {
  return std::sqrt(v.r * v.r + v.g * v.g + v.b * v.b);
}

// A straight step of at most maxDistance that never overshoots.
Colorful::Rgb Colorful::MoveTowards(const Rgb& current, const Rgb& target, float maxDistance) {
  Rgb d{target.r - current.r, target.g - current.g, target.b - current.b};
  float distance = Length(d);
  if (distance == 0 || distance <= maxDistance) return target;
  float k = maxDistance / distance;
  return {current.r + d.r * k, current.g + d.g * k, current.b + d.b * k};
}

void Colorful::ResetPair(size_t from) {
  vectorColor = colors[from];
  vectorColorToGo = colors[(from + 1) % colors.size()];
}

void Colorful::update() {
  const float step = static_cast<float>(world().time().delta_time()) * speed;
  for (size_t i = 0; i < colors.size(); ++i) {
    // A black color has no length: the pair restarts and nothing is recolored on that turn.
    if (Length(vectorColor) == 0 || Length(vectorColorToGo) == 0) {
      ResetPair(i);
      continue;
    }
    vectorColor = MoveTowards(vectorColor, vectorColorToGo, step);
    if (auto label = alive[i].lock(); label && *label)
      labels[i]->color =
          Tintwise::Utils::Color{vectorColor.r, vectorColor.g, vectorColor.b, 1}.ToRgba();
    // Arrival is judged by length alone, so a color of the same brightness also counts.
    if (Length(vectorColor) == Length(vectorColorToGo)) ResetPair(i);
  }
}
