/*
 * Keeps the window's size, place and fullscreen state in a small JSON file in the user data
 * folder. Loading treats the file as untrusted input: anything malformed is logged and gives no
 * placement at all, never a partly filled one. fit_to_area is separate from loading and fits a
 * placement into a given area, which may have changed since the save.
 */
#include "engine/app/window_placement.h"

#include <nlohmann/json.hpp>

#include <algorithm>
#include <string>

#include "engine/core/log.h"
#include "engine/io/data_folder.h"
#include "engine/io/file_write.h"

namespace engine {
namespace {

constexpr const char* kFileName = "window.json";

bool in_range(int v, int lo, int hi) {
  return v >= lo && v <= hi;
}

}  // namespace

// Both bounds are allowed values. The position may be missing, but only as a whole: x without y is
// not valid.
bool WindowPlacement::valid() const {
  const auto offset_ok = [](const std::optional<int>& v) {
    return !v || in_range(*v, -kMaxOffset, kMaxOffset);
  };
  return in_range(width, kMinSize, kMaxSize) && in_range(height, kMinSize, kMaxSize) &&
         offset_ok(x) && offset_ok(y) && x.has_value() == y.has_value();
}

// Size is settled before place, because the furthest allowed x depends on the fitted width. In an
// area from 0 to 1920, a window 800 wide saved at x 1500 moves to 1120; one 2000 wide shrinks to
// 1920 and lands at 0. Without a saved position it goes to the area's top left corner.
FittedPlacement fit_to_area(const WindowPlacement& p, int x, int y, int w, int h) {
  FittedPlacement f;
  // The inner max keeps the upper bound from falling below 1, as std::clamp is undefined when its
  // bounds cross.
  f.width = std::clamp(p.width, 1, std::max(1, w));
  f.height = std::clamp(p.height, 1, std::max(1, h));
  f.x = std::clamp(p.x.value_or(x), x, x + std::max(0, w - f.width));
  f.y = std::clamp(p.y.value_or(y), y, y + std::max(0, h - f.height));
  return f;
}

std::optional<WindowPlacement> load_window_placement(const std::filesystem::path& user_data) {
  const std::filesystem::path file = user_data / kFileName;
  std::error_code ec;
  // No file is the normal case before the first save, so it is not logged.
  if (!std::filesystem::exists(file, ec)) return std::nullopt;
  auto bad = [&](const std::string& why) -> std::optional<WindowPlacement> {
    log::error("window placement " + file.string() + ": " + why +
               "; the window opens at its default size and place");
    return std::nullopt;
  };
  std::string error;
  std::optional<std::string> text = read_file(file, &error, 64 * 1024);
  if (!text) return bad(error);
  // With exceptions off, a syntax error yields a discarded value, which the is_object test then
  // rejects.
  const nlohmann::json json = nlohmann::json::parse(*text, nullptr, false);
  if (!json.is_object()) return bad("not a JSON object");
  WindowPlacement p;
  // Reads into a long long and checks the range before narrowing, so a huge number is refused
  // instead of wrapping into a plausible int. 800.0 is refused as well, since JSON holds it as a
  // floating-point number.
  auto whole = [&](const char* key, int& out) {
    const auto it = json.find(key);
    if (it == json.end() || !it->is_number_integer()) return false;
    const auto v = it->get<long long>();
    if (v < -WindowPlacement::kMaxOffset || v > WindowPlacement::kMaxOffset) return false;
    out = static_cast<int>(v);
    return true;
  };
  if (!whole("width", p.width) || !whole("height", p.height))
    return bad("expected whole numbers \"width\" and \"height\"");
  // Either key alone demands the other; with neither, the position stays unset.
  if (json.contains("x") || json.contains("y")) {
    int x = 0, y = 0;
    if (!whole("x", x) || !whole("y", y)) return bad("expected whole numbers \"x\" and \"y\"");
    p.x = x, p.y = y;
  }
  if (const auto it = json.find("fullscreen"); it != json.end()) {
    if (!it->is_boolean()) return bad("expected true or false for \"fullscreen\"");
    p.fullscreen = it->get<bool>();
  }
  // `whole` applies only the wide offset limit, so the tighter limits on the size are checked
  // here.
  if (!p.valid()) return bad("a size or position out of range");
  return p;
}

bool save_window_placement(const std::filesystem::path& user_data, const WindowPlacement& p) {
  nlohmann::json json{{"width", p.width}, {"height", p.height}, {"fullscreen", p.fullscreen}};
  // The position is written as a pair or not at all, which is the form the loader accepts.
  if (p.x && p.y) json["x"] = *p.x, json["y"] = *p.y;
  std::string error;
  if (write_file_atomically(user_data / kFileName, json.dump(2) + "\n", &error)) return true;
  log::error("cannot keep the window's placement: " + error);
  return false;
}

}  // namespace engine
