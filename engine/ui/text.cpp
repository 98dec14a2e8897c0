#include "engine/ui/text.h"

#include <SDL_ttf.h>

#include <algorithm>
#include <cmath>
#include <map>
#include <set>

#include "engine/core/log.h"
#include "engine/io/file_read.h"

namespace engine::ui {
namespace {

// Fonts by (path, pixel size), opened once and kept for the run; main thread only.
class FontCache {
 public:
  ~FontCache() {
    for (auto& [key, font] : fonts_)
      if (font) TTF_CloseFont(font);
  }

  TTF_Font* get(const std::filesystem::path& path, int pixels) {
    if (!TTF_WasInit() && TTF_Init() != 0) {
      report(path, std::string("SDL_ttf could not start: ") + TTF_GetError());
      return nullptr;
    }
    auto key = std::make_pair(path.string(), pixels);
    auto it = fonts_.find(key);
    if (it != fonts_.end()) return it->second;
    TTF_Font* font = open(path, pixels);
    fonts_[key] = font;
    return font;
  }

 private:
  void report(const std::filesystem::path& path, const std::string& why) {
    if (!reported_.insert(path.string()).second) return;
    log::error("Text: cannot open the font \"" + path.string() + "\" (" + why +
               "); the label draws nothing. Check the font file in the data folder.");
  }

  // The font file is read once through the engine's reader (a FIFO or a huge file in its place is
  // refused) and kept: SDL_ttf reads glyphs from these bytes for as long as the font is open.
  TTF_Font* open(const std::filesystem::path& path, int pixels) {
    auto bytes = files_.find(path.string());
    if (bytes == files_.end()) {
      std::string why;
      std::optional<std::string> read = read_file(path, &why, kMaxFontBytes);
      if (!read) {
        report(path, why);
        return nullptr;
      }
      bytes = files_.emplace(path.string(), std::move(*read)).first;
    }
    const std::string& data = bytes->second;
    SDL_RWops* rw = SDL_RWFromConstMem(data.data(), int(data.size()));
    TTF_Font* font = rw ? TTF_OpenFontRW(rw, /*freesrc=*/1, pixels) : nullptr;
    if (!font) report(path, TTF_GetError());
    return font;
  }

