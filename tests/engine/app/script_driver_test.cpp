/*
 * Plays scripts through ScriptDriver against a test world and a fake host, and checks on which
 * frame each command takes effect. The play helpers take the place of the app's loop: they ask
 * before_frame what to do, then tick the world, rest or stop. The host writes down the calls it
 * gets with the frame count at that moment, so the timing can be read back afterwards. Later
 * fixtures add a scene that changes while the script waits, and a pipe that feeds the driver line
 * by line. Cases in one test share a world, so they compare frame counts before and after.
 */
#include <gtest/gtest.h>
#include <unistd.h>

#include <cstdio>
#include <optional>
#include <thread>

#include "engine/app/script_driver.h"
#include "engine/ui/canvas.h"
#include "engine/ui/image.h"
#include "engine/ui/rect_transform.h"
#include "engine/ui/selectable.h"
#include "support/world_fixture.h"

using engine::ScriptDriver;

namespace {

// Records what the driver asks of the app, with the frame count at the time.
class FakeHost : public engine::ScriptHost {
 public:
  explicit FakeHost(engine::World& world) : world_(world) {}
  engine::World& world() override { return world_; }
  void pointer(bool down, float x, float y) override {
    events.push_back({down ? "down" : "up", x, y, world_.time().frame_count()});
  }
  void pointer_move(float x, float y) override {
    events.push_back({"move", x, y, world_.time().frame_count()});
  }
  void submit_key(bool down) override {
    events.push_back({down ? "key down" : "key up", 0, 0, world_.time().frame_count()});
  }
  void back() override { events.push_back({"back", 0, 0, world_.time().frame_count()}); }
  void key(const std::string& name) override {
    events.push_back({"key " + name, 0, 0, world_.time().frame_count()});
  }
  void set_hidden(bool now) override {
    hidden = now;
    events.push_back({now ? "hide" : "show", 0, 0, world_.time().frame_count()});
  }
  bool hidden = false;
  // There is a frame as soon as the world has ticked once. The driver's handling of an early
  // screenshot depends on this answer.
  bool has_frame() const override { return world_.time().frame_count() > 0; }
  // Nothing is written to disk. Only the file name and the frame are kept, and the call reports
  // success.
  bool save_screenshot(const std::string& file, std::string*) override {
    screenshots.push_back({file, world_.time().frame_count()});
    return true;
  }
  // The smallest dump that still shows when it was taken, so tests can compare whole output lines.
  nlohmann::json dump() override {
    nlohmann::json out = {{"frame", world_.time().frame_count()}};
    if (!extra.is_null()) out["extra"] = extra;
    return out;
  }
  nlohmann::json extra;  // added to the dump when set

  struct Edge {
    std::string what;
    float x, y;
    uint64_t frame;  // frames run before the edge
  };
  std::vector<Edge> events;
  std::vector<std::pair<std::string, uint64_t>> screenshots;

 private:
  engine::World& world_;
};

class ScriptDriverTest : public testing_support::WorldTest {
 protected:
  // Runs the driver to its end the way the app does (resting a quarter second at a time while
  // the window is hidden); returns the exit status.
  int play(ScriptDriver& driver, int max_idle = 1000) {
    // Counts idle steps over the whole run and not only those in a row. Passing the limit returns
    // -1, which is no exit status the tests expect, so a driver that waits for input without end
    // fails the test and does not hang it.
    int idle = 0;
    while (true) {
      ScriptDriver::Step step = driver.before_frame(host);
      if (step == ScriptDriver::Step::Quit) return driver.exit_status();
      if (step == ScriptDriver::Step::Idle) {
        if (++idle > max_idle) return -1;
        // An idle step must not tick: the world stands still while the driver has no command.
        continue;
      }
      if (host.hidden) {
        // A hidden window runs no frame, so the driver has to be told how much time went by.
        // Without this a wait would not end.
        driver.rested(0.25);
        ++rests;
      } else {
        world.tick();
      }
    }
  }
  // Adds up over several plays. A test that checks it per case has to set it back to 0.
  int rests = 0;
  // The script is parsed whole before the first frame. The driver lives only in this call, so its
  // error is copied to the fixture for the test to read.
  int play(const std::string& text) {
    engine::ParsedScript script = engine::parse_script(text);
    EXPECT_TRUE(script.ok()) << script.error;
    ScriptDriver driver(script.commands);
    int status = play(driver);
    error = driver.error();
    return status;
  }

