/*
 * Runs a command-line tool from a table of named commands. The runner checks the command name,
 * gathers the options into a map and hands it to the command, which can fetch required ones
 * through the throwing lookup. Usage mistakes return 2, a thrown std::exception returns 1, and
 * otherwise the command's own result is returned.
 */
#include <cstdio>
#include <exception>
#include <functional>
#include <stdexcept>
#include <string>

#include "main.h"

namespace tintwise::content {

// The reference points into the map, so it must not outlive it.
const std::string& Arg(const Args& args, const std::string& name) {
  auto it = args.find(name);
  if (it == args.end()) throw std::runtime_error("missing option --" + name);
  return it->second;
}

int RunCommand(int argc, char** argv,
               const std::map<std::string, std::function<int(const Args&)>>& commands) {
  std::string self = argc > 0 ? argv[0] : "tool";
  // Without a slash, npos + 1 wraps to 0 and the whole name is kept.
  self = self.substr(self.find_last_of('/') + 1);
  if (argc < 2 || !commands.count(argv[1])) {
    std::fprintf(stderr, "usage: %s <command> --option value ...\ncommands:", self.c_str());
    for (auto& [name, _] : commands) std::fprintf(stderr, " %s", name.c_str());
    std::fprintf(stderr, "\n");
    return 2;
  }
  Args args;
  for (int i = 2; i < argc; ++i) {
    std::string key = argv[i];
    if (key.rfind("--", 0) != 0 || i + 1 >= argc) {
      std::fprintf(stderr, "%s: expected --option value, got '%s'\n", self.c_str(), argv[i]);
      return 2;
    }
    // The next word is taken as the value even if it starts with "--"; a repeated option keeps its
    // last value.
    args[key.substr(2)] = argv[++i];
  }
  try {
    return commands.at(argv[1])(args);
  } catch (const std::exception& e) {
    std::fprintf(stderr, "%s %s: error: %s\n", self.c_str(), argv[1], e.what());
    return 1;
  }
}

}  // namespace tintwise::content
