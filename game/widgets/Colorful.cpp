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
  walks.clear();
  for (size_t i = 0; i < colors.size(); ++i) walks.push_back({colors[i], (i + 1) % colors.size()});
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
  if (oneSharedColor)
    UpdateShared(step);
  else
    UpdateEach(step);
}

void Colorful::Recolor(size_t i, const Rgb& color) {
  if (auto label = alive[i].lock(); label && *label)
    labels[i]->color = Tintwise::Utils::Color{color.r, color.g, color.b, 1}.ToRgba();
}

void Colorful::UpdateShared(float step) {
  for (size_t i = 0; i < colors.size(); ++i) {
    // A black color has no length: the pair restarts and nothing is recolored on that turn.
    if (Length(vectorColor) == 0 || Length(vectorColorToGo) == 0) {
      ResetPair(i);
      continue;
    }
    vectorColor = MoveTowards(vectorColor, vectorColorToGo, step);
    Recolor(i, vectorColor);
    // Arrival is judged by length alone, so a color of the same brightness also counts.
    if (Length(vectorColor) == Length(vectorColorToGo)) ResetPair(i);
  }
}

// Each label one step along its own walk; on arriving it heads for the color after.
void Colorful::UpdateEach(float step) {
  for (size_t i = 0; i < walks.size(); ++i) {
    Walk& walk = walks[i];
    const Rgb& target = colors[walk.toward];
    walk.at = MoveTowards(walk.at, target, step);
    if (walk.at.r == target.r && walk.at.g == target.g && walk.at.b == target.b)
      walk.toward = (walk.toward + 1) % colors.size();
    Recolor(i, walk.at);
  }
}
