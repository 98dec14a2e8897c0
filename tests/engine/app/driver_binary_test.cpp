// The driver end to end: the built binary, headless on the fixed clock, playing the demo scene
// from a script file and interactively through a pipe.
#include <gtest/gtest.h>

#include <fstream>

#include <nlohmann/json.hpp>

#include "engine/media/image.h"
#include "support/process.h"

using app_test::Child;
using app_test::run_game;
using app_test::TempDir;
using nlohmann::json;

namespace {

// Googletest builds a new fixture for each test, so the runs inside one test share dir, and with
// it the store under dir/data, while the next test starts with its own TempDir. Tests that need
// saved state to carry over start the binary twice within one body.
class DriverBinary : public ::testing::Test {
 protected:
  // A fatal failure in SetUp keeps the test body from running, so a missing binary gives one clear
  // message with its path and not a string of failed launches.
  void SetUp() override {
    ASSERT_TRUE(std::filesystem::exists(app_test::game_binary())) << app_test::game_binary();
  }

  // The fixed step and the seed make runs repeatable. A step of 0.02 s means 50 frames to a second
  // of script time, which the frame counts below rely on. Extra arguments go after these defaults.
  std::vector<std::string> headless(std::vector<std::string> more = {}) {
    std::vector<std::string> args = {"--demo",     "--headless", "--fixed-step", "0.02",
                                     "--seed",     "1",          "--window",     "270x480",
                                     "--data-dir", dir / "data"};
    args.insert(args.end(), more.begin(), more.end());
    return args;
  }

  // Each call overwrites the same play.txt, so a script must have been played before the next one
  // is written. The stream is a temporary that closes at the end of its statement, which puts the
  // text on disk before the path is returned.
  std::string write_script(const std::string& text) {
    std::string file = dir / "play.txt";
    std::ofstream(file) << text;
    return file;
  }

  // A missing or broken file makes the parse throw, which googletest reports as a failure of the
  // test that asked for it.
  static json read_json(const std::string& file) {
    std::ifstream in(file);
    return json::parse(in);
  }

  // The result points into the dump passed in, so that dump has to outlive it. It is null when no
  // object has the path.
  static const json* find_object(const json& dump, const std::string& path) {
    for (const json& object : dump.at("objects"))
      if (object.at("path") == path) return &object;
    return nullptr;
  }

