// Text labels rendered with SDL2_ttf.
//
//   auto& label = object.add_component<ui::Text>();
//   label.font_path = app_data / "Fonts/Comfortaa.ttf";
//   label.font_size = 48;                        // logical units
//   label.color = {255, 255, 255, 255};
//   label.alignment = ui::Alignment::MiddleCenter;
//   label.set_text("GREAT<br>JOB!");             // "<br>" (and "\n") break the line
//
// The glyphs are rendered once, in white at the output's resolution (so they stay sharp in a
// large window), into a texture kept until the text, font or size changes; the color only tints
// it. With wrap, a line wider than the rectangle breaks at its spaces (a word wider than it
// stays whole); without, lines are as long as written. With shrink_to_fit the font is made
// smaller, never larger, until the block fits the rectangle (a long name in a fixed box); with
// a min_font_size besides, it shrinks only down to that floor, then breaks its lines at spaces
// as wrap does, at the largest size at which the broken block fits (under the floor only when
// even that does not fit: a label never spills out of its rectangle), each line broken into
// pieces of even width rather than a full line and a last word. The
// block of lines is placed in the rectangle by the alignment; lines are aligned
// left/centre/right among themselves the same way. A font that cannot be opened logs one error
// and the label draws nothing. Labels are not raycast targets unless raycast_target is set: a
// press on a button's label goes to what lies under it (the button's image).
//
// A label can say a phrase instead of a fixed text: set_phrase(text::Phrase("menu.play")) shows
// what the world's text::Strings service makes of it, and says it again when the language changes.
// A character the font has no glyph for is drawn as a look-alike it has (a narrow no-break
// space as a no-break space), or as the font's missing-glyph box, with one error line.
#pragma once

#include <filesystem>
#include <memory>
#include <optional>
#include <string>
#include <string_view>

#include "engine/media/texture.h"
#include "engine/text/strings.h"
#include "engine/ui/graphic.h"
#include "engine/ui/horizontal_layout.h"

namespace engine::ui {

class Text : public Graphic {
 public:
  std::filesystem::path font_path;
  int font_size = 36;
  Alignment alignment = Alignment::UpperLeft;
  bool shrink_to_fit = false;
  int min_font_size = 0;  // with shrink_to_fit: the floor before lines break (0: none, never break)
  bool wrap = false;

  Text() { raycast_target = false; }

  const std::string& text() const { return text_; }
  // A fixed text; it replaces a phrase.
  void set_text(std::string text) {
    text_ = std::move(text);
    phrase_.reset();
  }
  // A phrase, said in the language shown (a world without Strings shows its key).
  void set_phrase(text::Phrase phrase);
  const text::Phrase* phrase() const { return phrase_ ? &*phrase_ : nullptr; }

  void build(DrawList& out, const DrawContext& context) override;
  // The size of the rendered block in logical units (0, 0 before the first draw or without a
  // font).
  Vec2 rendered_size() const { return rendered_size_; }
  // Where the block was last drawn, in the object's local space (like Image::drawn_rect);
  // empty before the first draw.
  Rect drawn_rect() const { return drawn_rect_; }
  // How many times the glyphs were rendered (the cache at work; for tests).
  int render_count() const { return renders_; }

 private:
  bool refresh(int pixel_size, int wrap_pixels, bool balance);
  void say_phrase();
  struct Fit {
    int pixels = 0, wrap_pixels = 0;
    bool balance = false;  // lines broken to fit are evened out
  };
  Fit choose_fit(int full, float scale, float width, float height) const;

  std::string text_;
  std::optional<text::Phrase> phrase_;
  uint64_t said_version_ = 0;
  std::shared_ptr<Texture> texture_;
  std::string cached_text_;
  std::filesystem::path cached_font_;
  int cached_pixels_ = 0;
  int cached_wrap_ = 0;
  bool cached_balance_ = false;
  bool cached_failed_ = false;
  Vec2 rendered_size_{};
  Rect drawn_rect_{};
  struct FitKey {
    std::string text;
    std::filesystem::path font;
    int pixels = 0;
    float width = 0, height = 0;
    bool wrap = false, shrink = false;
    int floor = 0;
    bool operator==(const FitKey&) const = default;
  };
  FitKey fit_key_;
  Fit fit_;
  int renders_ = 0;
};

// The lines of a label: split at "<br>" and "\n".
std::vector<std::string> split_lines(std::string_view text);

// The characters of `text` that `font` draws neither itself nor as a look-alike (see above),
// each once, in order; all of them when the font cannot be opened.
std::vector<char32_t> missing_glyphs(const std::filesystem::path& font, std::string_view text);

// A font installed on this machine, looked up by file name in the standard font folders
// (/usr/share/fonts, /usr/local/share/fonts); empty when there is none. For tests and tools:
// the game ships its own font in its data folder.
std::filesystem::path find_system_font(std::string_view file_name);

}  // namespace engine::ui