  uint64_t frames() const { return world.time().frame_count(); }

  engine::Object& add_widget(engine::Object& parent, const std::string& name, float x, float y,
                             float w, float h) {
    engine::Object& object = parent.create_child(name);
    auto& rect = object.add_component<engine::ui::RectTransform>();
    // With anchor and pivot both at 0, 0, the position is the rect's corner, so the centre a press
    // should hit is x + w / 2, y + h / 2.
    rect.set_anchor({0, 0});
    rect.pivot = {0, 0};
    rect.set_size({w, h});
    rect.set_anchored_position({x, y});
    object.add_component<engine::ui::Image>();
    return object;
  }

  // A rect that covers its parent, so children place in canvas coordinates.
  engine::Object& add_container(engine::Object& parent, const std::string& name) {
    engine::Object& object = parent.create_child(name);
    auto& rect = object.add_component<engine::ui::RectTransform>();
    // Anchors at opposite corners with no extra size stretch the rect over its parent.
    rect.set_anchors({0, 0}, {1, 1});
    rect.set_size_delta({0, 0});
    return object;
  }

  FakeHost host{world};
  std::string error;
};

TEST_F(ScriptDriverTest, FramesAndWaitsAdvanceExactlyOnTheFixedClock) {
  struct Case {
    const char* script;
    uint64_t frames;
  };
  // kStep is 1/60 s.
  const Case cases[] = {
      {"frames 0", 0},  {"frames 1", 1},         {"frames 25", 25},
      {"wait 1", 60},   {"wait 0.5", 30},        {"wait 0", 0},
      {"wait 0.02", 2}, {"wait 1\nwait 1", 120}, {"frames 3\nwait 0.05", 6},
  };
  for (const Case& c : cases) {
    uint64_t before = frames();
    ASSERT_EQ(play(c.script), 0) << c.script << ": " << error;
    EXPECT_EQ(frames() - before, c.frames) << c.script;
  }
}

TEST_F(ScriptDriverTest, WaitEndsOnRealTimeWhileTheGameIsPaused) {
  // Time scale 0 stops the game's own clock. The wait still takes 0.5 * 60 = 30 frames, so it must
  // be measured on unscaled time.
  world.time().set_time_scale(0);
  ASSERT_EQ(play("wait 0.5"), 0);
  EXPECT_EQ(frames(), 30u);
}

TEST_F(ScriptDriverTest, TapIsDownOnOneFrameAndUpOnTheNext) {
  // The two frames put the tap's down at 2 and its up at 3. The next down comes at 4, its own
  // frame and three more lead to 8, and back and the key follow at 9 and 10. The key H arrives as
  // a single event, which makes six in all.
  ASSERT_EQ(play("frames 2\ntap 10 20\ndown 5 6\nframes 3\nup 7 8\nback\nkey H\nquit"), 0) << error;
  ASSERT_EQ(host.events.size(), 6u);
  EXPECT_EQ(host.events[0].what, "down");
  EXPECT_EQ(host.events[0].frame, 2u);
  EXPECT_EQ(host.events[1].what, "up");
  EXPECT_EQ(host.events[1].frame, 3u);  // the frame after the down
  EXPECT_FLOAT_EQ(host.events[1].x, 10);
  EXPECT_FLOAT_EQ(host.events[1].y, 20);
  EXPECT_EQ(host.events[2].what, "down");
  EXPECT_EQ(host.events[2].frame, 4u);  // the tap's up had its own frame
  EXPECT_EQ(host.events[3].what, "up");
  EXPECT_EQ(host.events[3].frame, 8u);  // down's frame, then 3
  EXPECT_EQ(host.events[4].what, "back");
  EXPECT_EQ(host.events[4].frame, 9u);
  EXPECT_EQ(host.events[5].what, "key H");
  EXPECT_EQ(host.events[5].frame, 10u) << "back had its own frame";
}

TEST_F(ScriptDriverTest, MoveTakesOneFrameAndKeyIsDownOnOneFrameAndUpOnTheNext) {
  // The move uses frame 0, Enter goes down on 1 and up on 2, and back comes on 3. Enter reaches
  // the host as submit_key and Escape as back, not through key.
  ASSERT_EQ(play("move 3 4\nkey Enter\nkey Escape"), 0) << error;  // Escape is the back action
  ASSERT_EQ(host.events.size(), 4u);
  EXPECT_EQ(host.events[0].what, "move");
  EXPECT_FLOAT_EQ(host.events[0].x, 3);
  EXPECT_EQ(host.events[1].what, "key down");
  EXPECT_EQ(host.events[1].frame, 1u);
  EXPECT_EQ(host.events[2].what, "key up");
  EXPECT_EQ(host.events[2].frame, 2u);
  EXPECT_EQ(host.events[3].what, "back");
  EXPECT_EQ(host.events[3].frame, 3u);
}

TEST_F(ScriptDriverTest, ScreenshotBeforeAnyFrameDrawsOneFirst) {
  ASSERT_EQ(play("screenshot a.png\nframes 2\nscreenshot b.png"), 0) << error;
  ASSERT_EQ(host.screenshots.size(), 2u);
  // The first screenshot had to run a frame, so it is taken at 1. The second comes two frames
  // later at 3 and adds none.
  EXPECT_EQ(host.screenshots[0], std::make_pair(std::string("a.png"), uint64_t(1)));
  EXPECT_EQ(host.screenshots[1], std::make_pair(std::string("b.png"), uint64_t(3)));
}

TEST_F(ScriptDriverTest, QuitStopsTheScript) {
  ASSERT_EQ(play("frames 2\nquit\nframes 50"), 0);
  EXPECT_EQ(frames(), 2u);
}

TEST_F(ScriptDriverTest, BehindAHiddenWindowOnlyWaitsAndUntilsPassTime) {
  struct Case {
    const char* script;
    int rests;
    uint64_t frames;
    const char* error;  // "" when the script ends well
  };
  // Rests last a quarter second, so wait 1 takes 4 and the half-second limit takes 2. A command
  // that needs a frame gets one rest and then fails, because a hidden window will not run the
  // frame it waits for.
  const Case cases[] = {
      {"hide\nwait 1\nshow\nframes 2", 4, 2, ""},
      {"hide\nuntil Nothing visible 0.5", 2, 0, "script line 2: until: no object 'Nothing'"},
      {"frames 1\nhide\nframes 1", 1, 1, "script line 3: no frame runs while the window is hidden"},
      {"hide\ntap 1 2", 1, 0, "script line 2: no frame runs"},
  };
  for (const Case& c : cases) {
    SCOPED_TRACE(c.script);
    rests = 0;
    // The second case ends with the window still hidden, so this has to be put back before the
    // next script.
    host.hidden = false;
    const uint64_t before = frames();
    // An expected message means the script fails, and a failed script exits with status 2.
    EXPECT_EQ(play(c.script), *c.error ? 2 : 0);
    EXPECT_TRUE(error.starts_with(c.error)) << error;
    EXPECT_EQ(rests, c.rests);
    EXPECT_EQ(frames() - before, c.frames);
  }
}

TEST_F(ScriptDriverTest, PressTapsTheCentreOfTheFirstVisibleMatch) {
  engine::Object& canvas = scene->create_object("Canvas");
  canvas.add_component<engine::ui::Canvas>();
  engine::Object& other = add_container(canvas, "Other");
  engine::Object& menu = add_container(canvas, "Menu");
  add_widget(other, "Play", 0, 0, 10, 10);                       // not below Menu
  add_widget(menu, "Play", 100, 200, 50, 40).set_active(false);  // hidden
  engine::Object& group = add_container(menu, "Group");
  add_widget(group, "Play", 300, 400, 100, 60);  // below Menu, deeper

  // The path matches although Group stands between Menu and Play, and the hidden Play directly
  // under Menu is passed over. The centre of the match is 300 + 100 / 2 = 350 and 400 + 60 / 2 =
  // 430.
  ASSERT_EQ(play("press Menu/Play"), 0) << error;
  ASSERT_EQ(host.events.size(), 2u);
  EXPECT_FLOAT_EQ(host.events[0].x, 350);
  EXPECT_FLOAT_EQ(host.events[0].y, 430);
  EXPECT_EQ(host.events[1].what, "up");

  host.events.clear();
  ASSERT_EQ(play("press Play"), 0) << error;  // the first in hierarchy order
  EXPECT_FLOAT_EQ(host.events.at(0).x, 5);
  EXPECT_EQ(play("press Canvas/Menu/Group/Play"), 0) << error;
  // Both names exist, but Menu is a sibling of Other and not below it, so the order in the path
  // matters.
  EXPECT_EQ(play("press Other/Menu/Play"), 2);
}

TEST_F(ScriptDriverTest, PressOfAMissingNameFailsNamingTheLine) {
  engine::Object& canvas = scene->create_object("Canvas");
  canvas.add_component<engine::ui::Canvas>();
  add_widget(canvas, "Play", 0, 0, 10, 10);
  canvas.create_child("Bare");  // no rect to press
  EXPECT_EQ(play("frames 1\n\n# comment\npress Shop\nframes 10"), 2);
  EXPECT_EQ(error, "script line 4: press: no visible object 'Shop'");
  EXPECT_EQ(frames(), 1u);
  // Bare is found, unlike Shop, but has no area to tap, so the message is a different one.
  EXPECT_EQ(play("press Bare"), 2);
  EXPECT_NE(error.find("has no rect"), std::string::npos) << error;
}

// Changes the scene some frames after it was made, as a loading game does: shows an object,
// makes a button interactable, creates an object that was not there.
class Stagehand : public engine::Component {
 public:
  // These are used without a null check, so they must be set before the frames on which update
  // needs them.
  engine::Object* show = nullptr;
  engine::ui::Button* enable = nullptr;
  engine::Object* parent = nullptr;
  uint64_t base = 0;  // the frame count when it was made

