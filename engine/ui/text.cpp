#include "engine/ui/text.h"

#include <SDL_ttf.h>

#include <algorithm>
#include <cmath>
#include <cstdio>
#include <map>
#include <set>

#include "engine/core/log.h"
#include "engine/core/world.h"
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
    // insert() yields false for a path already in the set, so a font that fails at several sizes
    // is logged once.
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

// UTF-8 to code points and back; a broken sequence reads as U+FFFD.
std::vector<char32_t> code_points(std::string_view s) {
  std::vector<char32_t> out;
  for (size_t i = 0; i < s.size();) {
    const auto c = static_cast<unsigned char>(s[i]);
    const int extra = c < 0x80         ? 0
                      : (c >> 5) == 6  ? 1
                      : (c >> 4) == 14 ? 2
                      : (c >> 3) == 30 ? 3
                                       : -1;
    if (extra < 0 || i + size_t(extra) >= s.size() + (extra == 0)) {
      out.push_back(0xFFFD);
      ++i;
      continue;
    }
    char32_t cp = extra == 0 ? c : c & (0x3F >> extra);
    bool ok = true;
    for (int k = 1; k <= extra; ++k) {
      const auto next = static_cast<unsigned char>(s[i + size_t(k)]);
      if ((next & 0xC0) != 0x80) ok = false;
      cp = (cp << 6) | (next & 0x3F);
    }
    out.push_back(ok ? cp : 0xFFFD);
    i += ok ? size_t(extra) + 1 : 1;
  }
  return out;
}

void append_utf8(std::string& out, char32_t cp) {
  if (cp < 0x80) {
    out += char(cp);
  } else if (cp < 0x800) {
    out += char(0xC0 | (cp >> 6));
    out += char(0x80 | (cp & 0x3F));
  } else if (cp < 0x10000) {
    out += char(0xE0 | (cp >> 12));
    out += char(0x80 | ((cp >> 6) & 0x3F));
    out += char(0x80 | (cp & 0x3F));
  } else {
    out += char(0xF0 | (cp >> 18));
    out += char(0x80 | ((cp >> 12) & 0x3F));
    out += char(0x80 | ((cp >> 6) & 0x3F));
    out += char(0x80 | (cp & 0x3F));
  }
}

// Look-alikes for characters a font often lacks: the spaces number formats use, and hyphens.
char32_t look_alike(char32_t cp) {
  switch (cp) {
    case 0x202F:
    case 0x2007:
      return 0x00A0;  // narrow and figure no-break space
    case 0x2009:
    case 0x200A:
    case 0x2002:
    case 0x2003:
      return 0x0020;
    case 0x2011:
      return 0x2010;  // no-break hyphen
    case 0x2010:
      return 0x002D;
    default:
      return 0;
  }
}

// `cp`, or the look-alike of it `font` has; 0 when it has neither.
char32_t shown_as(TTF_Font* font, char32_t cp) {
  for (int hops = 0; cp && hops < 3; ++hops) {
    if (TTF_GlyphIsProvided32(font, Uint32(cp))) return cp;
    cp = look_alike(cp);
  }
  return 0;
}

// `line` with every character `font` has no glyph for replaced by a look-alike it has.
std::string printable(TTF_Font* font, const std::string& line) {
  bool plain = true;
  for (char c : line) plain = plain && static_cast<unsigned char>(c) < 0x80;
  if (plain) return line;
  static std::set<char32_t> reported;
  std::string out;
  for (char32_t cp : code_points(line)) {
    char32_t shown = shown_as(font, cp);
    if (!shown) {
      shown = cp;
      if (reported.insert(cp).second) {
        char hex[16];
        std::snprintf(hex, sizeof hex, "U+%04X", unsigned(cp));
        log::error(std::string("Text: the font has no glyph for ") + hex + " (in \"" + line +
                   "\"); it shows as a box");
      }
    }
    append_utf8(out, shown);
  }
  return out;
}

int line_width(TTF_Font* font, const std::string& line) {
  int w = 0, h = 0;
  return TTF_SizeUTF8(font, printable(font, line).c_str(), &w, &h) == 0 ? w : 0;
}

