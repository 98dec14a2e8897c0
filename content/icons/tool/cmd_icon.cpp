// `icon` and `survey`: the per-drawing steps.
#include <nlohmann/json.hpp>

#include <cstdio>
#include <sstream>

#include "codec.h"
#include "commands.h"
#include "icon_art.h"
#include "svg.h"

namespace tintwise::content {

// --svg <color svg> --frame <name> --code <hexcode> --out <dir> --size <px> --format png|webp
int BakeIconCommand(const Args& args) {
  const std::string& frame = Arg(args, "frame");
  const std::string& out = Arg(args, "out");
  ImageFormat format = ParseFormat(Arg(args, "format"));
  IconArt art;
  try {
    art = BakeIcon(SvgDocument::Load(Arg(args, "svg")), std::stoi(Arg(args, "size")));
  } catch (const std::exception& e) {
    throw std::runtime_error("icon " + frame + " (" + Arg(args, "code") + "): " + e.what());
  }
  nlohmann::ordered_json facts;
  facts["frame"] = frame;
  facts["code"] = Arg(args, "code");
  facts["colors"] = art.colors;
  auto save = [&](const std::string& sprite, const Image& image) {
    std::string name = sprite + "." + Extension(format);
    std::vector<uint8_t> bytes = Encode(image, format);
    WriteFile(out + "/" + name, bytes.data(), bytes.size());
    facts["sprites"].push_back(name);
  };
  save("bn_" + frame, art.picture);
  for (size_t i = 0; i < art.colors.size(); ++i)
    save(std::to_string(art.colors[i]) + "_" + frame, art.layers[i]);
  for (auto& stat : art.stats)
    facts["inks"].push_back({{"index", stat.index},
                             {"visible_px", stat.visiblePixels},
                             {"merged_into", stat.mergedInto}});
  // The inks the emoji itself shows, which the level maker never offers as decoys.
  facts["shown_inks"] = nlohmann::ordered_json::array();
  for (auto [index, pixels] : art.shown)
    if (pixels > long(DETAIL_SHARE * art.full.width * art.full.height))
      facts["shown_inks"].push_back(index);
  // The result colors the emoji shows in that very ink: the only ones a near shade may stand by.
  facts["exact_colors"] = art.exactColors;
  std::string text = facts.dump(1) + "\n";
  WriteFile(out + "/" + frame + ".json", text.data(), text.size());
  return 0;
}

// --openmoji <color svg dir> --codes <file with one hexcode a line> --size <px>
// Prints "code colors" per drawing ("code error" when it cannot be an icon).
int SurveyCommand(const Args& args) {
  std::vector<uint8_t> list = ReadFile(Arg(args, "codes"));
  std::stringstream codes(std::string(list.begin(), list.end()));
  int size = std::stoi(Arg(args, "size"));
  for (std::string code; codes >> code;) {
    try {
      IconArt art = BakeIcon(SvgDocument::Load(Arg(args, "openmoji") + "/" + code + ".svg"), size);
      std::printf("%s", code.c_str());
      for (int c : art.colors) std::printf(" %d", c);
      std::printf("\n");
    } catch (const std::exception& e) {
      std::printf("%s error\n", code.c_str());
    }
    std::fflush(stdout);
  }
  return 0;
}

}  // namespace tintwise::content
