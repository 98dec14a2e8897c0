// `check`: the content check of `make test`. Reads the data folder as the game does and reports
// every fault it finds, each naming its level file and icon.
#include <nlohmann/json.hpp>

#include <algorithm>
#include <cmath>
#include <cstdio>
#include <filesystem>
#include <map>
#include <random>
#include <set>

#include "codec.h"
#include "commands.h"
#include "data_folder.h"
#include "lists.h"
#include "palette.h"
#include "svg.h"

namespace tintwise::content {
namespace {

constexpr int STORY_MINIMUM = 500;  // 50 player levels of ten icons
constexpr int CHALLENGE_MINIMUM = 25;
// Stacked layers against OpenMoji's own rendering: merged slivers and edge pixels under the
// outline may differ, nothing else.
constexpr double MAX_MEAN_DIFFERENCE = 3.0;   // per channel, of 255
constexpr double MAX_BAD_PIXEL_SHARE = 0.01;  // pixels off by more than 64 in a channel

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
    int minimum = spec.story ? STORY_MINIMUM : CHALLENGE_MINIMUM;
    if (int(levels.size()) < minimum)
      out.push_back(std::string(spec.levelFile) + ": " + std::to_string(levels.size()) +
                    " icons, fewer than " + std::to_string(minimum));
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
}

// The most common opaque color of a layer, leaving out its black line art, must be its own ink:
// catches a layer filed under the wrong index.
void CheckLayerInk(const Image& layer, int color, const std::string& frame, Problems& out) {
  std::map<uint32_t, long> counts;
  for (uint32_t p : layer.pixels)
    if (Alpha(p) == 255 && (p != 0xff000000u || color == 1)) ++counts[p];
  if (counts.empty()) {
    out.push_back(frame + ": layer " + std::to_string(color) + " is empty");
    return;
  }
  uint32_t p = std::max_element(counts.begin(), counts.end(), [](auto& a, auto& b) {
                 return a.second < b.second;
               })->first;
  Rgb ink{uint8_t(p >> 16), uint8_t(p >> 8), uint8_t(p)};
  if (LabDistance(ink, IndexColor(color)) > 3)
    out.push_back(frame + ": layer " + std::to_string(color) + " is mostly " + ToHex(ink) +
                  ", not " + ToHex(IndexColor(color)));
}

void CompareWithDrawing(const DataFolder& data, const ListEntry& entry,
                        const std::vector<int>& colors, const std::string& openmoji,
                        Problems& out) {
  Image picture = data.Picture(entry.frame);
  Image reference = Flatten(
      SvgDocument::Load(openmoji + "/" + entry.code + ".svg").Render(picture.width), 0xffffff);
  std::vector<int> forward = colors, backward(colors.rbegin(), colors.rend());
  for (auto* order : {&forward, &backward}) {
    Image stacked = Flatten(data.Stacked(entry.frame, *order), 0xffffff);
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
    if (mean > MAX_MEAN_DIFFERENCE || share > MAX_BAD_PIXEL_SHARE) {
      char text[160];
      std::snprintf(
          text, sizeof text,
          ": stacked layers differ from the drawing (mean %.2f, %.2f %% of pixels far off)", mean,
          share * 100);
      out.push_back(entry.Where() + text);
      break;  // the other order would only say the same
    }
  }
  for (int c : colors) CheckLayerInk(data.Layer(c, entry.frame), c, entry.frame, out);
}

std::map<std::string, std::vector<int>> ResultColorsByFrame(const std::string& root) {
  std::map<std::string, std::vector<int>> colors;
  for (auto& spec : LevelFiles())
    for (auto& level : ReadLevelFile(root + "/" + spec.levelFile))
      colors[level.frame] = level.resultColors;
  return colors;
}

}  // namespace

// --data <data folder> --lists <dir> --openmoji <color svg dir> --sample <icons to compare>
int CheckCommand(const Args& args) {
  Problems problems;
  DataFolder data(Arg(args, "data"));
  std::set<std::string> frames;
  CheckLevelFiles(data, frames, problems);
  CheckPractice(data, frames, problems);
  CheckResources(data, problems);

  std::vector<ListEntry> icons = AllIcons(Arg(args, "lists"));
  std::map<std::string, std::vector<int>> colors = ResultColorsByFrame(data.Root());
  size_t sample = std::stoul(Arg(args, "sample"));
  size_t stride = std::max<size_t>(1, icons.size() / std::max<size_t>(1, sample));
  int compared = 0;
  for (size_t i = 0; i < icons.size(); i += stride) {
    if (!colors.count(icons[i].frame)) continue;
    try {
      CompareWithDrawing(data, icons[i], colors[icons[i].frame], Arg(args, "openmoji"), problems);
    } catch (const std::exception& e) {
      problems.push_back(icons[i].Where() + ": " + e.what());
    }
    ++compared;
  }
  for (auto& p : problems) std::fprintf(stderr, "content check: %s\n", p.c_str());
  std::printf(
      "content check: %zu icons in the level files, %d compared with their drawings, %zu "
      "problems\n",
      frames.size(), compared, problems.size());
  return problems.empty() ? 0 : 1;
}

}  // namespace tintwise::content