// The block's size in pixels, as compose_block makes it.
std::pair<int, int> block_size(TTF_Font* font, const std::vector<std::string>& lines) {
  int width = 1;
  for (const std::string& l : lines) width = std::max(width, l.empty() ? 0 : line_width(font, l));
  const int height = TTF_FontLineSkip(font) * int(lines.size() - 1) + TTF_FontHeight(font);
  return {width, std::max(1, height)};
}

engine::Image surface_to_image(SDL_Surface* surface) {
  // RGBA32 means the bytes lie in memory as R, G, B, A on any byte order, which the indexing below
  // relies on. The converted copy is freed here; the caller still owns `surface`.
  SDL_Surface* rgba = SDL_ConvertSurfaceFormat(surface, SDL_PIXELFORMAT_RGBA32, 0);
  engine::Image out(rgba->w, rgba->h);
  for (int y = 0; y < rgba->h; ++y) {
    // Rows are found by pitch, since a surface may pad them beyond width * 4 bytes.
    const auto* row = static_cast<const uint8_t*>(rgba->pixels) + y * rgba->pitch;
    for (int x = 0; x < rgba->w; ++x)
      out.at(x, y) = {row[x * 4], row[x * 4 + 1], row[x * 4 + 2], row[x * 4 + 3]};
  }
  SDL_FreeSurface(rgba);
  return out;
}

engine::Image render_line(TTF_Font* font, const std::string& line) {
  if (line.empty()) return engine::Image(0, TTF_FontHeight(font));
  SDL_Surface* s =
      TTF_RenderUTF8_Blended(font, printable(font, line).c_str(), SDL_Color{255, 255, 255, 255});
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
  // Starts at 1 so that a block made only of empty lines still has a valid width.
  int width = 1;
  for (const std::string& l : lines) {
    rendered.push_back(render_line(font, l));
    width = std::max(width, rendered.back().width);
  }
  int skip = TTF_FontLineSkip(font);
  // The last line needs the font height, not the line spacing: three lines with spacing 40 and
  // height 38 give 40 * 2 + 38 = 118. `lines` must not be empty, or the unsigned size() - 1 would
  // wrap; split_lines returns at least one line.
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
  auto width_of = [font](const std::string& text) { return line_width(font, text); };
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

// `lines` broken as wrap_lines does, each at the narrowest width that keeps its count of lines,
// so a last word does not sit alone under a full line.
std::vector<std::string> balanced_lines(TTF_Font* font, const std::vector<std::string>& lines,
                                        int max_width) {
  std::vector<std::string> out;
  for (const std::string& line : lines) {
    std::vector<std::string> broken = wrap_lines(font, {line}, max_width);
    if (broken.size() > 1) {
      int narrow = max_width / 2, wide = max_width;
      while (narrow < wide - 1) {
        const int mid = (narrow + wide) / 2;
        (wrap_lines(font, {line}, mid).size() == broken.size() ? wide : narrow) = mid;
      }
      broken = wrap_lines(font, {line}, wide);
    }
    out.insert(out.end(), broken.begin(), broken.end());
  }
  return out;
}

}  // namespace

