// An OpenMoji SVG held as an XML tree, and the edits the pipeline makes to it before rendering:
// dropping its fills or its line art, repainting the fills, switching anti-aliasing off.
// OpenMoji keeps the black drawing in the top-level <g id="line">; every other top-level group
// ("color", "skin", "hair", "skin-shadow", ...) is fill, except "line-supplement": black line
// art under the fills, kept black and dropped along with either the fills or the lines.
// "color-foreground" is fill drawn over the line art; it counts as fill everywhere below.
#pragma once

#include <functional>
#include <memory>
#include <optional>
#include <string>

#include "image.h"
#include "palette.h"

namespace tintwise::content {

class SvgDocument {
 public:
  // Throws std::runtime_error naming the file when it cannot be read or lacks fills or lines.
  static SvgDocument Load(const std::string& path);
  SvgDocument(const SvgDocument& other);
  SvgDocument& operator=(const SvgDocument&) = delete;
  SvgDocument(SvgDocument&&) noexcept;
  ~SvgDocument();

  void RemoveLines();
  void RemoveFills();
  void KeepOnlyForeground();
  bool HasForeground() const;
  // The picture shows the line art whole: foreground fills go under it, its color comes back
  // with the layers.
  void MoveForegroundUnderLines();
  // Calls `paint` on every fill and stroke paint of the fill groups (their implicit black fill
  // included) and writes back what it returns: a color, or "none" for nullopt.
  void RepaintFills(const std::function<std::optional<Rgb>(Rgb)>& paint);
  void SetCrispEdges();
  Image Render(int size) const;

 private:
  struct Doc;
  explicit SvgDocument(std::unique_ptr<Doc> doc);
  std::unique_ptr<Doc> doc_;
};

}  // namespace tintwise::content
