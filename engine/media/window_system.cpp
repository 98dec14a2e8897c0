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

// Property `name` of `window` when it has type `type` and 8- or 32-bit items: 32-bit items (atoms,
// windows, cardinals) in `longs`, bytes in `bytes`; both empty otherwise. At most `max_items`.
struct Property {
  std::vector<unsigned long> longs;
  std::string bytes;
};
Property read_property(Display* display, Window window, const char* name, Atom type,
                       long max_items = 4096) {
  const XApi& api = x_api();
  Atom actual = 0;
  int format = 0;
  unsigned long count = 0, after = 0;
  unsigned char* data = nullptr;
  const Atom property = api.intern_atom(display, name, False);
  Property out;
  if (api.get_window_property(display, window, property, 0, max_items, False, type, &actual,
                              &format, &count, &after, &data) == Success &&
      data && actual == type) {
    if (format == 32) {
      const auto* items = reinterpret_cast<const unsigned long*>(data);  // format 32: longs
      out.longs.assign(items, items + count);
    } else if (format == 8) {
      out.bytes.assign(reinterpret_cast<const char*>(data), count);
    }
  }
  if (data) api.free(data);
  return out;
}

// The root window's property `name` as a list of 32-bit items (atoms, windows), or empty.
std::vector<unsigned long> root_list(const XWindow& x, const char* name, Atom type) {
  XWindowAttributes attributes{};
  if (!x_api().get_window_attributes(x.display, x.window, &attributes)) return {};
  return read_property(x.display, attributes.root, name, type).longs;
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

std::optional<Identity> identity(SDL_Window* window) {
  const std::optional<XWindow> x = x_window(window);
  if (!x) return std::nullopt;
  Identity out;
  // WM_CLASS is "instance\0class\0"; desktops match the class to a desktop entry.
  const std::string wm_class = read_property(x->display, x->window, "WM_CLASS", XA_STRING).bytes;
  if (const size_t end = wm_class.find('\0'); end != std::string::npos)
    out.class_name = std::string(wm_class.c_str() + end + 1);
  // _NET_WM_ICON starts with the first icon's width and height.
  const std::vector<unsigned long> icon =
      read_property(x->display, x->window, "_NET_WM_ICON", XA_CARDINAL, 2).longs;
  if (icon.size() == 2) out.icon = Size{int(icon[0]), int(icon[1])};
  return out;
}

#else

std::optional<Identity> identity(SDL_Window*) {
  return std::nullopt;
}

std::optional<Size> real_size(SDL_Window*) {
  return std::nullopt;
}

bool can_fullscreen(SDL_Window*) {
  return true;
}

#endif

Insets safe_area(SDL_Window*) {
  return {};
}

}  // namespace engine::window_system
