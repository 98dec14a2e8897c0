/*
 * Checks the text-to-command parser at two levels: single lines, where the caller passes the line
 * number, and whole scripts, where the parser counts the lines itself. A parsed line has three
 * outcomes: a command, nothing at all for a blank or comment line, or an error text with no
 * command. Tables of input and expected result cover the first and last, and every failed check
 * prints something to identify its input. The later tests cover what single short lines can't
 * show: bounded error length, numbering across skipped lines, and where a script stops.
 */
#include <gtest/gtest.h>

#include "engine/app/script.h"

using engine::CommandKind;
using engine::parse_script;
using engine::parse_script_line;

namespace {

// Rows list all the value fields, so a command must also leave the ones it doesn't use at zero or
// empty: "tap 540 960" fails if it sets seconds or frames.
TEST(ScriptParser, ReadsEveryCommand) {
  struct Case {
    const char* line;
    CommandKind kind;
    double seconds;
    long frames;
    float x, y;
    const char* argument;
  };
  // Names may hold spaces, so "until Menu/Play Button interactable 0.5" has to give up its last
  // two words as condition and limit, leaving "Menu/Play Button". The last row mixes tabs,
  // repeated spaces, a trailing comment and the carriage return of a CRLF file.
  const Case cases[] = {
      {"wait 1.5", CommandKind::Wait, 1.5, 0, 0, 0, ""},
      {"wait 0", CommandKind::Wait, 0, 0, 0, 0, ""},
      {"frames 12", CommandKind::Frames, 0, 12, 0, 0, ""},
      {"tap 540 960", CommandKind::Tap, 0, 0, 540, 960, ""},
      {"down -10 2000.5", CommandKind::Down, 0, 0, -10, 2000.5f, ""},
      {"up 1 2", CommandKind::Up, 0, 0, 1, 2, ""},
      {"move 30.5 40", CommandKind::Move, 0, 0, 30.5f, 40, ""},
      {"key enter", CommandKind::Key, 0, 0, 0, 0, "enter"},
      {"key space", CommandKind::Key, 0, 0, 0, 0, "space"},
      {"press Play", CommandKind::Press, 0, 0, 0, 0, "Play"},
      {"press Menu/Play Button", CommandKind::Press, 0, 0, 0, 0, "Menu/Play Button"},
      {"back", CommandKind::Back, 0, 0, 0, 0, ""},
      {"key 3", CommandKind::Key, 0, 0, 0, 0, "3"},
      {"key Space", CommandKind::Key, 0, 0, 0, 0, "Space"},
      {"key Keypad 3", CommandKind::Key, 0, 0, 0, 0, "Keypad 3"},
      {"until Menu/Play visible 10", CommandKind::Until, 10, 0, 0, 0, "Menu/Play"},
      {"until Menu/Play Button interactable 0.5", CommandKind::Until, 0.5, 0, 0, 0,
       "Menu/Play Button"},
      {"screenshot out/a b.png", CommandKind::Screenshot, 0, 0, 0, 0, "out/a b.png"},
      {"dump -", CommandKind::Dump, 0, 0, 0, 0, "-"},
      {"dump state.json", CommandKind::Dump, 0, 0, 0, 0, "state.json"},
      {"echo main menu up", CommandKind::Echo, 0, 0, 0, 0, "main menu up"},
      {"echo", CommandKind::Echo, 0, 0, 0, 0, ""},
      {"hide", CommandKind::Hide, 0, 0, 0, 0, ""},
      {"show", CommandKind::Show, 0, 0, 0, 0, ""},
      {"quit", CommandKind::Quit, 0, 0, 0, 0, ""},
      {"  \ttap   3\t4   # trailing comment\r", CommandKind::Tap, 0, 0, 3, 4, ""},
  };
  for (const Case& c : cases) {
    engine::ParsedLine parsed = parse_script_line(c.line, 7);
    ASSERT_TRUE(parsed.ok()) << c.line << ": " << parsed.error;
    // Fatal, since the checks below dereference the command.
    ASSERT_TRUE(parsed.command) << c.line;
    EXPECT_EQ(parsed.command->kind, c.kind) << c.line;
    EXPECT_EQ(parsed.command->line, 7) << c.line;
    EXPECT_DOUBLE_EQ(parsed.command->seconds, c.seconds) << c.line;
    EXPECT_EQ(parsed.command->frames, c.frames) << c.line;
    EXPECT_FLOAT_EQ(parsed.command->x, c.x) << c.line;
    EXPECT_FLOAT_EQ(parsed.command->y, c.y) << c.line;
    EXPECT_EQ(parsed.command->argument, c.argument) << c.line;
    // The expected flag comes from the row's text, not from a column. A new row with that word
    // inside a name or an echo text would wrongly expect true.
    EXPECT_EQ(parsed.command->interactable,
              std::string(c.line).find("interactable") != std::string::npos)
        << c.line;
  }
}

TEST(ScriptParser, BlankAndCommentLinesAreNoCommand) {
  for (const char* line : {"", "   ", "\t", "# a comment", "   # indented comment", "\r"}) {
    engine::ParsedLine parsed = parse_script_line(line, 1);
    EXPECT_TRUE(parsed.ok()) << line;
    EXPECT_FALSE(parsed.command) << line;
  }
}

TEST(ScriptParser, MalformedLinesNameTheLineAndTheProblem) {
  struct Case {
    const char* line;
    const char* message_part;
  };
  // "wait nan" needs its own row because NaN compares false with everything, so a plain "less than
  // 0" test would let it through. The three slash rows put the empty name part first, in the
  // middle and last. In "until visible 10" the condition is present but no name is left before it.
  const Case cases[] = {
      {"jump 3", "unknown command 'jump'"},
      {"Wait 1", "unknown command 'Wait'"},
      {"wait", "wait expects a number"},
      {"wait soon", "wait expects a number"},
      {"wait -1", "wait expects"},
      {"wait 1 2", "wait expects"},
      {"wait nan", "wait expects"},
      {"frames 2.5", "frames expects a whole number"},
      {"frames -3", "frames expects"},
      {"frames", "frames expects"},
      {"tap 5", "tap expects two numbers"},
      {"tap 5 y", "tap expects two numbers"},
      {"tap 1 2 3", "tap expects"},
      {"down", "down expects"},
      {"up a b", "up expects"},
      {"move 1", "move expects two numbers"},
      {"press", "press expects the name"},
      {"press /Play", "single '/'"},
      {"press Menu//Play", "single '/'"},
      {"press Menu/", "single '/'"},
      {"until Play 10", "until expects a name, then visible or interactable"},
      {"until Play shown 10", "until expects a name, then visible or interactable"},
      {"until visible 10", "until expects a name"},
      {"until Play visible soon", "time limit of 0 seconds or more, not 'soon'"},
      {"until Play visible -1", "time limit"},
      {"until Menu//Play visible 1", "single '/'"},
      {"screenshot", "screenshot expects a file name"},
      {"screenshot -", "not '-'"},
      {"dump", "dump expects a file name"},
      {"quit now", "quit takes no arguments"},
      {"back 2", "back takes no arguments"},
      {"hide 30", "hide takes no arguments"},
      {"key", "key expects one key name"},
  };
  for (const Case& c : cases) {
    engine::ParsedLine parsed = parse_script_line(c.line, 42);
    ASSERT_FALSE(parsed.ok()) << c.line;
    EXPECT_FALSE(parsed.command) << c.line;
    EXPECT_TRUE(parsed.error.starts_with("script line 42: ")) << parsed.error;
    EXPECT_NE(parsed.error.find(c.message_part), std::string::npos)
        << c.line << " -> " << parsed.error;
  }
}

// Error texts quote the offending word, so a 10 MiB word must be cut before it is quoted. The
// three lines reach different errors: unknown command, bad name and bad number.
TEST(ScriptParser, AHugeBadLineGivesAShortError) {
  const std::string word(10 * 1024 * 1024, 'x');
  for (const std::string& line : {word, "press " + word + "//", "frames " + word}) {
    engine::ParsedLine parsed = parse_script_line(line, 7);
    ASSERT_FALSE(parsed.ok());
    // Prints just the first 100 characters, so a failure here doesn't flood the log with the whole
    // word.
    EXPECT_TRUE(parsed.error.starts_with("script line 7: ")) << parsed.error.substr(0, 100);
    EXPECT_LT(parsed.error.size(), 600u);
  }
}

// Skipped lines still count, so the three commands report 3, 5 and 6 instead of 1, 2 and 3. The
// last one also shows that text after the final newline is parsed.
TEST(ScriptParser, WholeScriptKeepsLineNumbersAcrossCommentsAndBlanks) {
  engine::ParsedScript script = parse_script(
      "# set-up\n"
      "\n"
      "wait 1\n"
      "   # indented\n"
      "tap 1 2\n"
      "quit");  // no final newline
  ASSERT_TRUE(script.ok()) << script.error;
  ASSERT_EQ(script.commands.size(), 3u);
  EXPECT_EQ(script.commands[0].line, 3);
  EXPECT_EQ(script.commands[1].line, 5);
  EXPECT_EQ(script.commands[2].line, 6);
}

TEST(ScriptParser, WholeScriptStopsAtTheFirstBadLine) {
  engine::ParsedScript script = parse_script("wait 1\n# fine\nframes x\njump\n");
  ASSERT_FALSE(script.ok());
  EXPECT_TRUE(script.error.starts_with("script line 3: ")) << script.error;
  EXPECT_EQ(script.commands.size(), 1u);
}

}  // namespace
