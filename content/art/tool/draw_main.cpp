// The command line shared by the drawing tools (one tool per group of pictures, so editing the
// wheel redraws only the wheel):
//
//   draw_<tool> --list pictures.list --font Comfortaa-Bold.ttf --out DIR --group NAME
//       draws every listed picture under NAME/ into DIR/<path>.png
//   draw_sheet --list pictures.list --font Comfortaa-Bold.ttf --sheet OUT.png --from DIR
//       lays every drawn picture out on one review sheet
//
// The list gives each picture's path, size and purpose; every listed picture of the group needs a
// drawer and every drawer a line in the list, so the two cannot drift apart.
#include <cairo.h>

#include <algorithm>
#include <cstdio>
#include <filesystem>
#include <fstream>
#include <map>
#include <sstream>
#include <string>
#include <vector>

#include "paint.h"
#include "pictures.h"

namespace {

struct Entry {
  std::string path;
  int width = 0, height = 0;
};

[[noreturn]] void Fail(const std::string& message) {
  std::fprintf(stderr, "draw_art: %s\n", message.c_str());
  std::exit(1);
}

std::vector<Entry> ReadList(const std::string& file) {
  std::ifstream in(file);
  if (!in) Fail("cannot read the picture list " + file);
  std::vector<Entry> entries;
  std::string line;
  for (int number = 1; std::getline(in, line); ++number) {
    if (line.empty() || line[0] == '#') continue;
    std::istringstream fields(line);
    Entry e;
    if (!(fields >> e.path >> e.width >> e.height) || e.width <= 0 || e.height <= 0) {
      Fail(file + ":" + std::to_string(number) + ": expected 'path width height purpose'");
    }
    entries.push_back(e);
  }
  return entries;
}

bool InGroup(const Entry& e, const std::string& group) {
  return e.path.compare(0, group.size() + 1, group + "/") == 0;
}

void CheckListMatchesDrawers(const std::vector<Entry>& entries, const std::string& group,
                             const art::Registry& drawers) {
  std::map<std::string, int> listed;
  for (const Entry& e : entries) {
    if (++listed[e.path] > 1) Fail("picture listed twice: " + e.path);
    if (InGroup(e, group) && !drawers.count(e.path)) {
      Fail("no drawer for the listed picture " + e.path);
    }
  }
  for (const auto& [name, drawer] : drawers) {
    if (!listed.count(name)) Fail("picture " + name + " is drawn but missing from the list");
  }
}

void Draw(const Entry& e, const art::Drawer& drawer, const std::filesystem::path& out) {
  cairo_surface_t* s = cairo_image_surface_create(CAIRO_FORMAT_ARGB32, e.width, e.height);
  cairo_t* cr = cairo_create(s);
  drawer(cr, e.width, e.height);
  cairo_destroy(cr);
  const std::filesystem::path file = out / (e.path + ".png");
  std::filesystem::create_directories(file.parent_path());
  if (cairo_surface_write_to_png(s, file.c_str()) != CAIRO_STATUS_SUCCESS) {
    Fail("cannot write " + file.string());
  }
  cairo_surface_destroy(s);
}

// One cell per picture over a checkerboard (so transparency shows), its name underneath.
void DrawSheet(const std::vector<Entry>& entries, const std::filesystem::path& from,
               const std::string& out) {
  const int cell = 300, label = 44, columns = 8;
  const int rows = (static_cast<int>(entries.size()) + columns - 1) / columns;
  cairo_surface_t* sheet =
      cairo_image_surface_create(CAIRO_FORMAT_RGB24, columns * cell, rows * (cell + label));
  cairo_t* cr = cairo_create(sheet);
  art::SetColor(cr, art::Hex(0x2A2440));
  cairo_paint(cr);
  for (size_t i = 0; i < entries.size(); ++i) {
    const double x = (i % columns) * cell, y = (i / columns) * (cell + label);
    for (int cy = 0; cy < 14; ++cy) {
      for (int cx = 0; cx < 14; ++cx) {
        art::SetColor(cr, (cx + cy) % 2 ? art::Hex(0x8A849C) : art::Hex(0x6F6985));
        cairo_rectangle(cr, x + 10 + cx * 20, y + 10 + cy * 20, 20, 20);
        cairo_fill(cr);
      }
    }
    const std::string file = (from / (entries[i].path + ".png")).string();
    cairo_surface_t* pic = cairo_image_surface_create_from_png(file.c_str());
    if (cairo_surface_status(pic) != CAIRO_STATUS_SUCCESS) Fail("cannot read " + file);
    const double scale = std::min(280.0 / entries[i].width, 280.0 / entries[i].height);
    cairo_save(cr);
    cairo_translate(cr, x + 10 + (280 - entries[i].width * scale) / 2,
                    y + 10 + (280 - entries[i].height * scale) / 2);
    cairo_scale(cr, scale, scale);
    cairo_set_source_surface(cr, pic, 0, 0);
    cairo_pattern_set_filter(cairo_get_source(cr), CAIRO_FILTER_GOOD);
    cairo_paint(cr);
    cairo_restore(cr);
    cairo_surface_destroy(pic);
    art::OutlinedText(cr, entries[i].path, x + cell / 2.0, y + cell + label / 2.0 - 8, 16,
                      art::pal::kWhite, art::pal::kInk, 0);
  }
  cairo_destroy(cr);
  if (cairo_surface_write_to_png(sheet, out.c_str()) != CAIRO_STATUS_SUCCESS)
    Fail("cannot write " + out);
  cairo_surface_destroy(sheet);
}

}  // namespace

namespace art {

int DrawArtMain(int argc, char** argv, void (*add_drawers)(Registry&)) {
  std::map<std::string, std::string> args;
  for (int i = 1; i + 1 < argc; i += 2) args[argv[i]] = argv[i + 1];
  const bool sheet = args.count("--sheet") && args.count("--from");
  const bool draw = args.count("--out") && args.count("--group");
  if (!args.count("--list") || !args.count("--font") || !(sheet || draw)) {
    Fail("usage: --list FILE --font TTF (--out DIR --group NAME | --sheet PNG --from DIR)");
  }
  const std::vector<Entry> entries = ReadList(args["--list"]);
  Registry drawers;
  if (add_drawers) add_drawers(drawers);
  CheckListMatchesDrawers(entries, draw ? args["--group"] : std::string(), drawers);
  LoadFont(args["--font"]);
  if (sheet) {
    DrawSheet(entries, args["--from"], args["--sheet"]);
  } else {
    for (const Entry& e : entries) {
      if (InGroup(e, args["--group"])) Draw(e, drawers.at(e.path), args["--out"]);
    }
  }
  UnloadFont();
  return 0;
}

}  // namespace art
