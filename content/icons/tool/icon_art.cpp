#include "icon_art.h"

#include <algorithm>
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

// A fill pixel is visible unless the line art covers it; foreground fills lie over the lines.
std::map<int, long> VisibleAreas(const LabelMap& labels, const Image& lines,
                                 const Image& foreground) {
  std::map<int, long> areas;
  for (size_t i = 0; i < labels.size(); ++i)
    if (labels[i] && (Alpha(lines.pixels[i]) < 128 || Alpha(foreground.pixels[i]) >= 128))
      ++areas[labels[i]];
  return areas;
}

// The kept ink nearest to `index` in CIELAB, 0 when none is within MERGE_DISTANCE.
int NearestKept(int index, const std::map<int, bool>& kept) {
  int best = 0;
  double bestDistance = MERGE_DISTANCE;
  for (auto [other, _] : kept) {
    double d = LabDistance(IndexColor(index), IndexColor(other));
    if (d <= bestDistance) best = other, bestDistance = d;
  }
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

// A layer pixel that, laid over the picture pixel `under`, gives `full`: where the rendering is
// opaque that is the rendering itself; on a translucent edge the picture keeps only the line art
// and the layer adds the rest, so the stacked alpha is the rendering's, not the rim twice.
uint32_t LayerOver(uint32_t full, uint32_t under) {
  uint32_t a = Alpha(full), u = Alpha(under);
  if (a == 255) return full;
  if (a <= u) return 0;
  uint32_t alpha = (a - u) * 255 / (255 - u);
  uint32_t out = alpha << 24;
  for (int shift = 0; shift < 24; shift += 8) {
    int f = int((full >> shift) & 0xff), b = int((under >> shift) & 0xff);
    int v = f - (b * int(255 - alpha) + 127) / 255;
    out |= uint32_t(std::clamp(v, 0, int(alpha))) << shift;
  }
  return out;
}

}  // namespace

std::vector<uint8_t> ShownInks(const Image& render, const Image& lines) {
  std::vector<uint8_t> inks(render.pixels.size(), 0);
  std::map<uint32_t, uint8_t> cache;
  for (size_t i = 0; i < render.pixels.size(); ++i) {
    uint32_t p = render.pixels[i];
    if (Alpha(p) != 255) continue;
    auto [it, fresh] = cache.try_emplace(p, 0);
    if (fresh) {
      Rgb c{uint8_t(p >> 16), uint8_t(p >> 8), uint8_t(p)};
      int index = NearestIndex(c);
      if (LabDistance(c, IndexColor(index)) <= SHOWN_TOLERANCE) it->second = uint8_t(index);
    }
    if (it->second == 1 && Alpha(lines.pixels[i]) >= 128) continue;
    inks[i] = it->second;
  }
  return inks;
}

std::map<int, long> CountInks(const std::vector<uint8_t>& inks) {
  std::map<int, long> counts;
  for (uint8_t i : inks)
    if (i) ++counts[i];
  return counts;
}

bool ShowsExactly(int color, const std::vector<uint8_t>& shownInks, const Image& lines,
                  const std::vector<uint8_t>& area) {
  long total = 0, same = 0, other = 0;
  for (size_t i = 0; i < area.size(); ++i) {
    if (!area[i] || Alpha(lines.pixels[i]) >= 128) continue;
    ++total;
    if (shownInks[i] == color)
      ++same;
    else if (shownInks[i])
      ++other;
  }
  const long detailLimit = long(DETAIL_SHARE * double(lines.width) * double(lines.height));
  return same > 0 && double(same) >= EXACT_SHARE * double(total) && other <= detailLimit;
}