  TempDir dir;
};

TEST_F(DriverBinary, PlaysAScriptFileAndDumpsTheDemo) {
  // The 1000 frames after quit are a trap: if quit did not end the script, the frame count checked
  // below would be far above 31.
  std::string script = write_script(
      "# press the counting button twice, then look\n"
      "frames 2\n"
      "\n"
      "press CountButton\n"
      "press Canvas/CountButton   # the same, by path\n"
      "wait 0.5\n"
      "dump " +
      (dir / "out/state.json") +
      "\n"  // folders are made as needed
      "quit\n"
      "frames 1000\n");
  app_test::Finished run = run_game(headless({"--script", script}));
  ASSERT_EQ(run.status, 0) << run.err;
  json dump = read_json(dir / "out/state.json");
  // 2 frames, a tap takes 2, a wait of 0.5 s at 0.02 s per frame takes 25.
  EXPECT_EQ(dump.at("frame"), 2 + 2 + 2 + 25);
  // The 31 frames of 0.02 s make 0.62 s. The tolerance allows for rounding in the summed time.
  EXPECT_NEAR(dump.at("time").get<double>(), 31 * 0.02, 1e-9);
  EXPECT_EQ(dump.at("scenes"), json::array({"Demo"}));
  EXPECT_EQ(dump.at("active_scene"), "Demo");
  // The two presses, one by name and one by path, must reach the same button. The count is checked
  // in the demo's section, in the store and further down in the label's text.
  EXPECT_EQ(dump.at("sections").at("demo").at("clicks"), 2);
  EXPECT_EQ(dump.at("store").at("DemoClicks"), 2);
  EXPECT_EQ(dump.at("errors"), json::array());

  const json* button = find_object(dump, "Canvas/CountButton");
  ASSERT_TRUE(button);
  EXPECT_EQ(button->at("name"), "CountButton");
  EXPECT_EQ(button->at("visible"), true);
  EXPECT_EQ(button->at("interactable"), true);
  // Left, top, width and height in canvas units. The centre, where a press taps, is 240 + 300 =
  // 540 across and 920 + 80 = 1000 down.
  EXPECT_EQ(button->at("rect"), json::array({240, 920, 600, 160}));
  const json* label = find_object(dump, "Canvas/CountButton/Label");
  ASSERT_TRUE(label);
  EXPECT_EQ(label->at("text"), "Clicks: 2");
  const json* title = find_object(dump, "Canvas/Title");
  ASSERT_TRUE(title);
  EXPECT_EQ(title->at("text"), "Tintwise<br>engine demo");
  const json* fill = find_object(dump, "Canvas/Fills/FillHorizontal");
  ASSERT_TRUE(fill);
  EXPECT_EQ(fill->at("sprite"), "demo/rings");
  // Hierarchy order: a parent before its children, the canvas before its widgets.
  std::vector<std::string> paths;
  for (const json& o : dump.at("objects")) paths.push_back(o.at("path"));
  // Gives a path's index in the dump. A missing path gives paths.size(), which is past the real
  // indexes and so fails as the left side of a comparison.
  auto at = [&](const std::string& p) {
    return std::find(paths.begin(), paths.end(), p) - paths.begin();
  };
  EXPECT_LT(at("Canvas"), at("Canvas/Fills"));
  EXPECT_LT(at("Canvas/Fills"), at("Canvas/Fills/FillHorizontal"));
  EXPECT_LT(at("Canvas/Fills/FillRadialLeft"), at("Canvas/CountButton"));
}

TEST_F(DriverBinary, TheStoreOutlivesTheRun) {
  std::string script = write_script("press CountButton\n");  // ends without quit
  ASSERT_EQ(run_game(headless({"--script", script})).status, 0);
  std::string again = write_script("press CountButton\ndump " + (dir / "state.json") + "\n");
  ASSERT_EQ(run_game(headless({"--script", again})).status, 0);
  // One click from the first run and one from the second. A store that started afresh would show
  // 1.
  EXPECT_EQ(read_json(dir / "state.json").at("sections").at("demo").at("clicks"), 2);
}

TEST_F(DriverBinary, ScreenshotIsAPngOfTheDrawnFrame) {
  std::string shot = dir / "shot.png";
  // One frame is run first so that there is a drawn picture to save.
  std::string script = write_script("frames 1\nscreenshot " + shot + "\n");
  app_test::Finished run = run_game(headless({"--script", script}));
  ASSERT_EQ(run.status, 0) << run.err;
  std::string why;
  engine::Image image = engine::load_image(shot, &why);
  ASSERT_FALSE(image.empty()) << why;
  EXPECT_EQ(image.width, 270);
  EXPECT_EQ(image.height, 480);
  // At a quarter scale: the button (left of its label) is orange; the background is the
  // camera's clear color under faint stripes.
  engine::Rgba button = image.at(260 / 4, 940 / 4);
  EXPECT_GT(button.r, 200);
  EXPECT_LT(button.b, 100);
  engine::Rgba background = image.at(2, 2);
  // The margin of 20 per channel leaves room for the stripes drawn over the clear color.
  EXPECT_NEAR(background.r, 46, 20);
  EXPECT_NEAR(background.g, 52, 20);
  EXPECT_NEAR(background.b, 64, 20);
  EXPECT_EQ(background.a, 255);
}

TEST_F(DriverBinary, SameScriptSameFrame) {
  std::string a = dir / "a.png", b = dir / "b.png";
  for (const std::string& shot : {a, b}) {
    // The tap lies below the count button, whose rect ends at 920 + 160 = 1080. A click there
    // would be saved, and the second run would then show another count in its label.
    std::string script = write_script("tap 540 1450\nwait 0.3\nscreenshot " + shot + "\n");
    ASSERT_EQ(run_game(headless({"--script", script})).status, 0);
  }
  engine::Image first = engine::load_image(a), second = engine::load_image(b);
  ASSERT_FALSE(first.empty());
  EXPECT_TRUE(first.pixels == second.pixels);
}

TEST_F(DriverBinary, ScriptErrorsNameTheLineAndExitWithStatus2) {
  struct Case {
    std::string script;
    std::string message;
  };
  // The messages are looked for anywhere in the error output. The two cases that write below
  // play.txt must fail because that is the script itself, a plain file, so no folder can be made
  // there.
  const Case cases[] = {
      {"frames 1\n# fine\nfly away\n", "script line 3: unknown command 'fly'"},
      {"wait 1\ntap 10\n", "script line 2: tap expects two numbers"},
      {"frames 1\npress NoSuchThing\n", "script line 2: press: no visible object 'NoSuchThing'"},
      {"press Row/CountButton\n", "script line 1: press: no visible object"},
      {"screenshot " + (dir / "play.txt/x.png") + "\n",
       "script line 1: screenshot"},  // under a file
      {"frames 1\ndump " + (dir / "play.txt/state.json") + "\n",
       "script line 2: dump: cannot write"},
  };
  for (const Case& c : cases) {
    app_test::Finished run = run_game(headless({"--script", write_script(c.script)}));
    EXPECT_EQ(run.status, 2) << c.script;
    EXPECT_NE(run.err.find(c.message), std::string::npos) << c.script << " -> " << run.err;
  }
}

TEST_F(DriverBinary, BadCommandLinesExitWithStatus2AndHelpListsOptions) {
  const std::vector<std::vector<std::string>> bad = {
      {"--frobnicate"}, {"--fixed-step", "zero"},   {"--window", "big"},
      {"--demo=1"},     {"--headless", "--script"}, {"--script", (dir / "no-such-script.txt")}};
  for (auto args : bad) {
    // With --headless in front, args[1] is the first argument of the case, which labels a failure.
    args.insert(args.begin(), "--headless");
    app_test::Finished run = run_game(args);
    EXPECT_EQ(run.status, 2) << args[1];
    EXPECT_FALSE(run.err.empty()) << args[1];
  }
  app_test::Finished help = run_game({"--help"});
  EXPECT_EQ(help.status, 0);
  for (const char* option : {"--headless", "--fixed-step", "--seed", "--data-dir", "--app-data",
                             "--script", "--window", "--fullscreen", "--demo", "--help"})
    EXPECT_NE(help.out.find(option), std::string::npos) << option;
}

TEST_F(DriverBinary, PlaysInteractivelyThroughAPipe) {
  Child game(headless({"--script", "-"}));
  game.send("dump -\n");
  json first = json::parse(game.read_line());
  // A dump runs no frame of its own, so the count is still 0 after the first one.
  EXPECT_EQ(first.at("frame"), 0);
  EXPECT_EQ(first.at("sections").at("demo").at("clicks"), 0);

  // The game stands still until the next command comes.
  game.send("press CountButton\n");
  game.send("dump -\n");
  json second = json::parse(game.read_line());
  // Only the press's two frames have run, however long the test took to send it.
  EXPECT_EQ(second.at("frame"), 2);
  EXPECT_EQ(second.at("sections").at("demo").at("clicks"), 1);
  EXPECT_NE(find_object(second, "Canvas/Sound/Checkmark"), nullptr);

  game.send("press Sound\nwait 0.1\ndump -\n");
  json third = json::parse(game.read_line());
  // Two frames for each press, and 0.1 s at 0.02 s per frame makes 5, so 9 in all.
  EXPECT_EQ(third.at("frame"), 2 + 2 + 5);
  EXPECT_EQ(third.at("sections").at("demo").at("toggle"), false);

  game.send("quit\n");
  EXPECT_EQ(game.wait(), 0) << game.err();
}

TEST_F(DriverBinary, TerminationSignalEndsTheRunCleanly) {
  Child game(headless({"--script", "-"}));
  game.send("press CountButton\ndump -\n");
  // Reading the dump's line first makes sure the press has been played before the signal is sent.
  ASSERT_EQ(json::parse(game.read_line()).at("sections").at("demo").at("clicks"), 1);
  game.terminate();  // while it waits for the next command
  EXPECT_EQ(game.wait(), 0) << game.err();
  std::string script = write_script("dump " + (dir / "after.json") + "\n");
  ASSERT_EQ(run_game(headless({"--script", script})).status, 0);
  // The second run presses nothing, so the 1 can only come from what the ended run saved.
  EXPECT_EQ(read_json(dir / "after.json").at("store").at("DemoClicks"), 1);
}

TEST_F(DriverBinary, EndOfStandardInputQuitsAndABadLineFails) {
  EXPECT_EQ(run_game(headless({"--script", "-"}), "frames 3\n").status, 0);
  app_test::Finished bad = run_game(headless({"--script", "-"}), "frames 3\n\njump\n");
  EXPECT_EQ(bad.status, 2);
  EXPECT_NE(bad.err.find("script line 3: unknown command 'jump'"), std::string::npos) << bad.err;
}

}  // namespace
