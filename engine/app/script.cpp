/*
 * Turns the text of an automation script into commands, or into one error message that names the
 * line. parse_script cuts the text into lines and hands them to parse_script_line, which drops the
 * comment, looks the first word up in a table and lets read_arguments check the remaining words
 * and store them in the command. The helpers report failure as a string saying why, with "" for
 * success, and parse_script_line wraps that reason with the command's name and usage. Parsing
 * works on views into the caller's text, while a finished command holds its own copies, so it may
 * outlive that text.
 */
#include "engine/app/script.h"

#include <charconv>
#include <cmath>

#include "engine/core/compat.h"
#include "engine/core/log.h"

namespace engine {
namespace {

// Text of nothing but white space gives an empty view. '\r' is in the set, so lines from a file
// with CRLF endings parse like others.
std::string_view trim(std::string_view s) {
  const char* space = " \t\r\n";
  size_t begin = s.find_first_not_of(space);
  if (begin == std::string_view::npos) return {};
  return s.substr(begin, s.find_last_not_of(space) - begin + 1);
}

// Runs of spaces and tabs count as one separator, so no word is ever empty. The words point into
// `s`, and read_until relies on that to find where a word stood.
std::vector<std::string_view> split_words(std::string_view s) {
  std::vector<std::string_view> words;
  size_t i = 0;
  while (i < s.size()) {
    while (i < s.size() && (s[i] == ' ' || s[i] == '\t')) ++i;
    size_t start = i;
    while (i < s.size() && s[i] != ' ' && s[i] != '\t') ++i;
    if (i > start) words.push_back(s.substr(start, i - start));
  }
  return words;
}

// Takes the whole text or nothing: "10x" fails because parsing stops before the end, and so does
// "1.5" read into a whole number. from_chars accepts no leading '+', so it is removed first.
template <class Number>
bool parse_script_number(std::string_view text, Number& out) {
  if (text.starts_with('+')) text.remove_prefix(1);
  auto [end, ec] = compat::from_chars(text.data(), text.data() + text.size(), out);
  if (ec != std::errc() || end != text.data() + text.size()) return false;
  // from_chars also reads "inf" and "nan". A NaN would slip past the callers' `< 0` checks, and an
  // infinite wait would never end.
  if constexpr (std::is_floating_point_v<Number>) return std::isfinite(out);
  return true;
}

struct CommandDef {
  std::string_view name;
  CommandKind kind;
  std::string_view usage;
};

// The names must match exactly, case included. Table order is the order in which an
// unknown-command error lists them. A new entry also needs its case in read_arguments, or its
// arguments are dropped without an error.
constexpr CommandDef kCommands[] = {
    {"wait", CommandKind::Wait, "wait SECONDS"},
    {"frames", CommandKind::Frames, "frames N"},
    {"tap", CommandKind::Tap, "tap X Y"},
    {"down", CommandKind::Down, "down X Y"},
    {"up", CommandKind::Up, "up X Y"},
    {"move", CommandKind::Move, "move X Y"},
    {"press", CommandKind::Press, "press NAME"},
    {"until", CommandKind::Until, "until NAME visible|interactable SECONDS"},
    {"back", CommandKind::Back, "back"},
    {"key", CommandKind::Key, "key NAME"},
    {"screenshot", CommandKind::Screenshot, "screenshot FILE"},
    {"dump", CommandKind::Dump, "dump FILE|-"},
    {"echo", CommandKind::Echo, "echo TEXT"},
    {"hide", CommandKind::Hide, "hide"},
    {"show", CommandKind::Show, "show"},
    {"quit", CommandKind::Quit, "quit"},
};

std::string command_names() {
  std::string names;
  for (const CommandDef& c : kCommands) names += (names.empty() ? "" : ", ") + std::string(c.name);
  return names;
}

// A name path as press and until take it: names separated by single '/'; "" when it fits.
std::string check_path(const std::string& path) {
  // Any of these forms would leave an empty name somewhere in the path.
  if (path.starts_with('/') || path.ends_with('/') || path.find("//") != std::string::npos)
    return "expects names separated by single '/', not '" + path + "'";
  return "";
}

// until NAME visible|interactable SECONDS: the name may hold spaces, the last two words may not.
std::string read_until(ScriptCommand& cmd, const std::vector<std::string_view>& args,
                       std::string_view rest) {
  const char* usage = "expects a name, then visible or interactable, then a number of seconds";
  if (args.size() < 3) return usage;
  std::string_view condition = args[args.size() - 2];
  if (condition != "visible" && condition != "interactable") return usage;
  // The time limit may be 0 but not negative; a last word that is no number fails here too.
  if (!parse_script_number(args.back(), cmd.seconds) || cmd.seconds < 0)
    return "expects a time limit of 0 seconds or more, not '" + std::string(args.back()) + "'";
  cmd.interactable = condition == "interactable";
  // The name is whatever stands before the condition word, found by that word's offset, so `args`
  // and `rest` must view the same text. For "Main Menu/Play visible 10" the offset is 15, and
  // trimming the 15 characters before it leaves "Main Menu/Play", with inner spaces kept as
  // written.
  cmd.argument = std::string(trim(rest.substr(0, size_t(condition.data() - rest.data()))));
  return check_path(cmd.argument);
}

// Fills the command's arguments from `args`; returns why they do not fit, or "".
std::string read_arguments(ScriptCommand& cmd, const std::vector<std::string_view>& args,
                           std::string_view rest) {
  auto count_is = [&](size_t n) { return args.size() == n; };
  switch (cmd.kind) {
    case CommandKind::Wait:
      // The count is tested first, since args[0] does not exist when the command stands alone.
      if (!count_is(1) || !parse_script_number(args[0], cmd.seconds) || cmd.seconds < 0)
        return "expects a number of seconds of 0 or more";
      return "";
    case CommandKind::Frames:
      if (!count_is(1) || !parse_script_number(args[0], cmd.frames) || cmd.frames < 0)
        return "expects a whole number of frames of 0 or more";
      return "";
    case CommandKind::Tap:
    case CommandKind::Down:
    case CommandKind::Up:
    case CommandKind::Move:
      // Only the form is checked here: negative positions and ones beyond the canvas are accepted.
      if (!count_is(2) || !parse_script_number(args[0], cmd.x) ||
          !parse_script_number(args[1], cmd.y))
        return "expects two numbers X Y in logical coordinates";
      return "";
    case CommandKind::Press:
      if (args.empty()) return "expects the name of an object (A/B for B below A)";
      // `rest` is used rather than the joined words, so repeated spaces inside a name survive.
      cmd.argument = std::string(rest);  // names may hold spaces
      return check_path(cmd.argument);
    case CommandKind::Until:
      return read_until(cmd, args, rest);
    case CommandKind::Key:
      if (args.empty()) return "expects one key name, such as 3, H or Keypad 3";
      cmd.argument = std::string(rest);  // SDL's names may hold spaces ("Keypad 3")
      return "";
    case CommandKind::Screenshot:
    case CommandKind::Dump:
      if (args.empty()) return "expects a file name";
      // "-" means standard output for a dump, which is text; a screenshot has to go to a file.
      if (cmd.kind == CommandKind::Screenshot && rest == "-") return "expects a file name, not '-'";
      cmd.argument = std::string(rest);
      return "";
    case CommandKind::Echo:
      cmd.argument = std::string(rest);  // may be empty: an empty line
      return "";
    case CommandKind::Back:
    case CommandKind::Hide:
    case CommandKind::Show:
    case CommandKind::Quit:
      if (!args.empty()) return "takes no arguments";
      return "";
  }
  // Reached only by a kind that has no case above.
  return "";
}

}  // namespace

std::string script_error(int line_number, std::string_view what) {
  // The words of a line are quoted in the message: a 10 MB line must not make a 10 MB error.
  return "script line " + std::to_string(line_number) + ": " + log::excerpt(what, 400);
}

ParsedLine parse_script_line(std::string_view text, int line_number) {
  ParsedLine result;
  // The cut comes before anything else and knows no quoting or escape, so no argument, not even
  // the text of an echo, can contain '#'.
  if (size_t hash = text.find('#'); hash != std::string_view::npos) text = text.substr(0, hash);
  text = trim(text);
  // A blank or comment line gives neither a command nor an error, and ok() is true for it. Callers
  // must therefore test `command` before using it.
  if (text.empty()) return result;
  // The trimmed text is not empty, so words[0] exists and stands at its very start; the substr
  // that makes `rest` below depends on both.
  std::vector<std::string_view> words = split_words(text);
  const CommandDef* def = nullptr;
  for (const CommandDef& c : kCommands)
    if (c.name == words[0]) def = &c;
  if (!def) {
    result.error = script_error(line_number, "unknown command '" + log::excerpt(words[0], 40) +
                                                 "' (commands: " + command_names() + ")");
    return result;
  }
  ScriptCommand cmd;
  cmd.kind = def->kind;
  cmd.line = line_number;
  std::vector<std::string_view> args(words.begin() + 1, words.end());
  std::string_view rest = trim(text.substr(words[0].size()));
  if (std::string why = read_arguments(cmd, args, rest); !why.empty()) {
    result.error = script_error(line_number, std::string(def->name) + " " + why +
                                                 " (usage: " + std::string(def->usage) + ")");
    return result;
  }
  result.command = std::move(cmd);
  return result;
}

ParsedScript parse_script(std::string_view text) {
  ParsedScript script;
  int line_number = 0;
  while (!text.empty()) {
    // Without a further '\n', `end` is npos and the substr below takes all that is left, so a last
    // line needs no newline. "back\nquit" gives "back", then "quit", then the loop ends.
    size_t end = text.find('\n');
    std::string_view line = text.substr(0, end);
    text = end == std::string_view::npos ? std::string_view() : text.substr(end + 1);
    // Blank and comment lines are counted as well, so the numbers match those an editor shows.
    ParsedLine parsed = parse_script_line(line, ++line_number);
    if (!parsed.ok()) {
      script.error = parsed.error;
      return script;
    }
    if (parsed.command) script.commands.push_back(std::move(*parsed.command));
  }
  return script;
}

}  // namespace engine
