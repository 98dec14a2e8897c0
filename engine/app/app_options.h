// The game binary's command line. parse_app_options() is pure (no I/O, no exit), so tests can
// run tables of command lines through it; app_main() in app.h prints and exits on its result.
//
//   tintwise --headless --fixed-step 0.0166667 --seed 7 --script play.txt
//
// Every option takes its value either as the next argument or after '=' (--seed=7).
#pragma once

#include <cstdint>
#include <filesystem>
#include <optional>
#include <string>
#include <string_view>
#include <vector>

namespace engine {

// Exit status for a malformed command line or script.
constexpr int kExitUsage = 2;
// Another copy of the game is running on the same user data folder; this one did not start.
constexpr int kExitInUse = 3;

struct AppOptions {
  bool headless = false;              // draw into memory, open no window
  std::optional<double> fixed_step;   // seconds per frame; none: the real clock
  std::optional<uint64_t> seed;       // none: seeded from the clock
  std::filesystem::path data_dir;     // user data (store, logs); empty: the platform default
  std::filesystem::path app_data;     // the read-only data folder
  std::optional<std::string> script;  // a file name, or "-" for standard input
  int window_width = 540;             // window size (also the headless image size)
  int window_height = 960;
  bool fullscreen = false;
  bool window_given = false;  // --window or --fullscreen came on the command line
  // While the window is minimised or hidden, the loop sleeps and the game's clock and sound
  // pause; --run-when-hidden keeps the game running behind it, at the background rate.
  bool pause_when_hidden = true;
  std::string scene;  // a registered scene to open instead of the start scene; empty: the start
  bool demo = false;  // start the engine's widget demo instead of the game
  // Built-in pictures the start-up scene shows (Resources paths), decoded on the pictures worker
  // while the window opens instead of after it (set by the game, not the command line). Each
  // must be drawn no larger than its own size in logical units: it is decoded no larger than
  // the largest screen can show it.
  std::vector<std::string> startup_pictures;
  // The game's names (set by the game, not the command line): `title` names its window and what
  // it tells the player; `file_name` its user, log and installed data folders, its log file and
  // the start of its error lines.
  std::string title = "Game";
  std::string file_name = "game";
  // What --version prints after the program's name (set by the game, not the command line).
  std::string version;
  // The window's icon, an image file's bytes (PNG, SVG, ...); empty: the window system's own.
  std::string window_icon;
  // The window's class (X11 WM_CLASS, Wayland app id): the name of the game's desktop entry, so
  // a desktop matches the window to its menu entry and icon. Empty: SDL's (the program's name).
  std::string window_class;
};

struct ParsedOptions {
  AppOptions options;
  bool help = false;     // --help was given: print app_options_help() and exit 0
  bool version = false;  // --version was given: print the program's name and version, exit 0
  std::string error;     // non-empty: the command line was malformed; exit with kExitUsage
  bool ok() const { return error.empty(); }
};

// `args` excludes the program name. Options not given keep their value from `defaults`.
ParsedOptions parse_app_options(const std::vector<std::string>& args, AppOptions defaults = {});

// Lists every option with a line of explanation.
std::string app_options_help(std::string_view program);

// The name a program goes by in its --help and --version lines: the file name of argv[0], without
// the folder it was started from (which would put a build or install path into a manual page).
std::string program_name(std::string_view argv0);

}  // namespace engine
