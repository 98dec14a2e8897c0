// Runs an automation script against the running app, between frames. The app calls
// before_frame() before every frame; the driver runs the commands that act at once (dump,
// screenshot, press ...) until one needs frames to pass (wait, frames, until, the up of a tap),
// and says whether to run a frame, to wait for more input, or to quit.
//
// Commands come from a parsed file, or line by line from a LineReader (standard input), so
// another program can play interactively: on the fixed-step clock the game then stands still
// between commands, which keeps an interactive run exactly repeatable.
#pragma once

#include <cstdio>
#include <deque>
#include <optional>
#include <string>
#include <vector>

#include <nlohmann/json.hpp>

#include "engine/app/line_reader.h"
#include "engine/app/script.h"
#include "engine/core/world.h"

namespace engine {

// What the driver needs from the app.
class ScriptHost {
 public:
  virtual ~ScriptHost() = default;
  virtual World& world() = 0;
  // A pointer edge at a logical canvas position, seen by the input system on the next frame.
  virtual void pointer(bool down, float x, float y) = 0;
  // The mouse moves to a logical position (hover), seen on the next frame.
  virtual void pointer_move(float x, float y) = 0;
  // Enter or Space goes down or up, seen on the next frame.
  virtual void submit_key(bool down) = 0;
  virtual void back() = 0;
  // A key press by name ("3", "H"), seen by the game on the next frame.
  virtual void key(const std::string& name) = 0;
  // Minimises the window or shows it again, as the player would.
  virtual void set_hidden(bool hidden) = 0;
  // Whether a frame has been drawn yet (a screenshot needs one).
  virtual bool has_frame() const = 0;
  virtual bool save_screenshot(const std::string& file, std::string* error) = 0;
  virtual nlohmann::json dump() = 0;
};

class ScriptDriver {
 public:
  enum class Step { RunFrame, Idle, Quit };

  explicit ScriptDriver(std::vector<ScriptCommand> commands);
  // Lines from `reader`. With `block` (the fixed-step clock) no frame runs while no command is
  // in progress; without it frames keep running while the driver waits for lines.
  ScriptDriver(LineReader& reader, bool block);

  // Called before every frame, and again after Idle. After Quit, see exit_status() and error().
  Step before_frame(ScriptHost& host);
  // The app rested `seconds` behind a hidden window instead of running the frame asked for: a
  // wait or an until counts them on the run's clock; a command that needs frames fails, as
  // none comes until the window shows again.
  void rested(double seconds);

  int exit_status() const { return error_.empty() ? 0 : 2; }
  const std::string& error() const { return error_; }
  // Where "dump -" writes (standard output; tests may redirect it).
  void set_dump_stream(std::FILE* stream) { dump_stream_ = stream; }

 private:
  enum class Next { Command, Wait, End, Failed };
  Next fetch(ScriptCommand& out);
  // Runs one command; false when it failed (error_ set) or asked to quit (quit_ set).
  bool start(const ScriptCommand& cmd, ScriptHost& host);
  bool busy(ScriptHost& host);
  bool fail(const ScriptCommand& cmd, const std::string& what);
  bool press(const ScriptCommand& cmd, ScriptHost& host);
  // The until in progress: false while it waits, true once it is met; a timeout fails the run.
  bool until_over(ScriptHost& host);
  bool dump(const ScriptCommand& cmd, ScriptHost& host);

  std::deque<ScriptCommand> commands_;
  LineReader* reader_ = nullptr;
  bool block_ = false;
  int line_number_ = 0;
  std::FILE* dump_stream_ = stdout;
  std::string error_;
  bool quit_ = false;

  // The command in progress.
  int line_ = 0;
  bool ran_frame_ = false;  // a frame ran since the last call
  long frames_left_ = 0;
  std::optional<double> wait_left_;                  // game seconds still to pass
  std::optional<std::pair<float, float>> up_after_;  // a tap's release, after its down frame
  struct Until {
    ScriptCommand cmd;
    double elapsed = 0;  // seconds of the run's clock since it began
  };
  std::optional<Until> until_;
  bool key_up_after_ = false;  // a key's release, after its down frame
};

}  // namespace engine
