// The automation script: one command per line, '#' starts a comment, blank lines are ignored.
//
//   wait 1.5            advance frames until 1.5 s of game time have passed
//   frames 10           advance 10 frames
//   tap 540 960         pointer down, then up on the next frame (logical 1080x1920 coordinates)
//   down 540 960        pointer down (held until an up)
//   up 540 960          pointer up
//   move 540 960        the mouse moves there (hover), then one frame
//   key enter           Enter (or "space") down, then up on the next frame
//   press Menu/Play     tap the centre of the first visible object "Play" below an object "Menu"
//   until Menu/Play interactable 10
//                       run frames until an object "Play" below "Menu" is visible and interactable
//                       ("visible" waits only for it to show); fail after 10 s of the run's clock
//   back                the back action (the Escape key)
//   key 3               a key press, by its name ("3", "H", "Space"), as the window reports it
//   screenshot out.png  save the last drawn frame
//   dump state.json     write the state as JSON; "dump -" prints it as one line on stdout
//   echo ready          print the rest of the line on stdout: a mark a watching process can time
//                       (a dump costs milliseconds to build; a mark costs nothing)
//   hide                minimise the window (the loop rests: while it is hidden "wait" counts
//                       the run's clock, no frame runs unless --run-when-hidden)
//   show                show the minimised window again
//   quit                stop with exit status 0
//
// parse_script_line() turns one line into a command; ScriptDriver (script_driver.h) runs them.
#pragma once

#include <optional>
#include <string>
#include <string_view>
#include <vector>

namespace engine {

enum class CommandKind {
  Wait,
  Frames,
  Tap,
  Down,
  Up,
  Move,
  Key,
  Press,
  Until,
  Back,
  Screenshot,
  Dump,
  Echo,
  Hide,
  Show,
  Quit
};

struct ScriptCommand {
  CommandKind kind = CommandKind::Quit;
  int line = 0;        // 1-based line number, for error messages
  double seconds = 0;  // wait; until: the time limit
  long frames = 0;     // frames
  float x = 0, y = 0;  // tap, down, up, move
  // press, until: the name path; key: the key's name; screenshot, dump: the file ("-": stdout);
  // echo: the text
  std::string argument;
  bool interactable = false;  // until: wait for interactable as well as visible
};

struct ParsedLine {
  std::optional<ScriptCommand> command;  // none for blank and comment lines, and on error
  std::string error;                     // "script line 3: ..." when the line is malformed
  bool ok() const { return error.empty(); }
};

ParsedLine parse_script_line(std::string_view text, int line_number);

struct ParsedScript {
  std::vector<ScriptCommand> commands;
  std::string error;  // the first malformed line's error; commands then holds those before it
  bool ok() const { return error.empty(); }
};

// A whole script at once (a file): stops at the first malformed line.
ParsedScript parse_script(std::string_view text);

// "script line N: what" — the shape of every script error, so runs can be grepped.
std::string script_error(int line_number, std::string_view what);

}  // namespace engine
