/*
 * Runs script commands against a ScriptHost, one step per turn of the app's loop. before_frame()
 * first lets busy() finish the command in progress, then fetches and starts commands until one
 * needs a frame, the input runs dry or the script stops. start() acts on the host at once and
 * leaves what remains in wait_left_, frames_left_, until_, up_after_ and key_up_after_, which
 * busy() works off after each frame. Time that passes without a frame comes in through rested(). A
 * failure is kept in error_, and the next check of it ends the run.
 */
#include "engine/app/script_driver.h"

#include <cctype>
#include <filesystem>
#include <fstream>
#include <sstream>

#include "engine/app/object_view.h"
#include "engine/core/json.h"
#include "engine/ui/input.h"
#include "engine/ui/selectable.h"

namespace engine {
namespace {

// Passed to the reader when the driver blocks for input. If no line has come, before_frame()
// returns Step::Idle, so the app's loop gets its turn between polls.
constexpr int kBlockingPollMs = 50;
// Fixed steps add up with rounding errors: 60 steps of 1/60 may fall short of 1 by ~1e-15.
constexpr double kTimeEpsilon = 1e-7;

std::string lowered(const std::string& name) {
  std::string lower;
  // std::tolower is undefined for negative values other than EOF, which a plain char above 127 can
  // be; hence the cast.
  for (char c : name) lower += char(std::tolower(static_cast<unsigned char>(c)));
  return lower;
}

bool is_submit_key(const std::string& name) {
  const std::string lower = lowered(name);
  return lower == "enter" || lower == "return" || lower == "space";
}

// A press at the centre of `object` would go to its own control: nothing covers it (a loading
// screen over a menu leaves the menu's buttons interactable but out of reach).
bool reachable(const World& world, const Object& object, const ObjectView& view) {
  const auto* input = world.service<ui::Input>();
  const auto* control = object.get_component<ui::Selectable>();
  if (!input || !view.rect) return true;  // nothing to hit-test with: the flag decides
  // This is the same point press() taps, so an "until ... interactable" that ends here vouches for
  // the press after it. An object without a Selectable of its own does not count as reachable.
  return control && input->control_at({view.rect->center_x(), view.rect->center_y()}) == control;
}

}  // namespace

ScriptDriver::ScriptDriver(std::vector<ScriptCommand> commands)
    : commands_(commands.begin(), commands.end()) {}

// The reader is kept by address, so it has to outlive the driver.
ScriptDriver::ScriptDriver(LineReader& reader, bool block) : reader_(&reader), block_(block) {}

// The result is false in every case, so a command can end with `return fail(...)` and start()
// passes the stop on.
bool ScriptDriver::fail(const ScriptCommand& cmd, const std::string& what) {
  error_ = script_error(cmd.line, what);
  return false;
}

// `out` is filled only with Next::Command. Queued commands go first, even with a reader:
// before_frame() puts a postponed screenshot back there.
ScriptDriver::Next ScriptDriver::fetch(ScriptCommand& out) {
  if (!commands_.empty()) {
    out = std::move(commands_.front());
    commands_.pop_front();
    return Next::Command;
  }
  if (!reader_) return Next::End;
  while (true) {
    if (reader_->finished()) return Next::End;
    std::optional<std::string> line = reader_->next_line(block_ ? kBlockingPollMs : 0);
    // The input may have ended during the call, so finished() is asked again to tell an end from a
    // pause.
    if (!line) return reader_->finished() ? Next::End : Next::Wait;
    ParsedLine parsed = parse_script_line(*line, ++line_number_);
    if (!parsed.ok()) {
      error_ = parsed.error;
      return Next::Failed;
    }
    if (parsed.command) {
      out = std::move(*parsed.command);
      return Next::Command;
    }
  }
}

// Advances the command in progress by the frame that just ran; true while it needs more frames.
bool ScriptDriver::busy(ScriptHost& host) {
  // Only a frame that before_frame() granted to a command is charged to it, and only once.
  if (ran_frame_) {
    ran_frame_ = false;
    const Time& time = host.world().time();
    // A paused game (time scale 0) still lets a wait end, on real time.
    if (wait_left_)
      *wait_left_ -= time.time_scale() > 0 ? time.delta_time() : time.unscaled_delta_time();
    if (frames_left_ > 0) --frames_left_;
    // Real time, so a game paused at time scale 0 cannot hold off the time limit.
    if (until_) until_->elapsed += time.unscaled_delta_time();
  }
  // until_over() also returns true on a timeout, so before_frame() looks at error_ after busy()
  // returns false.
  if (until_) return !until_over(host);
  if (wait_left_ && *wait_left_ > kTimeEpsilon) return true;
  wait_left_.reset();
  if (frames_left_ > 0) return true;
  // The second half of a tap: the press had its frame, now the release gets one. A tap therefore
  // takes two frames in all, and so does a submit key below.
  if (up_after_) {
    host.pointer(false, up_after_->first, up_after_->second);
    up_after_.reset();
    frames_left_ = 1;
    return true;
  }
  if (key_up_after_) {
    host.submit_key(false);
    key_up_after_ = false;
    frames_left_ = 1;
    return true;
  }
  return false;
}

void ScriptDriver::rested(double seconds) {
  // The granted frame did not run. Left set, the flag would make busy() charge an old frame's time
  // on top of `seconds`.
  ran_frame_ = false;
  if (wait_left_) {
    *wait_left_ -= seconds;
  } else if (until_) {
    until_->elapsed += seconds;
  } else if (error_.empty()) {
    // Frame counts and pending releases advance only with frames, so the script fails here instead
    // of hanging.
    error_ = script_error(line_, "no frame runs while the window is hidden (show it first)");
  }
}

ScriptDriver::Step ScriptDriver::before_frame(ScriptHost& host) {
  if (!error_.empty()) return Step::Quit;  // a command failed while the app rested
  // Commands that need no frame, such as echo, dump or "wait 0", run back to back within one call.
  while (!busy(host)) {
    if (!error_.empty()) return Step::Quit;  // a command failed while it ran
    ScriptCommand cmd;
    switch (fetch(cmd)) {
      case Next::Wait:
        // Without blocking, the game keeps running while no line is there. ran_frame_ stays false,
        // so the next command is not charged for this frame.
        return block_ ? Step::Idle : Step::RunFrame;
      case Next::End:
      case Next::Failed:
        return Step::Quit;
      case Next::Command:
        break;
    }
    if (cmd.kind == CommandKind::Screenshot && !host.has_frame()) {
      // Put at the front to keep the script's order. busy() then sees frames_left_ and asks for
      // the frame before the command is fetched again.
      commands_.push_front(std::move(cmd));  // draw the first frame, then take it
      frames_left_ = 1;
      continue;
    }
    if (!start(cmd, host)) return Step::Quit;
  }
  ran_frame_ = true;
  return Step::RunFrame;
}

// Returns false when the script must stop, either by quit or by a failure; only a failure sets
// error_.
bool ScriptDriver::start(const ScriptCommand& cmd, ScriptHost& host) {
  line_ = cmd.line;
  switch (cmd.kind) {
    case CommandKind::Wait:
      wait_left_ = cmd.seconds;
      return true;
    case CommandKind::Frames:
      frames_left_ = cmd.frames;
      return true;
    case CommandKind::Tap:
      host.pointer(true, cmd.x, cmd.y);
      frames_left_ = 1;
      // busy() sends the release at the same point once the frame with the press has run.
      up_after_ = {cmd.x, cmd.y};
      return true;
    case CommandKind::Down:
    case CommandKind::Up:
      host.pointer(cmd.kind == CommandKind::Down, cmd.x, cmd.y);
      frames_left_ = 1;
      return true;
    case CommandKind::Move:
      host.pointer_move(cmd.x, cmd.y);
      frames_left_ = 1;
      return true;
    case CommandKind::Press:
      return press(cmd, host);
    case CommandKind::Until:
      // The command is copied, since `cmd` is a local of before_frame() and the wait outlives that
      // call. The first check comes from busy() before any frame, so an object that is already
      // there costs none.
      until_ = Until{cmd};
      return true;
    case CommandKind::Back:
      host.back();
      frames_left_ = 1;
      return true;
    case CommandKind::Key:
      // Enter and Space press the focused default button, as in the window; other keys go to
      // the game by name.
      if (is_submit_key(cmd.argument)) {
        host.submit_key(true);
        key_up_after_ = true;
      } else if (lowered(cmd.argument) == "escape") {
        host.back();
      } else {
        host.key(cmd.argument);
      }
      frames_left_ = 1;
      return true;
    case CommandKind::Screenshot: {
      std::string why;
      if (!host.save_screenshot(cmd.argument, &why))
        return fail(cmd, "screenshot " + cmd.argument + " failed: " + why);
      return true;
    }
    case CommandKind::Dump:
      return dump(cmd, host);
    case CommandKind::Echo:
      std::fprintf(dump_stream_, "%s\n", cmd.argument.c_str());
      // Output to a pipe is normally buffered; the flush lets a watching process see the line at
      // once.
      std::fflush(dump_stream_);
      return true;
    case CommandKind::Hide:
    case CommandKind::Show:
      host.set_hidden(cmd.kind == CommandKind::Hide);
      return true;
    case CommandKind::Quit:
      quit_ = true;
      return false;
  }
  return true;
}

// Looks once and does not wait, so an object that is still to appear needs an "until" first. A
// rect at 440, 900 of size 200 x 120 is tapped at 540, 960. Copying the command keeps its line
// number for errors.
bool ScriptDriver::press(const ScriptCommand& cmd, ScriptHost& host) {
  const Object* object = find_visible_object(host.world(), cmd.argument);
  if (!object) return fail(cmd, "press: no visible object '" + cmd.argument + "'");
  ObjectView view = view_object(*object);
  if (!view.rect)
    return fail(cmd, "press: '" + cmd.argument + "' has no rect on the canvas to press");
  ScriptCommand tap = cmd;
  tap.kind = CommandKind::Tap;
  tap.x = view.rect->center_x();
  tap.y = view.rect->center_y();
  return start(tap, host);
}

bool ScriptDriver::until_over(ScriptHost& host) {
  const ScriptCommand& cmd = until_->cmd;
  const World& world = host.world();
  const bool need_interactable = cmd.interactable;
  const Object* found = find_object(world, cmd.argument, [&](const ObjectView& view) {
    return view.visible && (!need_interactable || view.interactable.value_or(false));
  });
  if (found && (!need_interactable || reachable(world, *found, view_object(*found)))) {
    until_.reset();
    return true;
  }
  // Tested after the search, so a limit of 0 still gets one look: 0 + 1e-7 < 0 is false, and a
  // miss fails without running a frame.
  if (until_->elapsed + kTimeEpsilon < cmd.seconds) return false;
  // Say how far it got, so a failing run tells a missing object from a hidden or disabled one.
  const char* wanted = need_interactable ? "interactable" : "visible";
  std::ostringstream what;
  what << "until: ";
  // The tests go from the least progress to the most, and the first that fits names the cause.
  // This first search accepts inactive objects too, so "no object" means the name was not found at
  // all.
  if (!find_object(
          world, cmd.argument, [](const ObjectView&) { return true; }, true))
    what << "no object '" << cmd.argument << "' appeared";
  else if (!find_visible_object(world, cmd.argument))
    what << "'" << cmd.argument << "' was not visible";
  else if (found)
    what << "'" << cmd.argument << "' was interactable but covered: a press at its centre "
         << "would not reach it";
  else
    what << "'" << cmd.argument << "' was visible but not interactable";
  what << " within " << cmd.seconds << " s (waiting for it to be " << wanted << ")";
  fail(cmd, what.str());
  // `cmd` refers into until_, so the reset has to follow its last use.
  until_.reset();
  return true;
}

bool ScriptDriver::dump(const ScriptCommand& cmd, ScriptHost& host) {
  std::string text = dump_json(host.dump());
  if (cmd.argument == "-") {
    std::fprintf(dump_stream_, "%s\n", text.c_str());
    std::fflush(dump_stream_);
    return true;
  }
  std::filesystem::path path(cmd.argument);
  std::error_code ignored;  // a folder that cannot be made shows as the file failing below
  // For "out/state.json" this makes "out"; a bare file name has no parent to make.
  if (path.has_parent_path()) std::filesystem::create_directories(path.parent_path(), ignored);
  std::ofstream file(path, std::ios::trunc);
  file << text << '\n';
  file.close();
  // Checked after close(), which flushes: the stream's state then covers a failed open, write or
  // flush.
  if (!file) return fail(cmd, "dump: cannot write '" + cmd.argument + "'");
  return true;
}

}  // namespace engine
