// Where the window was: its windowed size and position and whether it was fullscreen, kept in
// the user's data folder (window.json, beside the preferences store but not in it: it is the
// machine's, not the player's progress) and restored at the next start. A command line that
// names a size (--window, --fullscreen) wins over it.
//
//   std::optional<WindowPlacement> last = load_window_placement(folders.user_data);
//   save_window_placement(folders.user_data, window->placement());
#pragma once

#include <filesystem>
#include <optional>

namespace engine {

struct WindowPlacement {
  int width = 0, height = 0;  // windowed size, screen coordinates
  std::optional<int> x, y;    // windowed position; none: centred
  bool fullscreen = false;

  static constexpr int kMinSize = 160, kMaxSize = 16384, kMaxOffset = 65536;
  bool valid() const;
};

// `p` fitted to an area of the screen (x, y, w, h; the display's usable bounds): no larger
// than the area, and, when it has a position, moved inside it.
struct FittedPlacement {
  int width = 0, height = 0, x = 0, y = 0;
};
FittedPlacement fit_to_area(const WindowPlacement& p, int x, int y, int w, int h);

// The saved placement, or nothing: no file (a first start, no line), or one that cannot be read
// or holds bad values (an error line naming the file; the window opens at its defaults).
std::optional<WindowPlacement> load_window_placement(const std::filesystem::path& user_data);
// Replaces the file in one step; false, with an error line, when it cannot be written.
bool save_window_placement(const std::filesystem::path& user_data, const WindowPlacement& p);

}  // namespace engine