  static constexpr size_t kMaxFontBytes = 32 * 1024 * 1024;
  std::map<std::string, std::string> files_;
  std::map<std::pair<std::string, int>, TTF_Font*> fonts_;
  std::set<std::string> reported_;
};

FontCache& fonts() {
  static FontCache cache;
  return cache;
}

engine::Image surface_to_image(SDL_Surface* surface) {
  SDL_Surface* rgba = SDL_ConvertSurfaceFormat(surface, SDL_PIXELFORMAT_RGBA32, 0);
  engine::Image out(rgba->w, rgba->h);
  for (int y = 0; y < rgba->h; ++y) {
    const auto* row = static_cast<const uint8_t*>(rgba->pixels) + y * rgba->pitch;
    for (int x = 0; x < rgba->w; ++x)
      out.at(x, y) = {row[x * 4], row[x * 4 + 1], row[x * 4 + 2], row[x * 4 + 3]};
  }
  SDL_FreeSurface(rgba);
  return out;
}

engine::Image render_line(TTF_Font* font, const std::string& line) {
  if (line.empty()) return engine::Image(0, TTF_FontHeight(font));
  SDL_Surface* s = TTF_RenderUTF8_Blended(font, line.c_str(), SDL_Color{255, 255, 255, 255});
  if (!s) return engine::Image(0, TTF_FontHeight(font));
  engine::Image img = surface_to_image(s);
  SDL_FreeSurface(s);
  return img;
}

// Lines stacked at the font's line spacing, each placed across the block by `h_fraction`.
// Pixels between glyphs are white with alpha 0, so filtering leaves no dark fringe.
engine::Image compose_block(TTF_Font* font, const std::vector<std::string>& lines,
                            float h_fraction) {
  std::vector<engine::Image> rendered;
  int width = 1;
  for (const std::string& l : lines) {
    rendered.push_back(render_line(font, l));
    width = std::max(width, rendered.back().width);
  }
  int skip = TTF_FontLineSkip(font);
  int height = skip * int(lines.size() - 1) + TTF_FontHeight(font);
  engine::Image block(width, std::max(1, height), Rgba{255, 255, 255, 0});
  for (size_t i = 0; i < rendered.size(); ++i) {
    const engine::Image& line = rendered[i];
    int x0 = int(std::lround((width - line.width) * h_fraction)), y0 = int(i) * skip;
    for (int y = 0; y < line.height && y0 + y < block.height; ++y)
      for (int x = 0; x < line.width; ++x) block.at(x0 + x, y0 + y) = line.at(x, y);
  }
  return block;
}

// `lines` with every line wider than `max_width` pixels broken at spaces, greedily.
std::vector<std::string> wrap_lines(TTF_Font* font, const std::vector<std::string>& lines,
                                    int max_width) {
  auto width_of = [font](const std::string& text) {
    int w = 0, h = 0;
    return TTF_SizeUTF8(font, text.c_str(), &w, &h) == 0 ? w : 0;
  };
  std::vector<std::string> out;
  for (const std::string& line : lines) {
    std::string current;
    size_t start = 0;
    while (start <= line.size()) {
      size_t space = line.find(' ', start);
      if (space == std::string::npos) space = line.size();
      const std::string word = line.substr(start, space - start);
      const std::string joined = current.empty() ? word : current + " " + word;
      if (!current.empty() && width_of(joined) > max_width) {
        out.push_back(current);
        current = word;
      } else {
        current = joined;
      }
      start = space + 1;
    }
    out.push_back(current);
  }
  return out;
}

}  // namespace

std::vector<std::string> split_lines(std::string_view text) {
  std::vector<std::string> lines(1);
  for (size_t i = 0; i < text.size();) {
    if (text.compare(i, 4, "<br>") == 0) {
      lines.emplace_back();
      i += 4;
    } else if (text[i] == '\n') {
      lines.emplace_back();
      ++i;
    } else {
      lines.back() += text[i++];
    }
  }
  return lines;
}

bool Text::refresh(int pixel_size, int wrap_pixels) {
  if (text_ == cached_text_ && font_path == cached_font_ && pixel_size == cached_pixels_ &&
      wrap_pixels == cached_wrap_)
    return !cached_failed_;
  cached_text_ = text_;
  cached_font_ = font_path;
  cached_pixels_ = pixel_size;
  cached_wrap_ = wrap_pixels;
  texture_.reset();
  rendered_size_ = {};
  TTF_Font* font = fonts().get(font_path, pixel_size);
  cached_failed_ = font == nullptr;
  if (!font || text_.empty()) return font != nullptr;
  texture_ = std::make_shared<Texture>(compose_block(
      font,
      wrap_pixels > 0 ? wrap_lines(font, split_lines(text_), wrap_pixels) : split_lines(text_),
      horizontal_fraction(alignment)));
  ++renders_;
  return true;
}

void Text::build(DrawList& out, const DrawContext& context) {
  const int full = std::max(1, int(std::lround(float(font_size) * context.output_scale)));
  Rect r = local_rect(object());
  // The size found for the same text, font and box is kept, so a fitted label renders once.
  const FitKey key{text_, font_path, full, r.width, r.height, wrap};
  int pixels = shrink_to_fit && key == fit_key_ ? fit_pixels_ : full;
  const int wrap_pixels = wrap ? std::max(1, int(std::floor(r.width * context.output_scale))) : 0;
  if (!refresh(pixels, wrap_pixels) || !texture_) return;
  // Glyph widths do not scale exactly with the size: a few tries at most.
  for (int tries = 0; shrink_to_fit && texture_ && tries < 4 && pixels > 1; ++tries) {
    const float fit = std::min(r.width * context.output_scale / float(texture_->width()),
                               r.height * context.output_scale / float(texture_->height()));
    if (fit >= 1) break;
    pixels = std::max(1, std::min(pixels - 1, int(std::floor(float(pixels) * fit))));
    if (!refresh(pixels, wrap_pixels)) return;
  }
  fit_key_ = key;
  fit_pixels_ = pixels;
  if (!texture_) return;
  // Drawn at one texel per output pixel, on whole output pixels when unrotated, so glyphs
  // stay crisp.
  float k = 1.f / context.output_scale;
  Vec2 s{texture_->width() * k, texture_->height() * k};
  rendered_size_ = s;
  float x = r.x + (r.width - s.x) * horizontal_fraction(alignment);
  float y = r.y + (r.height - s.y) * vertical_fraction(alignment);
  drawn_rect_ = {x, y, s.x, s.y};
  Rgba c = final_color(context);
  if (c.a == 0) return;
  Affine2 m = local_to_world(object());
  Quad q{m.apply({x, y}), m.apply({x + s.x, y}), m.apply({x + s.x, y + s.y}),
         m.apply({x, y + s.y})};
  if (m.b == 0 && m.c == 0) {
    auto snap = [&](float v, float origin) {
      float px = origin + v * context.output_scale;
      return (std::round(px) - px) * k;
    };
    float dx = snap(q[0].x, context.output_origin.x), dy = snap(q[0].y, context.output_origin.y);
    for (Vec2& p : q) p = {p.x + dx, p.y + dy};
  }
  out.add_quad(texture_.get(), q, {0, 0, 1, 1}, c);
}

std::filesystem::path find_system_font(std::string_view file_name) {
  for (const char* root : {"/usr/share/fonts", "/usr/local/share/fonts"}) {
    std::error_code ec;
    if (!std::filesystem::is_directory(root, ec)) continue;
    for (auto it = std::filesystem::recursive_directory_iterator(root, ec);
         !ec && it != std::filesystem::recursive_directory_iterator(); it.increment(ec)) {
      if (it->path().filename() == file_name) return it->path();
    }
  }
  return {};
}

}  // namespace engine::ui