std::vector<std::string> split_lines(std::string_view text) {
  // Starts with one line, so empty text gives one empty line and "a<br>" gives "a" and "".
  std::vector<std::string> lines(1);
  for (size_t i = 0; i < text.size();) {
    // compare() shortens its range at the end of the text, so a tail such as "<b" is simply
    // unequal and is kept as ordinary characters.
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

bool Text::refresh(int pixel_size, int wrap_pixels, bool balance) {
  if (text_ == cached_text_ && font_path == cached_font_ && pixel_size == cached_pixels_ &&
      wrap_pixels == cached_wrap_ && balance == cached_balance_)
    return !cached_failed_;
  cached_text_ = text_;
  cached_font_ = font_path;
  cached_pixels_ = pixel_size;
  cached_wrap_ = wrap_pixels;
  cached_balance_ = balance;
  texture_.reset();
  rendered_size_ = {};
  TTF_Font* font = fonts().get(font_path, pixel_size);
  cached_failed_ = font == nullptr;
  if (!font || text_.empty()) return font != nullptr;
  texture_ = std::make_shared<Texture>(
      compose_block(font,
                    wrap_pixels <= 0 ? split_lines(text_)
                    : balance        ? balanced_lines(font, split_lines(text_), wrap_pixels)
                                     : wrap_lines(font, split_lines(text_), wrap_pixels),
                    horizontal_fraction(alignment)));
  ++renders_;
  return true;
}

void Text::set_phrase(text::Phrase phrase) {
  phrase_ = std::move(phrase);
  said_version_ = 0;
  say_phrase();
}

void Text::say_phrase() {
  if (!phrase_) return;
  const auto* strings = object().world().service<text::Strings>();
  const uint64_t version = strings ? strings->version() + 1 : 1;  // 0: not said yet
  if (version == said_version_) return;
  said_version_ = version;
  text_ = strings ? strings->say(*phrase_) : phrase_->key;
}

// The size (and line breaking) at which the text fits the box of `width` x `height` output
// pixels. Sizes are measured, not rendered; glyph widths do not scale exactly with the size,
// hence the searches.
Text::Fit Text::choose_fit(int full, float scale, float width, float height) const {
  const int wrap_pixels = std::max(1, int(std::floor(width)));
  if (!shrink_to_fit) return {full, wrap ? wrap_pixels : 0};
  const std::vector<std::string> lines = split_lines(text_);
  auto fits = [&](int pixels, bool broken) {
    TTF_Font* font = fonts().get(font_path, pixels);
    if (!font) return true;
    const auto [w, h] = block_size(font, broken ? wrap_lines(font, lines, wrap_pixels) : lines);
    return float(w) <= width && float(h) <= height;
  };
  if (!wrap) {
    const int floor =
        min_font_size > 0 ? std::clamp(int(std::lround(float(min_font_size) * scale)), 1, full) : 1;
    int pixels = full;
    for (int tries = 0; tries < 8; ++tries) {
      TTF_Font* font = fonts().get(font_path, pixels);
      if (!font) return {full, 0};
      const auto [w, h] = block_size(font, lines);
      const float ratio = std::min(width / float(w), height / float(h));
      if (ratio >= 1) return {pixels, 0};
      if (pixels == floor) break;
      // The floor itself is the last try before the lines break.
      pixels = std::max(floor, std::min(pixels - 1, int(std::floor(float(pixels) * ratio))));
    }
    if (min_font_size <= 0) return {pixels, 0};
  }
  // Broken at spaces: the largest size whose block fits.
  int lo = 1, hi = full;
  if (fits(hi, true)) {
    lo = hi;
  } else {
    while (lo < hi - 1) {
      const int mid = (lo + hi) / 2;
      (fits(mid, true) ? lo : hi) = mid;
    }
  }
  // Lines broken to fit (not by choice, as with wrap) are evened out.
  return {lo, wrap_pixels, !wrap};
}

void Text::build(DrawList& out, const DrawContext& context) {
  say_phrase();
  const int full = std::max(1, int(std::lround(float(font_size) * context.output_scale)));
  Rect r = local_rect(object());
  // The size found for the same text, font and box is kept, so a fitted label measures once.
  const FitKey key{text_, font_path, full, r.width, r.height, wrap, shrink_to_fit, min_font_size};
  if (!(key == fit_key_)) {
    fit_ = choose_fit(full, context.output_scale, r.width * context.output_scale,
                      r.height * context.output_scale);
    fit_key_ = key;
  }
  if (!refresh(fit_.pixels, fit_.wrap_pixels, fit_.balance)) return;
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

std::vector<char32_t> missing_glyphs(const std::filesystem::path& font_path,
                                     std::string_view text) {
  TTF_Font* font = fonts().get(font_path, 32);
  std::vector<char32_t> out;
  for (char32_t cp : code_points(text))
    if (cp != '\n' && (!font || !shown_as(font, cp)) &&
        std::find(out.begin(), out.end(), cp) == out.end())
      out.push_back(cp);
  return out;
}

std::filesystem::path find_system_font(std::string_view file_name) {
  for (const char* root : {"/usr/share/fonts", "/usr/local/share/fonts"}) {
    std::error_code ec;
    if (!std::filesystem::is_directory(root, ec)) continue;
    // The error_code overloads report failure without throwing; an error ends the walk of this
    // root and the search goes on with the next one.
    for (auto it = std::filesystem::recursive_directory_iterator(root, ec);
         !ec && it != std::filesystem::recursive_directory_iterator(); it.increment(ec)) {
      if (it->path().filename() == file_name) return it->path();
    }
  }
  return {};
}

}  // namespace engine::ui
