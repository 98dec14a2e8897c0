// `names`: the icons' names in every language the game offers, from the CLDR emoji
// annotations, into Resources/IconNames/<language>.json; a name CLDR does not give in a
// language is the English one, and is listed and counted.
#include <nlohmann/json.hpp>

#include <cctype>
#include <cstdio>
#include <filesystem>
#include <fstream>
#include <sstream>
#include <stdexcept>

#include "commands.h"
#include "icon_names.h"
#include "lists.h"

namespace tintwise::content {
namespace {

using Json = nlohmann::ordered_json;

// Empty pieces are skipped, so "en,,de" gives en and de, but spaces are not trimmed. The order is
// kept, and NamesCommand relies on English being first.
std::vector<std::string> SplitLanguages(const std::string& list) {
  std::vector<std::string> out;
  std::stringstream in(list);
  for (std::string code; std::getline(in, code, ',');)
    if (!code.empty()) out.push_back(code);
  if (out.empty() || out.front() != "en")
    throw std::runtime_error("--languages must start with en, the names' fallback");
  return out;
}

// red_apple -> RED APPLE: the name of an icon that not even English names.
std::string FrameWords(std::string frame) {
  // The cast matters: toupper is undefined for a negative char other than EOF.
  for (char& c : frame) c = c == '_' ? ' ' : char(std::toupper(static_cast<unsigned char>(c)));
  return frame;
}

// The folders are created first because ofstream does not make them.
void Write(const std::filesystem::path& path, const std::string& text) {
  std::filesystem::create_directories(path.parent_path());
  std::ofstream out(path, std::ios::binary);
  out << text;
  if (!out) throw std::runtime_error("cannot write " + path.string());
}

}  // namespace

// Goes through the same icons once per language. The English pass fills the map that later passes
// fall back on.
int NamesCommand(const Args& args) {
  const std::vector<ListEntry> icons = AllIcons(Arg(args, "lists"));
  const std::vector<std::string> languages = SplitLanguages(Arg(args, "languages"));
  const std::filesystem::path out(Arg(args, "out"));
  std::map<std::string, std::string> english;
  std::string report =
      "| language | icons | named by CLDR | English name instead |\n|---|---|---|---|\n";
  for (const std::string& language : languages) {
    const EmojiNames names = ReadCldrNames(Arg(args, "cldr"), language);
    Json file{{"language", language}, {"names", Json::object()}, {"english", Json::array()}};
    size_t own = 0;
    for (const ListEntry& icon : icons) {
      std::string name = FindName(names, icon.code);
      if (!name.empty()) {
        // Only a CLDR name is uppercased here, by the rules of its language; both fallbacks are
        // already in capitals.
        name = UpperCase(name, language);
        ++own;
      } else {
        // at() finds every frame because the English pass stored a name for each icon, even one
        // made from its frame.
        name = language == "en" ? FrameWords(icon.frame) : english.at(icon.frame);
        // In the English file this list holds the icons named from their frame instead.
        file["english"].push_back(icon.frame);
      }
      if (language == "en") english[icon.frame] = name;
      file["names"][icon.frame] = name;
    }
    Write(out / (language + ".json"), file.dump(1) + "\n");
    // The last column is the remainder: 200 icons with 190 named by CLDR leave 10.
    report += "| " + language + " | " + std::to_string(icons.size()) + " | " + std::to_string(own) +
              " | " + std::to_string(icons.size() - own) + " |\n";
    std::printf("icon names %s: %zu of %zu from CLDR\n", language.c_str(), own, icons.size());
  }
  // The table is written only when asked for, after all languages are done; the counts are printed
  // either way.
  if (args.count("report")) Write(Arg(args, "report"), report);
  return 0;
}

}  // namespace tintwise::content
