// `sheet`: a contact sheet for review. One row per sampled icon: the picture, each layer alone
// on a checkerboard (halos and stray pixels show there), the stacked result, and its middle at
// full resolution, where seams between layers would show. With --openmoji the row starts with the
// emoji's own rendering, and with --before the same icon stacked from an earlier data folder.
#include <cairo.h>

#include <algorithm>
#include <map>
#include <memory>
#include <sstream>

#include "codec.h"
#include "commands.h"
#include "data_folder.h"
#include "lists.h"
#include "svg.h"

namespace tintwise::content {
namespace {

constexpr int CELL = 200;
constexpr int LABEL = 22;
constexpr int COLUMNS = 3 + 6;  // picture, six layers, stacked, middle

void Checkerboard(cairo_t* cr, double x, double y) {
  for (int j = 0; j < CELL / 10; ++j)
    for (int i = 0; i < CELL / 10; ++i) {
      double shade = (i + j) % 2 ? 0.80 : 0.93;
      cairo_set_source_rgb(cr, shade, shade, shade);
      cairo_rectangle(cr, x + i * 10, y + j * 10, 10, 10);
      cairo_fill(cr);
    }
}

void DrawCell(cairo_t* cr, Image image, double x, double y, bool checker,
              const std::string& caption) {
  if (checker) Checkerboard(cr, x, y);
  cairo_surface_t* s = cairo_image_surface_create_for_data(
      reinterpret_cast<unsigned char*>(image.pixels.data()), CAIRO_FORMAT_ARGB32, image.width,
      image.height, image.width * 4);
  cairo_save(cr);
  cairo_translate(cr, x, y);
  cairo_scale(cr, double(CELL) / image.width, double(CELL) / image.height);
  cairo_set_source_surface(cr, s, 0, 0);
  cairo_pattern_set_filter(cairo_get_source(cr), CAIRO_FILTER_GOOD);
  cairo_paint(cr);
  cairo_restore(cr);
  cairo_surface_destroy(s);
  cairo_set_source_rgb(cr, 0.2, 0.2, 0.2);
  cairo_move_to(cr, x + 4, y + CELL + 15);
  cairo_show_text(cr, caption.c_str());
}

Image Middle(const Image& image) {
  Image out(CELL, CELL);
  int x0 = (image.width - CELL) / 2, y0 = (image.height - CELL) / 2;
  for (int y = 0; y < CELL; ++y)
    for (int x = 0; x < CELL; ++x) out.at(x, y) = image.at(x0 + x, y0 + y);
  return out;
}

}  // namespace

// --data <data folder> --count <icons> --out <png> [--frames a,b,c instead of a sample]
// [--openmoji <color svg dir> --lists <dir>: the emoji first] [--before <older data folder>]
int SheetCommand(const Args& args) {
  std::map<std::string, std::string> codes;
  auto openmoji = args.find("openmoji");
  if (openmoji != args.end())
    for (auto& entry : AllIcons(Arg(args, "lists"))) codes[entry.frame] = entry.code;
  std::unique_ptr<DataFolder> before;
  std::map<std::string, std::vector<int>> beforeColors;
  if (auto it = args.find("before"); it != args.end()) {
    before = std::make_unique<DataFolder>(it->second);
    for (auto& spec : LevelFiles())
      for (auto& level : ReadLevelFile(it->second + "/" + spec.levelFile))
        beforeColors.emplace(level.frame, level.resultColors);
  }
  const int extra = (openmoji != args.end()) + bool(before);
  DataFolder data(Arg(args, "data"));
  std::map<std::string, std::vector<int>> colors;
  std::vector<std::string> all;
  for (auto& spec : LevelFiles())
    for (auto& level : ReadLevelFile(data.Root() + "/" + spec.levelFile))
      if (colors.emplace(level.frame, level.resultColors).second) all.push_back(level.frame);
  // Evenly over the story (easy to hard), then the challenges.
  size_t count = std::max<size_t>(1, std::stoul(Arg(args, "count")));
  std::vector<std::string> frames;
  if (auto chosen = args.find("frames"); chosen != args.end()) {  // review particular icons
    std::stringstream list(chosen->second);
    for (std::string f; std::getline(list, f, ',');) frames.push_back(f);
    count = 0;
  }
  for (size_t k = 0; k < count && !all.empty(); ++k)
    frames.push_back(all[k * (all.size() - 1) / std::max<size_t>(1, count - 1)]);

  int width = (COLUMNS + extra) * CELL, height = int(frames.size()) * (CELL + LABEL);
  Image sheet(width, height);
  cairo_surface_t* surface =
      cairo_image_surface_create_for_data(reinterpret_cast<unsigned char*>(sheet.pixels.data()),
                                          CAIRO_FORMAT_ARGB32, width, height, width * 4);
  cairo_t* cr = cairo_create(surface);
  cairo_set_source_rgb(cr, 1, 1, 1);
  cairo_paint(cr);
  cairo_select_font_face(cr, "sans-serif", CAIRO_FONT_SLANT_NORMAL, CAIRO_FONT_WEIGHT_NORMAL);
  cairo_set_font_size(cr, 13);
  for (size_t row = 0; row < frames.size(); ++row) {
    const std::string& frame = frames[row];
    double y = double(row) * (CELL + LABEL);
    double x = 0;
    if (openmoji != args.end()) {
      Image emoji =
          SvgDocument::Load(openmoji->second + "/" + codes.at(frame) + ".svg").Render(512);
      DrawCell(cr, emoji, x, y, true, "OpenMoji " + codes.at(frame));
      x += CELL;
    }
    if (before) {
      auto it = beforeColors.find(frame);
      if (it != beforeColors.end())
        DrawCell(cr, before->Stacked(frame, it->second), x, y, true, "before");
      x += CELL;
    }
    DrawCell(cr, data.Picture(frame), x, y, true, "bn_" + frame);
    const std::vector<int>& cs = colors[frame];
    for (size_t i = 0; i < cs.size(); ++i)
      DrawCell(cr, data.Layer(cs[i], frame), x + double(i + 1) * CELL, y, true,
               std::to_string(cs[i]) + "_" + frame);
    Image stacked = data.Stacked(frame, cs);
    DrawCell(cr, stacked, x + double(COLUMNS - 2) * CELL, y, true, "stacked");
    DrawCell(cr, Middle(Flatten(stacked, 0xffffff)), x + double(COLUMNS - 1) * CELL, y, false,
             "middle, 1:1");
  }
  cairo_destroy(cr);
  cairo_surface_flush(surface);
  cairo_surface_destroy(surface);
  std::vector<uint8_t> bytes = Encode(sheet, ImageFormat::PNG);
  WriteFile(Arg(args, "out"), bytes.data(), bytes.size());
  return 0;
}

}  // namespace tintwise::content
