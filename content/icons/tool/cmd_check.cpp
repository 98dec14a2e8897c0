// `check`: the content check of `make test`. Reads the data folder as the game does and reports
// every fault it finds, each naming its level file and icon.
#include <nlohmann/json.hpp>

#include <algorithm>
#include <atomic>
#include <cmath>
#include <cstdio>
#include <filesystem>
#include <map>
#include <random>
#include <set>
#include <thread>

#include "codec.h"
#include "commands.h"
#include "data_folder.h"
#include "icon_art.h"
#include "lists.h"
#include "palette.h"
#include "svg.h"

namespace tintwise::content {
namespace {

// Stacked layers against OpenMoji's own rendering: merged slivers and edge pixels under the
// outline may differ, nothing else.
constexpr double MAX_MEAN_DIFFERENCE = 3.0;   // per channel, of 255
constexpr double MAX_BAD_PIXEL_SHARE = 0.01;  // pixels off by more than 64 in a channel
// Lossless WebP keeps straight alpha; a few units of rounding are no rim.
constexpr int ALPHA_TOLERANCE = 4;
constexpr int THUMB = 32;
constexpr double MIN_PICTURE_DISTANCE = 2.0;  // mean of 255 between two pictures' thumbnails
// A picture may leave small color details undrawn (a tassel, tears), not the icon's look.
constexpr double MAX_HIDDEN_EDGE_SHARE = 0.23;
constexpr long MIN_HIDDEN_EDGES = 500;  // px, at 512 x 512

using Problems = std::vector<std::string>;

void CheckSprites(const DataFolder& data, const std::string& file, const LevelRecord& level,
                  Problems& out) {
  if (data.PictureEntry(level.frame).empty())
    out.push_back(file + ": " + level.frame + ": no picture bn_" + level.frame);
  for (int c : level.resultColors)
    if (data.LayerEntry(c, level.frame).empty())
      out.push_back(file + ": " + level.frame + ": no layer " + std::to_string(c) + "_" +
                    level.frame);
}

void CheckLevelFiles(const DataFolder& data, std::set<std::string>& frames, Problems& out) {
  for (auto& spec : LevelFiles()) {
    std::vector<LevelRecord> levels = ReadLevelFile(data.Root() + "/" + spec.levelFile);
    for (auto& p : CountProblems(spec, int(levels.size()))) out.push_back(p);
    if (spec.story)
      for (auto& p : RampProblems(levels)) out.push_back(std::string(spec.levelFile) + ": " + p);
    std::set<std::string> seen;
    for (auto& level : levels) {
      if (!seen.insert(level.frame).second)
        out.push_back(std::string(spec.levelFile) + ": " + level.frame + ": listed twice");
      for (auto& p : LevelProblems(level)) out.push_back(std::string(spec.levelFile) + ": " + p);
      CheckSprites(data, spec.levelFile, level, out);
      frames.insert(level.frame);
    }
  }
}

void CheckPractice(const DataFolder& data, std::set<std::string>& frames, Problems& out) {
  std::vector<uint8_t> text = ReadFile(data.Root() + "/" + PRACTICE_FILE);
  auto json = nlohmann::json::parse(text.begin(), text.end());
  LevelRecord level{json.at("Frame"), json.at("ResultColors"), json.at("AvailableColors")};
  for (auto& p : LevelProblems(level)) out.push_back(std::string(PRACTICE_FILE) + ": " + p);
  for (auto& p : DecoyProblems(level, DecoyRule::FarOnly, {}))
    out.push_back(std::string(PRACTICE_FILE) + ": " + p);
  int right = json.at("RightColor");
  auto wrong = json.at("WrongColors").get<std::vector<int>>();
  if (level.resultColors != std::vector<int>{right})
    out.push_back(std::string(PRACTICE_FILE) + ": RightColor must be the icon's one result color");
  if (wrong.empty() || std::count(wrong.begin(), wrong.end(), right))
    out.push_back(std::string(PRACTICE_FILE) +
                  ": WrongColors must be other colors than RightColor");
  CheckSprites(data, PRACTICE_FILE, level, out);
  frames.insert(level.frame);
}

void CheckResources(const DataFolder& data, Problems& out) {
  for (int i = 1; i <= PALETTE_SIZE; ++i) {
    char name[64];
    std::snprintf(name, sizeof name, "Resources/Sprites/interface/colors/color%02d.png", i);
    try {
      Decode(ReadFile(data.Root() + "/" + name));
    } catch (const std::exception& e) {
      out.push_back(std::string(name) + ": " + e.what());
    }
  }
  if (!std::filesystem::exists(data.Root() + "/Resources/credits.txt"))
    out.push_back("Resources/credits.txt is missing");
  // The card the "shows against the card" rule measures against is the UI art's case: its
  // middle must still be CARD_BACKGROUND.
  const std::string card = "Resources/Sprites/ui/panels/case.png";
  try {
    Image flat = Flatten(Decode(ReadFile(data.Root() + "/" + card)), 0xffffff);
    uint32_t middle = flat.at(flat.width / 2, flat.height / 2);
    Rgb seen{uint8_t(middle >> 16), uint8_t(middle >> 8), uint8_t(middle)};
    if (LabDistance(seen, CARD_BACKGROUND) > 2.0)
      out.push_back(card + ": the card is " + ToHex(seen) + ", the level rules measure against " +
                    ToHex(CARD_BACKGROUND));
  } catch (const std::exception& e) {
    out.push_back(card + ": " + e.what());
  }
}

Rgb ToRgb(uint32_t p) {
  return {uint8_t(p >> 16), uint8_t(p >> 8), uint8_t(p)};
}

// The ink most of a layer's opaque pixels show, leaving out its black line art, must be its own:
// catches a layer filed under the wrong index.
void CheckLayerInk(const Image& layer, int color, const std::string& frame, Problems& out) {
  std::map<int, long> counts = CountInks(ShownInks(layer, Image(layer.width, layer.height)));
  if (color != 1) counts.erase(1);
  if (counts.empty()) {
    out.push_back(frame + ": layer " + std::to_string(color) + " shows no ink of its own");
    return;
  }
  int ink = std::max_element(counts.begin(), counts.end(), [](auto& a, auto& b) {
              return a.second < b.second;
            })->first;
  if (ink != color)
    out.push_back(frame + ": layer " + std::to_string(color) + " is mostly " +
                  Palette()[size_t(ink - 1)].name + ", not " + Palette()[size_t(color - 1)].name);
}

// What one icon looks like next to OpenMoji's own rendering of its drawing.
struct IconReport {
  std::map<int, long> shown;       // inks the drawing shows, in pixels (ShownInks)
  std::vector<uint8_t> thumbnail;  // the picture, small, for finding look-alikes
  double hiddenShare = 0;          // share of the icon's color edges the picture does not draw
  long hiddenEdges = 0;
  long detailLimit = 0;          // DETAIL_SHARE of the canvas, in pixels
  std::vector<int> exactColors;  // result colors the drawing shows in that very ink
  Problems problems;
};

// The picture over grey (so outside and white fill differ), box-filtered to THUMB x THUMB.
std::vector<uint8_t> Thumbnail(const Image& picture) {
  Image flat = Flatten(picture, 0x808080);
  std::vector<uint8_t> out(size_t(THUMB) * THUMB);
  const int cell = picture.width / THUMB;
  for (int ty = 0; ty < THUMB; ++ty)
    for (int tx = 0; tx < THUMB; ++tx) {
      long sum = 0;
      for (int y = ty * cell; y < (ty + 1) * cell; ++y)
        for (int x = tx * cell; x < (tx + 1) * cell; ++x) sum += flat.at(x, y) & 0xff;
      out[size_t(ty) * THUMB + size_t(tx)] = uint8_t(sum / (cell * cell));
    }
  return out;
}

double ThumbnailDistance(const std::vector<uint8_t>& a, const std::vector<uint8_t>& b) {
  long sum = 0;
  for (size_t i = 0; i < a.size(); ++i) sum += std::abs(int(a[i]) - int(b[i]));
  return double(sum) / double(a.size());
}

// Color edges of the finished icon that the picture does not draw: neighbouring pixels of clearly
// different color where the picture is white on both sides. Returns their share of all color
// edges, and their count. A picture whose details are color only is a plain shape to the player.
std::pair<double, long> HiddenEdges(const Image& stacked, const Image& picture) {
  std::map<uint32_t, std::array<double, 3>> labs;
  auto lab = [&](uint32_t p) -> const std::array<double, 3>& {
    auto [it, fresh] = labs.try_emplace(p);
    if (fresh) it->second = ToLab(ToRgb(p));
    return it->second;
  };
  Image flat = Flatten(picture, 0xffffff);
  auto white = [&](size_t i) { return (flat.pixels[i] & 0xff) > 200; };
  long edges = 0, hidden = 0;
  const int w = stacked.width;
  for (int y = 0; y + 1 < stacked.height; ++y)
    for (int x = 0; x + 1 < w; ++x) {
      size_t i = size_t(y) * size_t(w) + size_t(x);
      for (size_t j : {i + 1, i + size_t(w)}) {
        const auto &a = lab(stacked.pixels[i]), &b = lab(stacked.pixels[j]);
        double d2 = 0;
        for (int k = 0; k < 3; ++k) d2 += (a[k] - b[k]) * (a[k] - b[k]);
        if (d2 <= MERGE_DISTANCE * MERGE_DISTANCE) continue;
        ++edges;
        hidden += white(i) && white(j);
      }
    }
  return {edges ? double(hidden) / double(edges) : 0.0, hidden};
}

std::map<std::string, std::vector<int>> ResultColorsByFrame(const std::string& root) {
  std::map<std::string, std::vector<int>> colors;
  for (auto& spec : LevelFiles())
    for (auto& level : ReadLevelFile(root + "/" + spec.levelFile))
      colors[level.frame] = level.resultColors;
  return colors;
}

IconReport Examine(const DataFolder& data, const ListEntry& entry, const std::vector<int>& colors,
                   const std::string& openmoji) {
  IconReport report;
  Problems& out = report.problems;
  Image picture = data.Picture(entry.frame);
  const int size = picture.width;
  const long detailLimit = report.detailLimit = long(DETAIL_SHARE * size * size);
  SvgDocument source = SvgDocument::Load(openmoji + "/" + entry.code + ".svg");
  Image render = source.Render(size);
  SvgDocument lineDoc(source);
  lineDoc.RemoveFills();
  Image lines = lineDoc.Render(size);
  std::vector<uint8_t> inks = ShownInks(render, lines);
  report.shown = CountInks(inks);
  report.thumbnail = Thumbnail(picture);
  Image reference = Flatten(render, 0xffffff);

  std::vector<int> forward = colors, backward(colors.rbegin(), colors.rend());
  Image stacked;
  for (auto* order : {&forward, &backward}) {
    stacked = data.Stacked(entry.frame, *order);
    long denser = 0;
    for (size_t i = 0; i < stacked.pixels.size(); ++i)
      denser += Alpha(stacked.pixels[i]) > Alpha(render.pixels[i]) + ALPHA_TOLERANCE;
    Flatten(stacked, 0xffffff).pixels.swap(stacked.pixels);
    double sum = 0;
    long bad = 0;
    for (size_t i = 0; i < stacked.pixels.size(); ++i) {
      int worst = 0;
      for (int shift = 0; shift < 24; shift += 8) {
        int d = std::abs(int((stacked.pixels[i] >> shift) & 0xff) -
                         int((reference.pixels[i] >> shift) & 0xff));
        sum += d;
        worst = std::max(worst, d);
      }
      bad += worst > 64;
    }
    double mean = sum / (3.0 * double(stacked.pixels.size()));
    double share = double(bad) / double(stacked.pixels.size());
    char text[200];
    if (mean > MAX_MEAN_DIFFERENCE || share > MAX_BAD_PIXEL_SHARE) {
      std::snprintf(
          text, sizeof text,
          ": stacked layers differ from the drawing (mean %.2f, %.2f %% of pixels far off)", mean,
          share * 100);
      out.push_back(entry.Where() + text);
    }
    if (denser > 0) {
      std::snprintf(text, sizeof text,
                    ": %ld pixels of the stacked icon are more opaque than the drawing (a rim "
                    "drawn twice)",
                    denser);
      out.push_back(entry.Where() + text);
    }
    if (out.size()) break;  // the other order would only say the same
  }

  // Every ink the drawing shows as more than a speck must look the same in the finished icon:
  // either it has its layer or it became an ink close to it.
  std::map<int, long> changed;
  std::map<int, std::map<int, long>> became;
  for (size_t i = 0; i < inks.size(); ++i) {
    if (!inks[i]) continue;
    if (LabDistance(ToRgb(reference.pixels[i]), ToRgb(stacked.pixels[i])) <= MERGE_DISTANCE)
      continue;
    ++changed[inks[i]];
    ++became[inks[i]][NearestIndex(ToRgb(stacked.pixels[i]))];
  }
  for (auto [ink, count] : changed) {
    if (count <= detailLimit) continue;
    auto most = std::max_element(became[ink].begin(), became[ink].end(),
                                 [](auto& a, auto& b) { return a.second < b.second; });
    out.push_back(entry.Where() + ": " + std::to_string(count) + " px of the drawing's " +
                  Palette()[size_t(ink - 1)].name + " show as " +
                  Palette()[size_t(most->first - 1)].name);
  }
  for (int c : colors) {
    Image layer = data.Layer(c, entry.frame);
    CheckLayerInk(layer, c, entry.frame, out);
    // From the shipped layer, not the bake's facts: where the player sees c, does the emoji too?
    std::vector<uint8_t> area(layer.pixels.size());
    for (size_t i = 0; i < area.size(); ++i) area[i] = Alpha(layer.pixels[i]) == 255;
    if (ShowsExactly(c, inks, lines, area)) report.exactColors.push_back(c);
  }
  std::tie(report.hiddenShare, report.hiddenEdges) = HiddenEdges(stacked, picture);
  if (report.hiddenShare > MAX_HIDDEN_EDGE_SHARE &&
      report.hiddenEdges > MIN_HIDDEN_EDGES * size / 512) {
    char text[160];
    std::snprintf(text, sizeof text,
                  ": the picture leaves %.0f %% of the icon's color edges undrawn, a plain shape "
                  "whose details are color only",
                  report.hiddenShare * 100);
    out.push_back(entry.Where() + text);
  }
  return report;
}

// The README's ramp table, between its two markers, must be the one the story file gives.
void CheckRampTable(const DataFolder& data, const std::string& readme, Problems& out) {
  const std::string begin = "<!-- ramp: made by the level maker -->\n", end = "<!-- /ramp -->";
  std::vector<uint8_t> bytes = ReadFile(readme);
  std::string text(bytes.begin(), bytes.end());
  size_t from = text.find(begin), to = text.find(end);
  std::string table = RampTable(ReadLevelFile(data.Root() + "/" + LevelFiles().front().levelFile));
  if (from == std::string::npos || to == std::string::npos || to < from)
    out.push_back(readme + ": no ramp table between \"" + begin.substr(0, begin.size() - 1) +
                  "\" and \"" + end + "\"");
  else if (text.substr(from + begin.size(), to - from - begin.size()) != table)
    out.push_back(readme + ": the ramp table is not the story's; the level maker's is:\n" + table);
}

}  // namespace

// --data <data folder> --lists <dir> --openmoji <color svg dir> [--threads n]
// [--metrics <tsv>: per icon, its inner line share and its nearest look-alike in a level file]
// [--readme <content README>: its ramp table must be the story's]
int CheckCommand(const Args& args) {
  Problems problems;
  DataFolder data(Arg(args, "data"));
  std::set<std::string> frames;
  CheckLevelFiles(data, frames, problems);
  CheckPractice(data, frames, problems);
  CheckResources(data, problems);

  std::vector<ListEntry> icons = AllIcons(Arg(args, "lists"));
  std::map<std::string, std::vector<int>> colors = ResultColorsByFrame(data.Root());
  std::vector<IconReport> reports(icons.size());
  std::atomic<size_t> next{0};
  auto work = [&] {
    DataFolder mine(data.Root());  // a package reader is not shared between threads
    for (size_t i; (i = next++) < icons.size();) {
      if (!colors.count(icons[i].frame)) continue;
      try {
        reports[i] = Examine(mine, icons[i], colors[icons[i].frame], Arg(args, "openmoji"));
      } catch (const std::exception& e) {
        reports[i].problems.push_back(icons[i].Where() + ": " + e.what());
      }
    }
  };
  unsigned threads = std::max(1u, std::min(4u, std::thread::hardware_concurrency()));
  if (auto it = args.find("threads"); it != args.end()) threads = unsigned(std::stoul(it->second));
  std::vector<std::thread> pool;
  for (unsigned t = 0; t < threads; ++t) pool.emplace_back(work);
  for (auto& t : pool) t.join();
  std::map<std::string, const IconReport*> byFrame;
  int compared = 0;
  for (size_t i = 0; i < icons.size(); ++i) {
    if (!colors.count(icons[i].frame)) continue;
    ++compared;
    byFrame[icons[i].frame] = &reports[i];
    problems.insert(problems.end(), reports[i].problems.begin(), reports[i].problems.end());
  }

  std::map<std::string, std::pair<double, std::string>> nearest;  // look-alike per frame
  for (auto& spec : LevelFiles()) {
    std::vector<LevelRecord> levels = ReadLevelFile(data.Root() + "/" + spec.levelFile);
    for (size_t position = 0; position < levels.size(); ++position) {
      const LevelRecord& level = levels[position];
      auto it = byFrame.find(level.frame);
      if (it == byFrame.end() || it->second->thumbnail.empty()) continue;
      DecoyRule rule = spec.story ? StoryDecoyRule(int(position)) : DecoyRule::FarOnly;
      for (auto& p : DecoyProblems(level, rule, it->second->exactColors))
        problems.push_back(std::string(spec.levelFile) + ": " + p);
      for (int c : level.availableColors) {
        if (std::count(level.resultColors.begin(), level.resultColors.end(), c)) continue;
        auto shown = it->second->shown.find(CanonicalIndex(c));
        if (shown != it->second->shown.end() && shown->second > it->second->detailLimit)
          problems.push_back(std::string(spec.levelFile) + ": " + level.frame + ": decoy " +
                             std::to_string(c) + " (" + Palette()[size_t(c - 1)].name +
                             ") is an ink the emoji shows on " + std::to_string(shown->second) +
                             " px");
      }
    }
    // Two pictures alike in one game: the player cannot tell which answer is asked.
    for (size_t a = 0; a < levels.size(); ++a)
      for (size_t b = a + 1; b < levels.size(); ++b) {
        auto ia = byFrame.find(levels[a].frame), ib = byFrame.find(levels[b].frame);
        if (ia == byFrame.end() || ib == byFrame.end() || ia->second->thumbnail.empty() ||
            ib->second->thumbnail.empty())
          continue;
        double d = ThumbnailDistance(ia->second->thumbnail, ib->second->thumbnail);
        for (auto* pair : {&levels[a].frame, &levels[b].frame}) {
          const std::string& other = pair == &levels[a].frame ? levels[b].frame : levels[a].frame;
          auto [n, fresh] = nearest.try_emplace(*pair, d, other);
          if (!fresh && d < n->second.first) n->second = {d, other};
        }
        if (d < MIN_PICTURE_DISTANCE && levels[a].resultColors != levels[b].resultColors)
          problems.push_back(std::string(spec.levelFile) + ": " + levels[a].frame + " and " +
                             levels[b].frame + ": the same picture with different answers");
      }
  }
  if (auto it = args.find("metrics"); it != args.end()) {
    std::string text = "frame\thidden_share\thidden_edges\tnearest\tdistance\n";
    for (auto& [frame, report] : byFrame) {
      auto n = nearest.find(frame);
      char line[300];
      std::snprintf(line, sizeof line, "%s\t%.4f\t%ld\t%s\t%.2f\n", frame.c_str(),
                    report->hiddenShare, report->hiddenEdges,
                    n == nearest.end() ? "-" : n->second.second.c_str(),
                    n == nearest.end() ? 0.0 : n->second.first);
      text += line;
    }
    WriteFile(it->second, text.data(), text.size());
  }
  if (auto it = args.find("readme"); it != args.end()) CheckRampTable(data, it->second, problems);
  for (auto& p : problems) std::fprintf(stderr, "content check: %s\n", p.c_str());
  std::printf(
      "content check: %zu icons in the level files, %d compared with their drawings, %zu "
      "problems\n",
      frames.size(), compared, problems.size());
  return problems.empty() ? 0 : 1;
}

}  // namespace tintwise::content
