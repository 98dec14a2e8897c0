/*
 * Turns command-line arguments into an AppOptions and writes the help text, both from one table of
 * options. The parser looks an argument up in the table, finds its value and hands that to the
 * row's setter, which checks it and stores it. A setter answers with an empty string or a reason,
 * and the parser wraps the reason into the error it returns. Nothing here prints or exits: the
 * caller acts on the error, help and version results. A new row in the table is therefore parsed
 * and listed in the help with no other change.
 */
#include "engine/app/app_options.h"

#include <charconv>
#include <cmath>
#include <functional>
#include <sstream>

#include "engine/core/compat.h"

namespace engine {
namespace {

constexpr int kMaxWindowSide = 16384;
// The help message of --fixed-step spells this bound out as 0.0001, so change the two together.
constexpr double kMinFixedStep = 1e-4;

// Succeeds only when the whole text is a number: "0.5s" stops at the "s", so end falls short and
// it is refused.
bool parse_double(std::string_view text, double& out) {
  auto [end, ec] = compat::from_chars(text.data(), text.data() + text.size(), out);
  return ec == std::errc() && end == text.data() + text.size();
}

template <class Int>
bool parse_int(std::string_view text, Int& out) {
  // The empty test must come first, since front() on an empty view is undefined. Refusing signs
  // here keeps "-5" out for signed types too.
  if (text.empty() || text.front() == '+' || text.front() == '-') return false;
  auto [end, ec] = compat::from_chars(text.data(), text.data() + text.size(), out);
  return ec == std::errc() && end == text.data() + text.size();
}

// "WxH" with both sides in 1..kMaxWindowSide.
bool parse_size(std::string_view text, int& width, int& height) {
  // Splits at the first 'x': "540x960" gives 540 and 960, while "540x960x2" fails because "960x2"
  // is not wholly a number. The width may already be written when this returns false.
  size_t x = text.find('x');
  if (x == std::string_view::npos) return false;
  if (!parse_int(text.substr(0, x), width) || !parse_int(text.substr(x + 1), height)) return false;
  return width > 0 && height > 0 && width <= kMaxWindowSide && height <= kMaxWindowSide;
}

// Stores a value and returns an empty string, or returns why the value is not acceptable.
using OptionSetter = std::function<std::string(AppOptions&, std::string_view)>;

struct OptionDef {
  std::string_view name;
  // Also the placeholder shown in the help and in the "needs a value" error.
  std::string_view value_name;  // empty: a flag that takes no value
  std::string_view help;
  OptionSetter set;
};

// Built once, on the first call, and kept until the program ends, so pointers to its rows stay
// valid. The order of the rows is their order in the help.
const std::vector<OptionDef>& option_table() {
  static const std::vector<OptionDef> table = {
      {"--headless", "", "draw into memory instead of a window (no display needed)",
       [](AppOptions& o, std::string_view) {
         o.headless = true;
         return std::string();
       }},
      {"--fixed-step", "SECONDS",
       "advance game and real time by exactly SECONDS each frame, as fast as possible",
       [](AppOptions& o, std::string_view v) {
         // The finite test matters for NaN, which compares false with both bounds and would slip
         // through them.
         double step = 0;
         // Below a tenth of a millisecond the clock hardly moves: a timed script never ends.
         if (!parse_double(v, step) || !std::isfinite(step) || step < kMinFixedStep || step > 10)
           return std::string("expects a number of seconds from 0.0001 to 10");
         o.fixed_step = step;
         return std::string();
       }},
      {"--seed", "N", "seed the random generator with the integer N (0 or more)",
       [](AppOptions& o, std::string_view v) {
         // A number too large for 64 bits fails to parse and gets the same message as a malformed
         // one.
         uint64_t seed = 0;
         if (!parse_int(v, seed)) return std::string("expects a whole number of 0 or more");
         o.seed = seed;
         return std::string();
       }},
      {"--data-dir", "DIR", "keep the user data (store, logs) in DIR",
       [](AppOptions& o, std::string_view v) {
         o.data_dir = std::filesystem::path(v);
         return std::string();
       }},
      {"--app-data", "DIR", "read the game's data folder (levels, packages, sounds) from DIR",
       [](AppOptions& o, std::string_view v) {
         o.app_data = std::filesystem::path(v);
         return std::string();
       }},
      {"--script", "FILE", "play the commands of FILE, or of standard input with '-'",
       [](AppOptions& o, std::string_view v) {
         o.script = std::string(v);
         return std::string();
       }},
      {"--window", "WxH", "window size in pixels, e.g. 540x960 (also the headless image size)",
       [](AppOptions& o, std::string_view v) {
         if (!parse_size(v, o.window_width, o.window_height))
           return std::string("expects WIDTHxHEIGHT in pixels, e.g. 540x960");
         o.window_given = true;
         return std::string();
       }},
      {"--fullscreen", "", "start in borderless fullscreen (F11 or Alt+Enter toggles)",
       [](AppOptions& o, std::string_view) {
         o.fullscreen = true;
         // Counts as a window choice, as --window does, but leaves the width and height alone.
         o.window_given = true;
         return std::string();
       }},
      {"--run-when-hidden", "", "keep the game's clock and sound going while minimised",
       [](AppOptions& o, std::string_view) {
         o.pause_when_hidden = false;
         return std::string();
       }},
      {"--scene", "NAME", "open the registered scene NAME instead of the game's start (gallery)",
       [](AppOptions& o, std::string_view v) {
         o.scene = std::string(v);
         return std::string();
       }},
      {"--demo", "", "start the engine's widget demo scene instead of the game",
       [](AppOptions& o, std::string_view) {
         o.demo = true;
         return std::string();
       }},
  };
  return table;
}

const OptionDef* find_option(std::string_view name) {
  for (const OptionDef& def : option_table())
    if (def.name == name) return &def;
  return nullptr;
}

}  // namespace

// Later arguments win over earlier ones and over `defaults`. After an error the options keep what
// was set before the failing argument, so look at the error first.
ParsedOptions parse_app_options(const std::vector<std::string>& args, AppOptions defaults) {
  ParsedOptions result;
  result.options = std::move(defaults);
  // Returns a copy of the result, so a call site can report and leave in one statement.
  auto fail = [&](std::string why) {
    result.error = std::move(why) + " (see --help)";
    return result;
  };
  for (size_t i = 0; i < args.size(); ++i) {
    std::string_view arg = args[i];
    if (arg == "--help" || arg == "-h") {
      // Parsing goes on after this, so a bad argument further along still sets the error.
      result.help = true;
      continue;
    }
    if (arg == "--version") {
      result.version = true;
      continue;
    }
    std::string_view name = arg;
    std::optional<std::string_view> inline_value;
    // Cuts at the first '=', so "--data-dir=a=b" has the value "a=b".
    if (size_t eq = arg.find('='); arg.starts_with("--") && eq != std::string_view::npos) {
      name = arg.substr(0, eq);
      inline_value = arg.substr(eq + 1);
    }
    const OptionDef* def = find_option(name);
    if (!def) {
      if (!arg.starts_with("-")) return fail("unexpected argument '" + std::string(arg) + "'");
      return fail("unknown option '" + std::string(name) + "'");
    }
    std::string_view value;
    if (def->value_name.empty()) {
      // The optional tells "--demo=" from "--demo": an empty inline value is refused too.
      if (inline_value) return fail(std::string(name) + " takes no value");
    } else if (inline_value) {
      value = *inline_value;
    } else if (i + 1 < args.size()) {
      // Takes the next argument even if it starts with a dash, which is what lets "--script -"
      // work. The increment keeps the loop from reading it again as an option.
      value = args[++i];
    } else {
      return fail(std::string(name) + " needs a value: " + std::string(name) + " " +
                  std::string(def->value_name));
    }
    // Catches "--scene=" and a quoted empty argument, so setters that store text unchecked never
    // get an empty one.
    if (!def->value_name.empty() && value.empty())
      return fail(std::string(name) + " needs a non-empty " + std::string(def->value_name));
    // For "--seed abc" the pieces join as: --seed expects a whole number of 0 or more, not 'abc'
    // (see --help).
    if (std::string why = def->set(result.options, value); !why.empty())
      return fail(std::string(name) + " " + why + ", not '" + std::string(value) + "'");
  }
  return result;
}

std::string app_options_help(std::string_view program) {
  std::ostringstream out;
  out << "Usage: " << program << " [options]\n\nOptions:\n";
  auto row = [&](std::string left, std::string_view help) {
    // Pads to 24 columns, or to two spaces past a longer name: "--seed N" has 8 characters and
    // gets 16 spaces.
    left.resize(std::max<size_t>(left.size() + 2, 24), ' ');
    out << "  " << left << help << '\n';
  };
  for (const OptionDef& def : option_table()) {
    std::string left(def.name);
    if (!def.value_name.empty()) left.append(" ").append(def.value_name);
    row(left, def.help);
  }
  // These two are added by hand because the parser handles them before it looks in the table.
  row("--help", "print this list and exit");
  row("--version", "print the version and exit");
  out << "\nScript commands (one per line, '#' starts a comment):\n"
         "  wait SECONDS, frames N, tap X Y, down X Y, up X Y, move X Y, key NAME,\n"
         "  press NAME (or A/B), back, until NAME visible|interactable SECONDS,\n"
         "  screenshot FILE, dump FILE, dump -, echo TEXT, hide, show, quit\n"
         "Coordinates are logical: 0..1080 across, 0..1920 down.\n";
  return out.str();
}

// Drops the folders, so "bin/game" gives "game". An empty path, or one ending in a separator, has
// no file name and gets the fallback.
std::string program_name(std::string_view argv0) {
  std::string name = std::filesystem::path(argv0).filename().string();
  return name.empty() ? "tintwise" : name;
}

}  // namespace engine
