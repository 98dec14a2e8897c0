// Tintwise: the game's entry point. The command line and the frame loop live in engine/app, the
// online services' options in engine/services; the game's scenes and managers in game/.
#include <cstdio>
#include <string>
#include <vector>

#include "engine/app/app.h"
#include "engine/services/services_settings.h"
#include "game/configs/GameNames.h"
#include "game/scenes/GameScenes.h"
#include "game_identity.h"

int main(int argc, char** argv) {
  const std::string program = engine::program_name(argc > 0 ? argv[0] : "");
  const std::vector<std::string> args(argv + (argc > 0 ? 1 : 0), argv + argc);

  // The service options are checked first and taken out; the engine parses the rest.
  std::vector<std::string> appArgs = args;
  engine::services::ServicesSettings probe;
  if (std::string error = engine::services::take_services_options(appArgs, probe); !error.empty()) {
    std::fprintf(stderr, "%s: %s\n", program.c_str(), error.c_str());
    return engine::kExitUsage;
  }
  engine::AppOptions defaults;
  defaults.title = Tintwise::Configs::kGameTitle;
  defaults.file_name = Tintwise::Configs::kGameFileName;
  defaults.version = Tintwise::kVersion;
  defaults.window_class = Tintwise::kAppId;
  defaults.window_icon = Tintwise::kIconSvg;
  defaults.startup_pictures = Tintwise::Scenes::StartupPictures();
  engine::ParsedOptions parsed = engine::parse_app_options(appArgs, defaults);
  if (!parsed.ok()) {
    std::fprintf(stderr, "%s: %s\n", program.c_str(), parsed.error.c_str());
    return engine::kExitUsage;
  }
  if (parsed.help) {
    std::fputs(engine::app_options_help(program).c_str(), stdout);
    std::fputs(engine::services::services_options_help().c_str(), stdout);
    return 0;
  }
  if (parsed.version) {
    std::printf("%s %s\n", program.c_str(), Tintwise::kVersion);
    return 0;
  }
  return engine::run_app(parsed.options,
                         [&args](engine::App& app) { Tintwise::Scenes::RegisterGame(app, args); });
}
