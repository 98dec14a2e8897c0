#include "engine/ui/window_fill.h"

#include <algorithm>

#include "engine/ui/image.h"

namespace engine::ui {
namespace {

constexpr int kCells = 48;        // samples along each edge: the bars' gradient steps
constexpr int kBandFraction = 8;  // the band read along an edge: 1/8 of the picture across

struct Sum {
  long r = 0, g = 0, b = 0, a = 0, n = 0;
  void add(Rgba p) { r += p.r, g += p.g, b += p.b, a += p.a, ++n; }
  Rgba mean() const {
    if (n == 0) return {0, 0, 0, 0};
    return {uint8_t(r / n), uint8_t(g / n), uint8_t(b / n), uint8_t(a / n)};
  }
};

// The mean color of the pixels of (x0, y0)-(x1, y1) within `image`, every `step`th one.
Rgba mean_of(const engine::Image& image, int x0, int y0, int x1, int y1) {
  Sum sum;
  const int step = std::max(1, std::min(x1 - x0, y1 - y0) / 16);
  for (int y = y0; y < y1; y += step)
    for (int x = x0; x < x1; x += step) sum.add(image.pixels[size_t(y) * size_t(image.width) + x]);
  return sum.mean();
}

// Softens a row of cells with its neighbours (1 2 1), `passes` times: a dozen is about a
// gaussian of two and a half cells, so neither a step nor a fine detail shows in a bar.
std::vector<Rgba> smoothed(std::vector<Rgba> cells, int passes) {
  for (int pass = 0; pass < passes; ++pass) {
    std::vector<Rgba> out = cells;
    for (size_t i = 0; i < cells.size(); ++i) {
      const Rgba a = cells[i ? i - 1 : i], b = cells[i],
                 c = cells[i + 1 < cells.size() ? i + 1 : i];
      auto mix = [](uint8_t x, uint8_t y, uint8_t z) { return uint8_t((x + 2 * y + z + 2) / 4); };
      out[i] = {mix(a.r, b.r, c.r), mix(a.g, b.g, c.g), mix(a.b, b.b, c.b), mix(a.a, b.a, c.a)};
    }
    cells = std::move(out);
  }
  return cells;
}

// Two edges as a 2 x n texture (`columns`: left and right) or an n x 2 one (top and bottom).
std::shared_ptr<Texture> edge_texture(const std::vector<Rgba>& first,
                                      const std::vector<Rgba>& second, bool columns) {
  const int n = int(first.size());
  engine::Image image(columns ? 2 : n, columns ? n : 2);
  for (int i = 0; i < n; ++i) {
    image.pixels[columns ? size_t(i) * 2 : size_t(i)] = first[size_t(i)];
    image.pixels[columns ? size_t(i) * 2 + 1 : size_t(n + i)] = second[size_t(i)];
  }
  return std::make_shared<Texture>(std::move(image));
}

constexpr int kNearPasses = 12, kFarPasses = 400;

}  // namespace

void WindowFill::read_edges() {
  if (mode != Mode::Edges) return;
  const Image* graphic = get_component<Image>();
  const Sprite* sprite = graphic && graphic->sprite ? graphic->sprite.get() : nullptr;
  const Texture* texture = sprite ? sprite->texture.get() : nullptr;
  if (!texture || texture == read_from_ || !texture->has_pixels()) return;
  const engine::Image& pixels = texture->image();
  const int x0 = std::clamp(sprite->x, 0, pixels.width),
            y0 = std::clamp(sprite->y, 0, pixels.height);
  const int x1 = std::clamp(sprite->x + sprite->width, x0, pixels.width);
  const int y1 = std::clamp(sprite->y + sprite->height, y0, pixels.height);
  const int w = x1 - x0, h = y1 - y0;
  if (w < kCells || h < kCells) return;
  const int bw = std::max(1, w / kBandFraction), bh = std::max(1, h / kBandFraction);
  std::vector<Rgba> left, right, top, bottom;
  for (int i = 0; i < kCells; ++i) {
    const int r0 = y0 + h * i / kCells, r1 = y0 + h * (i + 1) / kCells;
    const int c0 = x0 + w * i / kCells, c1 = x0 + w * (i + 1) / kCells;
    left.push_back(mean_of(pixels, x0, r0, x0 + bw, r1));
    right.push_back(mean_of(pixels, x1 - bw, r0, x1, r1));
    top.push_back(mean_of(pixels, c0, y0, c1, y0 + bh));
    bottom.push_back(mean_of(pixels, c0, y1 - bh, c1, y1));
  }
  auto near = [](const std::vector<Rgba>& c) { return smoothed(c, kNearPasses); };
  auto far = [](const std::vector<Rgba>& c) { return smoothed(c, kFarPasses); };
  sides_ = edge_texture(near(left), near(right), true);
  ends_ = edge_texture(near(top), near(bottom), false);
  far_sides_ = edge_texture(far(left), far(right), true);
  far_ends_ = edge_texture(far(top), far(bottom), false);
  read_from_ = texture;
}

}  // namespace engine::ui
