/*
 * Runs argument lists through parse_app_options and inspects what comes back: the filled options,
 * the help and version flags, or the error text. Accepted and malformed command lines sit in two
 * tables, one row per case, and a loop over each table names the failing row. The lists start with
 * the first real argument; the program's own name is tested apart, through program_name. The tests
 * share no state, so they can run in any order.
 */
#include <gtest/gtest.h>

#include <string>
#include <utility>

#include "engine/app/app_options.h"

using engine::AppOptions;
using engine::parse_app_options;

namespace {

// A row passes when parsing succeeds, help stays unset and check returns true; what labels the row
// in a failure.
struct GoodCase {
  std::vector<std::string> args;
  std::function<bool(const AppOptions&)> check;
  const char* what;
};

TEST(AppOptions, AcceptsEveryOptionInBothForms) {
  // 0.02 has no exact binary form, so comparing with == also demands that the text is rounded to
  // the same double as the literal. The largest seed is 2^64 - 1; the next number up is a row of
  // the rejected table.
  const std::vector<GoodCase> cases = {
      {{},
       [](const AppOptions& o) { return !o.headless && !o.fixed_step && !o.script; },
       "nothing: a window on the real clock"},
      {{"--headless"}, [](const AppOptions& o) { return o.headless; }, "headless"},
      {{"--fixed-step", "0.02"},
       [](const AppOptions& o) { return o.fixed_step == 0.02; },
       "fixed step as next argument"},
      {{"--fixed-step=0.5"},
       [](const AppOptions& o) { return o.fixed_step == 0.5; },
       "fixed step after ="},
      {{"--seed", "18446744073709551615"},
       [](const AppOptions& o) { return o.seed == 18446744073709551615ull; },
       "largest seed"},
      {{"--seed=0"}, [](const AppOptions& o) { return o.seed == 0u; }, "seed 0"},
      {{"--data-dir", "some dir"},
       [](const AppOptions& o) { return o.data_dir == "some dir"; },
       "data dir with a space"},
      {{"--app-data=x/y"}, [](const AppOptions& o) { return o.app_data == "x/y"; }, "app data"},
      {{"--script", "-"}, [](const AppOptions& o) { return o.script == "-"; }, "script stdin"},
      {{"--script", "play.txt"},
       [](const AppOptions& o) { return o.script == "play.txt"; },
       "script file"},
      {{"--window", "1280x720"},
       [](const AppOptions& o) { return o.window_width == 1280 && o.window_height == 720; },
       "window size"},
      {{"--fullscreen"}, [](const AppOptions& o) { return o.fullscreen; }, "fullscreen"},
      {{"--demo"}, [](const AppOptions& o) { return o.demo; }, "demo"},
      {{"--scene", "gallery"}, [](const AppOptions& o) { return o.scene == "gallery"; }, "scene"},
      {{"--seed", "1", "--seed", "2"},
       [](const AppOptions& o) { return o.seed == 2u; },
       "the last repeat wins"},
      {{"--headless", "--fixed-step", "0.016", "--seed", "3", "--script", "s.txt", "--window",
        "100x200"},
       [](const AppOptions& o) {
         // Checked in one expression, so an option that swallowed its neighbour or reset an
         // earlier one fails the row.
         return o.headless && o.fixed_step == 0.016 && o.seed == 3u && o.script == "s.txt" &&
                o.window_width == 100 && o.window_height == 200;
       },
       "all together"},
  };
  for (const GoodCase& c : cases) {
    engine::ParsedOptions parsed = parse_app_options(c.args);
    // EXPECT rather than ASSERT, so one failing row does not hide the results of those after it.
    EXPECT_TRUE(parsed.ok()) << c.what << ": " << parsed.error;
    EXPECT_FALSE(parsed.help) << c.what;
    EXPECT_TRUE(c.check(parsed.options)) << c.what;
  }
}

// The second argument supplies the starting values and the command line overwrites only what it
// names: --headless leaves "built/data" alone, while --app-data turns it into "mine".
TEST(AppOptions, KeepsDefaultsOfOptionsNotGiven) {
  AppOptions defaults;
  defaults.app_data = "built/data";
  defaults.window_width = 300;
  engine::ParsedOptions parsed = parse_app_options({"--headless"}, defaults);
  ASSERT_TRUE(parsed.ok());
  EXPECT_EQ(parsed.options.app_data, "built/data");
  EXPECT_EQ(parsed.options.window_width, 300);
  EXPECT_EQ(parse_app_options({"--app-data", "mine"}, defaults).options.app_data, "mine");
}

TEST(AppOptions, HelpIsReportedAndListsEveryOption) {
  EXPECT_TRUE(parse_app_options({"--help"}).help);
  EXPECT_TRUE(parse_app_options({"--headless", "-h"}).help);
  // The list below is kept by hand: a new option missing from the help is noticed only once its
  // name is added here.
  std::string help = engine::app_options_help("tintwise");
  for (const char* option :
       {"--headless", "--fixed-step", "--seed", "--data-dir", "--app-data", "--script", "--window",
        "--fullscreen", "--scene", "--demo", "--help", "--version"})
    EXPECT_NE(help.find(option), std::string::npos) << option;
}

TEST(AppOptions, VersionIsReportedAndTheProgramGoesByItsFileName) {
  EXPECT_TRUE(parse_app_options({"--version"}).version);
  EXPECT_TRUE(parse_app_options({"--headless", "--version"}).version);
  EXPECT_FALSE(parse_app_options({"--headless"}).version);
  EXPECT_FALSE(parse_app_options({"--version=1"}).ok()) << "a flag takes no value";
  // A manual page made from --help must not show the folder the binary was built or run in.
  const std::pair<const char*, const char*> names[] = {
      {"/home/dev/tintwise/build/tintwise", "tintwise"},
      {"./tintwise", "tintwise"},
      {"tintwise", "tintwise"},
      {"", "tintwise"},
      {"/usr/games/", "tintwise"},
  };
  // The name is what follows the last slash; where nothing follows it, as in "" and "/usr/games/",
  // the fallback is "tintwise".
  for (const auto& [argv0, name] : names) EXPECT_EQ(engine::program_name(argv0), name) << argv0;
  EXPECT_EQ(engine::app_options_help(engine::program_name("/opt/x/tintwise")).find("/opt"),
            std::string::npos);
}

// The part is searched for inside the error, so the wording around it may change without touching
// the table.
struct BadCase {
  std::vector<std::string> args;
  const char* message_part;  // the error must name what was wrong
};

TEST(AppOptions, RejectsMalformedCommandLinesWithAClearMessage) {
  // Several rows sit right at a limit: 0.00009 is just under the smallest step, and the long seed
  // is 2^64, one too many. "nan" needs its own row because it compares false with both ends of a
  // range. "0.1s" begins with a valid number, so the whole text has to be consumed. The last row
  // puts valid options first, and the error must still name the bad one.
  const std::vector<BadCase> cases = {
      {{"--bogus"}, "unknown option '--bogus'"},
      {{"--headles"}, "unknown option"},
      {{"-x"}, "unknown option '-x'"},
      {{"stray"}, "unexpected argument 'stray'"},
      {{"--fixed-step"}, "--fixed-step needs a value"},
      {{"--fixed-step", "fast"}, "not 'fast'"},
      {{"--fixed-step", "0"}, "--fixed-step"},
      {{"--fixed-step", "-0.1"}, "--fixed-step"},
      {{"--fixed-step", "nan"}, "--fixed-step"},
      {{"--fixed-step", "inf"}, "--fixed-step"},
      {{"--fixed-step", "1e-300"}, "from 0.0001 to 10"},  // the clock would never move
      {{"--fixed-step", "0.00009"}, "from 0.0001 to 10"},
      {{"--fixed-step", "0.1s"}, "not '0.1s'"},
      {{"--fixed-step="}, "non-empty"},
      {{"--seed", "-1"}, "--seed"},
      {{"--seed", "1.5"}, "--seed"},
      {{"--seed", "18446744073709551616"}, "--seed"},
      {{"--seed"}, "--seed needs a value"},
      {{"--window", "100"}, "WIDTHxHEIGHT"},
      {{"--window", "0x100"}, "--window"},
      {{"--window", "100x-5"}, "--window"},
      {{"--window", "x100"}, "--window"},
      {{"--window", "100x100x3"}, "--window"},
      {{"--window", "99999x100"}, "--window"},
      {{"--script"}, "--script needs a value"},
      {{"--script", ""}, "non-empty"},
      {{"--data-dir"}, "--data-dir needs a value"},
      {{"--app-data"}, "--app-data needs a value"},
      {{"--headless=yes"}, "--headless takes no value"},
      {{"--fullscreen=1"}, "takes no value"},
      {{"--headless", "--seed", "2", "--nope"}, "'--nope'"},
  };
  for (const BadCase& c : cases) {
    engine::ParsedOptions parsed = parse_app_options(c.args);
    std::string joined;
    for (auto& a : c.args) joined += a + " ";
    // Ends the test at the first row wrongly accepted, since the message check below means
    // something only after a failed parse.
    ASSERT_FALSE(parsed.ok()) << joined;
    EXPECT_NE(parsed.error.find(c.message_part), std::string::npos)
        << joined << "-> " << parsed.error;
  }
}

}  // namespace
