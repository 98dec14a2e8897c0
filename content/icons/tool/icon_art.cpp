#include "icon_art.h"

#include <algorithm>
#include <array>
#include <map>
#include <optional>
#include <stdexcept>

namespace tintwise::content {
namespace {

using LabelMap = std::vector<uint8_t>;  // palette index per pixel, 0 = no fill

std::optional<Rgb> ToPaletteInk(Rgb c) {
  return IndexColor(NearestIndex(c));
}

LabelMap Labels(const Image& crisp) {
  LabelMap labels(crisp.pixels.size(), 0);
  std::map<uint32_t, uint8_t> cache;
  for (size_t i = 0; i < crisp.pixels.size(); ++i) {
    uint32_t p = crisp.pixels[i];
    if (Alpha(p) < 128) continue;
    auto [it, fresh] = cache.try_emplace(p, 0);
    if (fresh) {
      Image one(1, 1);
      one.pixels[0] = p;
      std::vector<uint8_t> rgba = ToStraightRgba(one);
      it->second = uint8_t(NearestIndex(Rgb{rgba[0], rgba[1], rgba[2]}));
    }
    labels[i] = it->second;
  }
  return labels;
}

std::map<int, long> VisibleAreas(const LabelMap& labels, const Image& lines) {
  std::map<int, long> areas;
  for (size_t i = 0; i < labels.size(); ++i)
    if (labels[i] && Alpha(lines.pixels[i]) < 128) ++areas[labels[i]];
  return areas;
}

// The kept color a sliver touches most: from each border pixel of the sliver, walk outwards in
// the four axis directions (across the black outline, which is about 14 px wide at 512 px) and
// count the first kept color met.
int TouchedMost(const LabelMap& labels, int size, int sliver, const std::map<int, bool>& kept) {
  const int reach = size / 30;
  const std::array<std::array<int, 2>, 4> dirs{{{1, 0}, {-1, 0}, {0, 1}, {0, -1}}};
  std::map<int, long> touches;
  auto label = [&](int x, int y) { return labels[size_t(y) * size_t(size) + size_t(x)]; };
  for (int y = 0; y < size; ++y) {
    for (int x = 0; x < size; ++x) {
      if (label(x, y) != sliver) continue;
      for (auto [dx, dy] : dirs) {
        for (int step = 1; step <= reach; ++step) {
          int nx = x + dx * step, ny = y + dy * step;
          if (nx < 0 || ny < 0 || nx >= size || ny >= size) break;
          int other = label(nx, ny);
          if (other == sliver) break;  // not a border pixel in this direction
          if (other && kept.count(other)) {
            ++touches[other];
            break;
          }
        }
      }
    }
  }
  int best = -1;
  long bestCount = 0;
  for (auto [index, count] : touches)
    if (count > bestCount) best = index, bestCount = count;
  return best;
}

// Anti-aliased fill edges reach a pixel or two past the crisp fills; give those pixels to a
// neighbouring layer so no faint fringe is lost.
void ClaimFringe(LabelMap& labels, const Image& full, int size) {
  LabelMap grown = labels;
  for (int y = 0; y < size; ++y) {
    for (int x = 0; x < size; ++x) {
      size_t i = size_t(y) * size_t(size) + size_t(x);
      if (labels[i] || Alpha(full.pixels[i]) == 0) continue;
      for (int r = 1; r <= 2 && !grown[i]; ++r) {
        for (int dy = -r; dy <= r && !grown[i]; ++dy) {
          for (int dx = -r; dx <= r; ++dx) {
            int nx = x + dx, ny = y + dy;
            if (nx < 0 || ny < 0 || nx >= size || ny >= size) continue;
            if (uint8_t l = labels[size_t(ny) * size_t(size) + size_t(nx)]) {
              grown[i] = l;
              break;
            }
          }
        }
      }
    }
  }
  labels.swap(grown);
}

Image ColorOnlyCrisp(const SvgDocument& source, const std::function<std::optional<Rgb>(Rgb)>& paint,
                     int size) {
  SvgDocument doc(source);
  doc.RemoveLines();
  doc.RepaintFills(paint);
  doc.SetCrispEdges();
  return doc.Render(size);
}

}  // namespace

IconArt BakeIcon(const SvgDocument& source, int size) {
  IconArt art;
  LabelMap labels = Labels(ColorOnlyCrisp(source, ToPaletteInk, size));
  SvgDocument lineDoc(source);
  lineDoc.RemoveFills();
  Image lines = lineDoc.Render(size);

  std::map<int, long> areas = VisibleAreas(labels, lines);
  if (areas.empty()) throw std::runtime_error("the drawing has no visible color fill");
  const long sliverLimit = long(SLIVER_SHARE * size * size);
  std::map<int, bool> kept;
  for (auto [index, area] : areas)
    if (area >= sliverLimit) kept[index] = true;
  if (kept.empty()) {
    auto largest = std::max_element(areas.begin(), areas.end(),
                                    [](auto& a, auto& b) { return a.second < b.second; });
    kept[largest->first] = true;
  }

  std::map<int, int> merge;  // sliver index -> kept index, or 0 to drop
  bool dropped = false;
  for (auto [index, area] : areas) {
    ColorStat stat{index, area, 0};
    if (!kept.count(index)) {
      int target = TouchedMost(labels, size, index, kept);
      stat.mergedInto = target;
      merge[index] = target > 0 ? target : 0;
      dropped |= target < 0;
    }
    art.stats.push_back(stat);
  }
  auto paint = [&merge](Rgb c) -> std::optional<Rgb> {
    int index = NearestIndex(c);
    auto it = merge.find(index);
    if (it == merge.end()) return IndexColor(index);
    if (it->second == 0) return std::nullopt;
    return IndexColor(it->second);
  };
  if (dropped) {
    labels =
        Labels(ColorOnlyCrisp(source, paint, size));  // a dropped fill uncovers what lies below
  } else {
    for (auto& l : labels)
      if (auto it = merge.find(l); it != merge.end()) l = uint8_t(it->second);
  }

  SvgDocument fullDoc(source);
  fullDoc.RepaintFills(paint);
  art.full = fullDoc.Render(size);
  SvgDocument pictureDoc(source);
  pictureDoc.RepaintFills([](Rgb) -> std::optional<Rgb> { return Rgb{255, 255, 255}; });
  art.picture = pictureDoc.Render(size);

  ClaimFringe(labels, art.full, size);
  std::map<int, long> final = VisibleAreas(labels, lines);
  for (auto [index, area] : final) art.colors.push_back(index);
  std::stable_sort(art.colors.begin(), art.colors.end(),
                   [&](int a, int b) { return final[a] > final[b]; });
  if (int(art.colors.size()) > MAX_LAYERS)
    throw std::runtime_error(std::to_string(art.colors.size()) +
                             " colors after merging slivers; the game has " +
                             std::to_string(MAX_LAYERS) + " layers");

  for (int index : art.colors) {
    Image layer(size, size);
    for (size_t i = 0; i < labels.size(); ++i)
      if (labels[i] == index) layer.pixels[i] = art.full.pixels[i];
    art.layers.push_back(std::move(layer));
  }
  return art;
}

}  // namespace tintwise::content
