// The page's side of window_system.h: the canvas is the window, the browser decides its size
// and fullscreen, and the safe-area insets come from the page's CSS.
#include <emscripten.h>

#include "engine/media/window_system.h"

namespace engine::window_system {
namespace {

// One inset (0 top, 1 right, 2 bottom, 3 left) in canvas pixels: the padding the page gives
// its #safe-area element, env(safe-area-inset-*), at the canvas's pixels per CSS pixel.
EM_JS(double, page_safe_area_inset, (int edge), {
  var probe = document.getElementById("safe-area");
  var canvas = Module.canvas;
  if (!probe || !canvas || !canvas.clientWidth) return 0;
  var style = getComputedStyle(probe);
  var css = [ style.paddingTop, style.paddingRight, style.paddingBottom, style.paddingLeft ][edge];
  return (parseFloat(css) || 0) * canvas.width / canvas.clientWidth;
});

}  // namespace

std::optional<Size> real_size(SDL_Window*) {
  return std::nullopt;
}

bool can_fullscreen(SDL_Window*) {
  return true;
}

std::optional<Identity> identity(SDL_Window*) {
  return std::nullopt;
}

Insets safe_area(SDL_Window*) {
  return {float(page_safe_area_inset(0)), float(page_safe_area_inset(1)),
          float(page_safe_area_inset(2)), float(page_safe_area_inset(3))};
}

}  // namespace engine::window_system