IconArt BakeIcon(const SvgDocument& source, int size) {
  IconArt art;
  LabelMap labels = Labels(ColorOnlyCrisp(source, ToPaletteInk, size));
  SvgDocument lineDoc(source);
  lineDoc.RemoveFills();
  Image lines = lineDoc.Render(size);
  SvgDocument foregroundDoc(source);
  foregroundDoc.KeepOnlyForeground();
  foregroundDoc.SetCrispEdges();
  Image foreground = foregroundDoc.Render(size);
  const std::vector<uint8_t> shownInks = ShownInks(source.Render(size), lines);
  art.shown = CountInks(shownInks);

  std::map<int, long> areas = VisibleAreas(labels, lines, foreground);
  if (areas.empty()) throw std::runtime_error("the drawing has no visible color fill");
  const long sliverLimit = long(SLIVER_SHARE * size * size);
  const long detailLimit = long(DETAIL_SHARE * size * size);
  std::map<int, bool> kept;
  for (auto [index, area] : areas)
    if (area >= sliverLimit) kept[index] = true;
  if (kept.empty()) {
    auto largest = std::max_element(areas.begin(), areas.end(),
                                    [](auto& a, auto& b) { return a.second < b.second; });
    kept[largest->first] = true;
  }

  // Largest sliver first, so a smaller one of a similar ink can join a detail kept before it.
  std::vector<std::pair<int, long>> slivers;
  for (auto [index, area] : areas)
    if (!kept.count(index)) slivers.emplace_back(index, area);
  std::stable_sort(slivers.begin(), slivers.end(),
                   [](auto& a, auto& b) { return a.second > b.second; });
  std::map<int, int> merge;  // sliver index -> kept index, or 0 to drop
  bool dropped = false;
  for (auto [index, area] : slivers) {
    int target = NearestKept(index, kept);
    auto shown = art.shown.find(index);
    long seen = std::max(area, shown == art.shown.end() ? 0L : shown->second);
    if (target) {
      merge[index] = target;
    } else if (seen >= detailLimit) {
      kept[index] = true;  // a detail in a color of its own: the emoji would not look the same
    } else {
      merge[index] = 0;
      dropped = true;
    }
  }
  for (auto [index, area] : areas) {
    auto it = merge.find(index);
    int fate = it == merge.end() ? 0 : it->second ? it->second : -1;
    art.stats.push_back({index, area, fate});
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
  // White where the icon takes color; a dropped speck goes from the picture too, or it would
  // stay a white dot no layer ever colors.
  SvgDocument pictureDoc(source);
  pictureDoc.MoveForegroundUnderLines();
  pictureDoc.RepaintFills([&paint](Rgb c) -> std::optional<Rgb> {
    if (!paint(c)) return std::nullopt;
    return Rgb{255, 255, 255};
  });
  art.picture = pictureDoc.Render(size);

  ClaimFringe(labels, art.full, size);
  std::map<int, long> final = VisibleAreas(labels, lines, foreground);
  for (auto [index, area] : final) art.colors.push_back(index);
  std::stable_sort(art.colors.begin(), art.colors.end(),
                   [&](int a, int b) { return final[a] > final[b]; });
  if (int(art.colors.size()) > MAX_LAYERS)
    throw std::runtime_error(std::to_string(art.colors.size()) +
                             " colors after merging slivers; the game has " +
                             std::to_string(MAX_LAYERS) + " layers");

  for (size_t i = 0; i < labels.size(); ++i)
    if (labels[i] && Alpha(art.full.pixels[i]) < 255) art.picture.pixels[i] = lines.pixels[i];
  for (int index : art.colors) {
    std::vector<uint8_t> area(labels.size());
    for (size_t i = 0; i < labels.size(); ++i)
      area[i] = labels[i] == index && Alpha(art.full.pixels[i]) == 255;
    if (ShowsExactly(index, shownInks, lines, area)) art.exactColors.push_back(index);
    Image layer(size, size);
    for (size_t i = 0; i < labels.size(); ++i)
      if (labels[i] == index)
        layer.pixels[i] = LayerOver(art.full.pixels[i], art.picture.pixels[i]);
    art.layers.push_back(std::move(layer));
  }
  return art;
}

}  // namespace tintwise::content