 protected:
  void update() override {
    // Counted from base, because one world serves several stages in a row. Comparing with equality
    // makes each change happen once.
    const uint64_t frame = world().time().frame_count() - base;
    if (frame == 10) show->set_active(true);
    if (frame == 25) enable->set_interactable(true);
    if (frame == 40) parent->create_child("Late").add_component<engine::ui::RectTransform>();
  }
};

class UntilTest : public ScriptDriverTest {
 protected:
  // A fresh stage: Menu/Play hidden and not interactable; it shows 10 frames on, becomes
  // interactable at 25, and Menu/Late appears at 40. Returns the frame count to count from.
  uint64_t Stage() {
    if (canvas_) {
      canvas_->destroy();
      hand_->destroy();
      // The tick lets the destroyed stage go before objects with the same names are made. It comes
      // before base is read, so it is not counted in a case's frames.
      world.tick();
    }
    canvas_ = &scene->create_object("Canvas");
    canvas_->add_component<engine::ui::Canvas>();
    engine::Object& menu = add_container(*canvas_, "Menu");
    engine::Object& play = add_widget(menu, "Play", 100, 100, 200, 80);
    auto& button = play.add_component<engine::ui::Button>();
    button.set_interactable(false);
    play.set_active(false);
    hand_ = &scene->create_object("Stagehand");
    auto& hand = hand_->add_component<Stagehand>();
    hand.show = &play;
    hand.enable = &button;
    hand.parent = &menu;
    // Must be the last count taken before the script starts, since the changes at 10, 25 and 40
    // and the expected frame totals are both measured from it.
    hand.base = frames();
    return hand.base;
  }

