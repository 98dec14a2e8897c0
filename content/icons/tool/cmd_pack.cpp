// `pack`: every sprite the lists need, into the two packages of the data folder.
#include <nlohmann/json.hpp>

#include "codec.h"
#include "commands.h"
#include "lists.h"
#include "package.h"

namespace tintwise::content {

// --lists <dir> --icons <dir> --out <AssetBundles dir>
int PackCommand(const Args& args) {
  std::map<std::string, std::string> pictures, layers;
  for (auto& entry : AllIcons(Arg(args, "lists"))) {
    std::vector<uint8_t> text = ReadFile(Arg(args, "icons") + "/" + entry.frame + ".json");
    nlohmann::json facts = nlohmann::json::parse(text.begin(), text.end());
    for (auto& sprite : facts.at("sprites")) {
      std::string name = sprite.get<std::string>();
      (name.rfind("bn_", 0) == 0 ? pictures : layers)[name] = Arg(args, "icons") + "/" + name;
    }
  }
  WritePackage(Arg(args, "out") + "/bn_icons", pictures);
  WritePackage(Arg(args, "out") + "/guessed_icons_parts", layers);
  return 0;
}

}  // namespace tintwise::content
