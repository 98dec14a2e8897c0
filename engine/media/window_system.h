// What the window system really did with a window, where SDL only knows what it asked for.
//
// SDL takes a fullscreen request as granted: it reports the display's size for the window at
// once, though on X11 without a window manager nothing happens and the window keeps its size.
// These answers come from the window system itself (the X server, through the libX11 that SDL
// has loaded already); elsewhere, or when it cannot tell, SDL's own answer stands.
//
//   if (!window_system::can_fullscreen(window)) ...        // stay in the window
//   if (auto size = window_system::real_size(window)) ...  // the size the server has
#pragma once

#include <SDL.h>

#include <optional>
#include <string>

#include "engine/media/renderer.h"

namespace engine::window_system {

struct Size {
  int width = 0, height = 0;
  bool operator==(const Size&) const = default;
};

// The window's size in screen coordinates as the window system has it; none when it cannot
// tell (not X11, or libX11 not at hand).
std::optional<Size> real_size(SDL_Window* window);

// False when fullscreen is known not to work: an X11 desktop whose window manager does not
// offer fullscreen windows (_NET_WM_STATE_FULLSCREEN), or that has no window manager at all.
// True otherwise, unknown included.
bool can_fullscreen(SDL_Window* window);

// What a desktop's task bar sees of the window: its class (WM_CLASS) and the size of its first
// icon (_NET_WM_ICON, 0x0 without one). None when it cannot tell (not X11, or no libX11).
struct Identity {
  std::string class_name;
  Size icon;
};
std::optional<Identity> identity(SDL_Window* window);

// The window's edges that a notch, rounded corners or the system's bars cover, in output
// pixels: a page's safe-area insets (CSS env(safe-area-inset-*), read from the page's
// #safe-area element). None on a desktop.
Insets safe_area(SDL_Window* window);

}  // namespace engine::window_system