 private:
  engine::Object* canvas_ = nullptr;
  engine::Object* hand_ = nullptr;
};

TEST_F(UntilTest, EndsOnTheFrameTheObjectIsVisibleOrInteractable) {
  struct Case {
    const char* script;
    uint64_t frames;  // run in all
  };
  // A limit of 1 s is 60 frames and 2 s is 120, so these waits end well inside it. In the third
  // case the second until goes on from frame 10 and ends at 25, not at 35.
  const Case cases[] = {
      {"until Menu/Play visible 1", 10},
      {"until Menu/Play interactable 1", 25},
      {"until Play visible 1\nuntil Play interactable 1", 25},
      {"frames 30\nuntil Canvas/Menu/Play interactable 0", 30},  // met already: no frame
      {"until Menu/Late visible 2", 40},                         // not there at first: not an error
  };
  for (const Case& c : cases) {
    const uint64_t before = Stage();
    ASSERT_EQ(play(c.script), 0) << c.script << ": " << error;
    EXPECT_EQ(frames() - before, c.frames) << c.script;
  }
}

TEST_F(UntilTest, ATimeLimitThatPassesFailsNamingTheObjectAndTheWait) {
  struct Case {
    const char* script;
    uint64_t frames;
    const char* error;
  };
  // The limits run out before the change comes: 0.1 s is 6 frames and Play shows at 10. In the
  // second case 1 + 0.25 * 60 = 16 frames have run, by which time Play is visible but not yet
  // interactable, so the message says so. A limit of 0 checks once and runs no frame.
  const Case cases[] = {
      {"until Menu/Play visible 0.1", 6,
       "script line 1: until: 'Menu/Play' was not visible within 0.1 s (waiting for it to be "
       "visible)"},
      {"frames 1\nuntil Menu/Play interactable 0.25", 16,
       "script line 2: until: 'Menu/Play' was visible but not interactable within 0.25 s "
       "(waiting for it to be interactable)"},
      {"until Menu/Nowhere visible 0.5", 30,
       "script line 1: until: no object 'Menu/Nowhere' appeared within 0.5 s (waiting for it to "
       "be visible)"},
      {"until Other/Play visible 0", 0,
       "script line 1: until: no object 'Other/Play' appeared within 0 s (waiting for it to be "
       "visible)"},
  };
  for (const Case& c : cases) {
    const uint64_t before = Stage();
    // The added 100 frames would show up in the count if the script went on after the failure.
    EXPECT_EQ(play(std::string(c.script) + "\nframes 100"), 2) << c.script;
    EXPECT_EQ(error, c.error);
    EXPECT_EQ(frames() - before, c.frames) << c.script << ": the run stops at the limit";
  }
}

TEST_F(UntilTest, TheLimitIsOnTheRunsClockEvenWhileTheGameIsPaused) {
  // The first stage of a test does not tick, so the count starts at 0 and can be compared with 30
  // directly.
  Stage();
  world.time().set_time_scale(0);
  EXPECT_EQ(play("until Menu/Nowhere visible 0.5"), 2);
  EXPECT_EQ(frames(), 30u);
}

TEST_F(ScriptDriverTest, DumpToStandardOutputIsOneFlushedLine) {
  std::FILE* out = std::tmpfile();
  ASSERT_TRUE(out);
  // An echo is a mark on the same stream, in order with the dumps.
  engine::ParsedScript script =
      engine::parse_script("frames 2\ndump -\nframes 1\necho played  3 frames\ndump -");
  ScriptDriver driver(script.commands);
  driver.set_dump_stream(out);
  ASSERT_EQ(play(driver), 0);
  // Going back to the start is also what C asks for between writing to a stream and reading from
  // it.
  std::rewind(out);
  char line[256];
  ASSERT_TRUE(std::fgets(line, sizeof line, out));
  // fgets keeps the newline, so this checks that the dump is compact and ends its line.
  EXPECT_STREQ(line, "{\"frame\":2}\n");
  ASSERT_TRUE(std::fgets(line, sizeof line, out));
  EXPECT_STREQ(line, "played  3 frames\n");
  ASSERT_TRUE(std::fgets(line, sizeof line, out));
  EXPECT_STREQ(line, "{\"frame\":3}\n");
  EXPECT_FALSE(std::fgets(line, sizeof line, out));
  std::fclose(out);
}

// A store value or an error line may hold any bytes: the dump replaces what is not UTF-8
// instead of stopping the run.
TEST_F(ScriptDriverTest, DumpReplacesBytesThatAreNotUtf8) {
  std::FILE* out = std::tmpfile();
  ASSERT_TRUE(out);
  // The first value ends in a lead byte with nothing after it, and the second holds two bytes that
  // cannot occur in UTF-8. Each bad byte becomes one replacement character, EF BF BD, hence one in
  // the store value and two in the error line.
  host.extra = {{"store", "caf\xC3"}, {"errors", {"bad \xFF\xFE line"}}};
  engine::ParsedScript script = engine::parse_script("dump -");
  ScriptDriver driver(script.commands);
  driver.set_dump_stream(out);
  ASSERT_EQ(play(driver), 0) << driver.error();
  std::rewind(out);
  char line[256];
  ASSERT_TRUE(std::fgets(line, sizeof line, out));
  nlohmann::json read = nlohmann::json::parse(line);
  EXPECT_EQ(read["extra"]["store"], "caf\xEF\xBF\xBD");
  EXPECT_EQ(read["extra"]["errors"][0], "bad \xEF\xBF\xBD\xEF\xBF\xBD line");
  std::fclose(out);
}

// Gives the driver a real pipe: fds[0] is the end the reader takes and fds[1] the end the test
// writes to.
class PipeScript : public ScriptDriverTest {
 protected:
  PipeScript() { EXPECT_EQ(::pipe(fds), 0); }
  ~PipeScript() override {
    ::close(fds[0]);
    // close_input marks the write end with -1, which keeps it from being closed twice.
    if (fds[1] >= 0) ::close(fds[1]);
  }
  void send(const std::string& text) {
    ASSERT_EQ(::write(fds[1], text.data(), text.size()), ssize_t(text.size()));
  }
  void close_input() {
    ::close(fds[1]);
    fds[1] = -1;
  }
  int fds[2] = {-1, -1};
};

TEST_F(PipeScript, RunsLinesAsTheyArriveAndStandsStillBetweenThem) {
  engine::LineReader reader(fds[0]);
  ScriptDriver driver(reader, /*block=*/true);
  send("frames 3\nta");  // half a line: not a command yet
  EXPECT_EQ(driver.before_frame(host), ScriptDriver::Step::RunFrame);
  // The first of the three frames was granted above. After the third tick the driver asks for
  // input again and finds only half a line.
  for (int i = 0; i < 3; ++i) {
    world.tick();
    driver.before_frame(host);
  }
  EXPECT_EQ(frames(), 3u);
  EXPECT_EQ(driver.before_frame(host), ScriptDriver::Step::Idle);  // no frame without a command
  EXPECT_TRUE(host.events.empty());
  // Completes the held-back text to "tap 1 2", so the down is sent at once.
  send("p 1 2\n");
  EXPECT_EQ(driver.before_frame(host), ScriptDriver::Step::RunFrame);
  ASSERT_EQ(host.events.size(), 1u);
  EXPECT_EQ(host.events[0].what, "down");
  world.tick();
  close_input();
  // The three frames and the tap's two make the 5 checked below.
  EXPECT_EQ(play(driver), 0);  // the tap's up, then the end of input ends the run
  EXPECT_EQ(host.events.size(), 2u);
  EXPECT_EQ(frames(), 5u);
}

TEST_F(PipeScript, WithoutBlockingFramesRunWhileWaitingForLines) {
  engine::LineReader reader(fds[0]);
  ScriptDriver driver(reader, /*block=*/false);
  // No line has been sent, yet a frame is granted. With blocking on, the same state gives Idle.
  EXPECT_EQ(driver.before_frame(host), ScriptDriver::Step::RunFrame);
}

TEST_F(PipeScript, ABadLineStopsWithItsNumber) {
  engine::LineReader reader(fds[0]);
  ScriptDriver driver(reader, /*block=*/true);
  send("frames 1\n# two\n\nfly 3\n");
  close_input();
  EXPECT_EQ(play(driver), 2);
  EXPECT_TRUE(driver.error().starts_with("script line 4: unknown command 'fly'")) << driver.error();
  EXPECT_EQ(frames(), 1u);
}

// A line of megabytes arrives in thousands of reads; each must cost only its own bytes.
TEST_F(PipeScript, AVeryLongLineArrivesWhole) {
  engine::LineReader reader(fds[0]);
  const std::string line(64 * 1024 * 1024, 'x');
  // The text is far larger than a pipe holds, so the write blocks until someone reads. On the
  // test's own thread it would wait for itself for good.
  std::thread writer([&] {
    send(line + "\nframes 1\n");
    close_input();
  });
  // Stays empty while the line is incomplete. The loop also ends when the reader is finished, so a
  // lost line fails the test and does not spin.
  std::optional<std::string> got;
  while (!got && !reader.finished()) got = reader.next_line(50);
  // Must come before the assertion: a fatal failure returns at once, and destroying a thread that
  // was not joined ends the whole program.
  writer.join();
  ASSERT_TRUE(got);
  EXPECT_EQ(got->size(), line.size());
  // The short line may arrive in the same read as the long one's end and must not be lost with it.
  EXPECT_EQ(reader.next_line(50), "frames 1");
}

TEST_F(PipeScript, LastLineWithoutNewlineStillRuns) {
  engine::LineReader reader(fds[0]);
  ScriptDriver driver(reader, /*block=*/true);
  send("frames 2");
  close_input();
  EXPECT_EQ(play(driver), 0);
  EXPECT_EQ(frames(), 2u);
}

}  // namespace
