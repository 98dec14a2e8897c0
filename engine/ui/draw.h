// Drawing a World through a Renderer.
//
//   ui::draw_world(world, renderer);   // begin_frame, every canvas, end_frame
//
// The background is the clear color of the active camera (the first enabled camera of the
// activated scenes, in load and hierarchy order; black without one). Then the canvases of the
// activated scenes, by sorting order and, for equal orders, in scene load and hierarchy order;
// within a canvas its objects in hierarchy order, each object's drop shadow under its graphics.
// A control that cannot be used draws its target graphic and everything below it (its label,
// its icon) multiplied by its disabled_color; one under the mouse draws its target graphic
// multiplied by its highlighted_color.
// Graphics below a RectMask (scroll_view.h) draw only inside its rectangle.
// Objects that are not active in their hierarchy, disabled canvases and disabled graphics draw
// nothing. Everything is clipped to the canvas, but for the graphics of an object with a
// WindowFill (window_fill.h), which also cover the letterbox bars.
#pragma once

#include <optional>
#include <vector>

#include "engine/core/world.h"
#include "engine/media/renderer.h"
#include "engine/ui/canvas.h"
#include "engine/ui/graphic.h"
#include "engine/ui/window_fill.h"

namespace engine::ui {

struct DrawItem {
  Graphic* graphic;
  Canvas* canvas;
  float alpha;               // canvas groups above it
  bool blocks_raycasts;      // false under a CanvasGroup that lets the pointer through
  Rgba dim;                  // disabled_color of a control above that cannot be used, else white
  std::optional<Rect> clip;  // the RectMasks above, intersected; none: not cut
  const WindowFill* fill = nullptr;  // drawn into the bars beside the canvas too
};

// Every drawable graphic of the world, in drawing order (last = topmost).
std::vector<DrawItem> collect_graphics(const World& world);

// The background color: the active camera's clear color, black without a camera.
Rgba clear_color(const World& world);

void draw_canvases(const World& world, Renderer& renderer);
void draw_world(const World& world, Renderer& renderer);

}  // namespace engine::ui
