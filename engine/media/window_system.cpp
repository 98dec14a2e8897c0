// Built alone, never in a unity batch (engine/CMakeLists.txt): Xlib's headers define macros
// (None, Bool, Status, ...) that would leak into the files batched with it.
#include "engine/media/window_system.h"

#include <SDL_syswm.h>
#if defined(SDL_VIDEO_DRIVER_X11)
#include <X11/Xatom.h>
#endif

#include <algorithm>
#include <string>
#include <vector>

#include "engine/core/log.h"
#include "engine/core/shared_library.h"

namespace engine::window_system {

#if defined(SDL_VIDEO_DRIVER_X11)
namespace {

// The few Xlib calls used here, from the libX11 SDL's X11 driver has loaded already.
struct XApi {
  Status (*get_window_attributes)(Display*, Window, XWindowAttributes*) = nullptr;
  Atom (*intern_atom)(Display*, const char*, Bool) = nullptr;
  int (*get_window_property)(Display*, Window, Atom, long, long, Bool, Atom, Atom*, int*,
                             unsigned long*, unsigned long*, unsigned char**) = nullptr;
  int (*free)(void*) = nullptr;
  bool ok = false;
};

const XApi& x_api() {
  static const XApi api = [] {
    XApi a;
    static SharedLibrary lib({"libX11.so.6", "libX11.so"});
    lib.bind(a.get_window_attributes, "XGetWindowAttributes");
    lib.bind(a.intern_atom, "XInternAtom");
    lib.bind(a.get_window_property, "XGetWindowProperty");
    lib.bind(a.free, "XFree");
    a.ok = lib.ok();
    if (!a.ok) log::error("window system: " + lib.error() + "; trusting SDL about the window");
    return a;
  }();
  return api;
}

struct XWindow {
  Display* display = nullptr;
  Window window = 0;
};

std::optional<XWindow> x_window(SDL_Window* window) {
  SDL_SysWMinfo info;
  SDL_VERSION(&info.version);
  if (!window || !SDL_GetWindowWMInfo(window, &info) || info.subsystem != SDL_SYSWM_X11)
    return std::nullopt;
  if (!x_api().ok) return std::nullopt;
  return XWindow{info.info.x11.display, info.info.x11.window};
}

// The root window's property `name` as a list of 32-bit items (atoms, windows), or empty.
std::vector<unsigned long> root_list(const XWindow& x, const char* name, Atom type) {
  const XApi& api = x_api();
  XWindowAttributes attributes{};
  if (!api.get_window_attributes(x.display, x.window, &attributes)) return {};
  Atom actual = 0;
  int format = 0;
  unsigned long count = 0, after = 0;
  unsigned char* data = nullptr;
  const Atom property = api.intern_atom(x.display, name, False);
  std::vector<unsigned long> out;
  if (api.get_window_property(x.display, attributes.root, property, 0, 4096, False, type, &actual,
                              &format, &count, &after, &data) == Success &&
      data && actual == type && format == 32) {
    const auto* items = reinterpret_cast<const unsigned long*>(data);  // format 32: longs
    out.assign(items, items + count);
  }
  if (data) api.free(data);
  return out;
}

}  // namespace

std::optional<Size> real_size(SDL_Window* window) {
  const std::optional<XWindow> x = x_window(window);
  if (!x) return std::nullopt;
  XWindowAttributes attributes{};
  if (!x_api().get_window_attributes(x->display, x->window, &attributes)) return std::nullopt;
  return Size{attributes.width, attributes.height};
}

bool can_fullscreen(SDL_Window* window) {
  const std::optional<XWindow> x = x_window(window);
  if (!x) return true;
  // A window manager names its check window on the root (EWMH); without one nobody answers a
  // fullscreen request.
  if (root_list(*x, "_NET_SUPPORTING_WM_CHECK", XA_WINDOW).empty()) return false;
  const Atom fullscreen = x_api().intern_atom(x->display, "_NET_WM_STATE_FULLSCREEN", False);
  const std::vector<unsigned long> supported = root_list(*x, "_NET_SUPPORTED", XA_ATOM);
  return std::find(supported.begin(), supported.end(), fullscreen) != supported.end();
}

#else

std::optional<Size> real_size(SDL_Window*) {
  return std::nullopt;
}

bool can_fullscreen(SDL_Window*) {
  return true;
}

#endif

}  // namespace engine::window_system
