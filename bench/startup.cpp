// Start-up cost of the game binary as a whole process: from exec to the first frame drawn (and
// presented, for the window), then a clean exit; and for the game itself, from exec to the
// moment its main menu shows, waited for with the script's until rather than a fixed time.
// Headless always; the window backend under a virtual X server that this benchmark starts on a
// free display (skipped when Xvfb is missing). Also the in-process part: making the App, loading
// the start-up scene, one frame.
//
// BM_WindowStartupAgainstBareSdl puts the game beside the bare SDL2 program of
// bench/baseline (a window, one line of text, one present): each repetition runs the three side
// by side, and the counters are ratios of medians taken in that one run, so a busy machine slows
// both sides alike. first_frame_ratio: the game's loading screen presented, then exit.
// play_ms_over_bare: the main menu's Play button interactable (the driver's until), minus the
// bare program's time. peak_mib_over_bare: the game's peak resident memory at that point, minus
// the bare program's. The game's moments are timed by a line it prints (`echo`) on reaching
// them, as the bare program prints one once it has presented; exit_ratio compares the whole
// processes, exit included.
#include <benchmark/benchmark.h>
#include <fcntl.h>
#include <signal.h>
#include <sys/wait.h>
#include <unistd.h>

#include <sys/resource.h>

#include <algorithm>
#include <chrono>
#include <cstdlib>
#include <cstring>
#include <filesystem>
#include <fstream>
#include <string>
#include <thread>
#include <vector>

#include "bench/xvfb.h"
#include "engine/app/app.h"
#include "engine/app/demo_scene.h"
#include "engine/core/log.h"
#include "engine/io/prefs_store.h"
#include "game/core/StoreKeys.h"

namespace {

namespace fs = std::filesystem;
using bench_support::Xvfb;

// <build>/bench/bench_startup -> <build>/tintwise
fs::path game_binary() {
  return fs::read_symlink("/proc/self/exe").parent_path().parent_path() / "tintwise";
}

struct Scratch {
  fs::path dir;
  Scratch() {
    std::string pattern = (fs::temp_directory_path() / "tintwise-bench-XXXXXX").string();
    dir = ::mkdtemp(pattern.data()) ? fs::path(pattern) : fs::temp_directory_path();
    std::ofstream(dir / "first-frame.txt") << "frames 1\nquit\n";
    // The loading screen, the catalogue and the main menu scene, however many frames they take.
    std::ofstream(dir / "main-menu.txt") << "until MainMenuCanvas/Screen visible 30\nquit\n";
    // Each says when its moment has come with a line on standard output.
    std::ofstream(dir / "first-frame-said.txt") << "frames 1\necho presented\nquit\n";
    std::ofstream(dir / "play.txt") << "until PlayButton interactable 30\necho play\nquit\n";
    // A returning player: the first start's tutorial is done, so the main menu is what shows.
    fs::create_directories(dir / "data");
    engine::PrefsStore store(dir / "data" / "prefs.sqlite");
    store.set_int(Tintwise::Core::Keys::TutorialDone, 1);
    store.commit();
  }
  ~Scratch() {
    std::error_code ec;
    fs::remove_all(dir, ec);
  }
};

struct Finished {
  int status = -1;
  double seconds = 0;     // exec to exit, wall clock
  double first_line = 0;  // exec to the first line on its standard output (0: none)
  double peak_mib = 0;    // the child's peak resident memory
};

// Runs `program` to its end with its output discarded.
Finished run_program(const fs::path& program, const std::vector<std::string>& args) {
  std::vector<std::string> storage = {program.string()};
  storage.insert(storage.end(), args.begin(), args.end());
  std::vector<char*> argv;
  for (auto& s : storage) argv.push_back(s.data());
  argv.push_back(nullptr);
  int out[2];
  if (::pipe(out) != 0) return {};
  auto start = std::chrono::steady_clock::now();
  pid_t pid = ::fork();
  if (pid == 0) {
    int null = ::open("/dev/null", O_WRONLY);
    ::dup2(out[1], 1);
    ::dup2(null, 2);
    ::close(out[0]);
    ::execv(argv[0], argv.data());
    std::_Exit(127);
  }
  ::close(out[1]);
  // The game says a moment has come by a line on its standard output (an `echo`): the time
  // it arrives is when that frame was on the screen, whatever the exit costs after it.
  double first_line = 0;
  char buffer[65536];
  for (ssize_t n; (n = ::read(out[0], buffer, sizeof buffer)) > 0;) {
    if (first_line == 0 && std::memchr(buffer, '\n', size_t(n)))
      first_line = std::chrono::duration<double>(std::chrono::steady_clock::now() - start).count();
  }
  ::close(out[0]);
  int status = 0;
  struct rusage usage {};
  ::wait4(pid, &status, 0, &usage);
  Finished done;
  done.seconds = std::chrono::duration<double>(std::chrono::steady_clock::now() - start).count();
  done.status = WIFEXITED(status) ? WEXITSTATUS(status) : -1;
  done.first_line = first_line;
  done.peak_mib = double(usage.ru_maxrss) / 1024.0;
  return done;
}

int run(const std::vector<std::string>& args) {
  return run_program(game_binary(), args).status;
}

double median(std::vector<double> values) {
  if (values.empty()) return 0;
  std::sort(values.begin(), values.end());
  size_t mid = values.size() / 2;
  return values.size() % 2 ? values[mid] : (values[mid - 1] + values[mid]) / 2;
}

void BM_ProcessStartupHeadless(benchmark::State& state) {
  Scratch scratch;
  std::vector<std::string> args = {"--demo",       "--headless",
                                   "--fixed-step", "0.0166667",
                                   "--data-dir",   (scratch.dir / "data").string(),
                                   "--script",     (scratch.dir / "first-frame.txt").string()};
  for (auto _ : state)
    if (run(args) != 0) state.SkipWithError("the game exited with an error");
}
BENCHMARK(BM_ProcessStartupHeadless)->Unit(benchmark::kMillisecond)->UseRealTime();

void BM_ProcessStartupWindow(benchmark::State& state) {
  static Xvfb display;  // one server for every repetition
  if (!display.running()) {
    state.SkipWithError("Xvfb could not start");
    return;
  }
  ::setenv("DISPLAY", display.name().c_str(), 1);
  ::setenv("SDL_AUDIODRIVER", "dummy", 1);
  Scratch scratch;
  std::vector<std::string> args = {"--demo",
                                   "--fixed-step",
                                   "0.0166667",
                                   "--data-dir",
                                   (scratch.dir / "data").string(),
                                   "--script",
                                   (scratch.dir / "first-frame.txt").string()};
  for (auto _ : state)
    if (run(args) != 0) state.SkipWithError("the game exited with an error");
}
BENCHMARK(BM_ProcessStartupWindow)->Unit(benchmark::kMillisecond)->UseRealTime();

// The window as the player meets it: the real clock, vsync as the game asks for it, a sound
// device that opens (SDL's dummy driver, as a machine without a sound card has none).
void BM_WindowStartupAgainstBareSdl(benchmark::State& state) {
  static Xvfb display;
  if (!display.running()) {
    state.SkipWithError("Xvfb could not start");
    return;
  }
  ::setenv("DISPLAY", display.name().c_str(), 1);
  ::setenv("SDL_AUDIODRIVER", "dummy", 1);
  Scratch scratch;
  const fs::path bare = game_binary().parent_path() / "bench" / "sdl_first_frame";
  const std::string font =
      (fs::path(TINTWISE_DATA_DIR) / "Resources" / "Fonts" / "Comfortaa-Bold.ttf").string();
  auto game = [&](const char* script) {
    return std::vector<std::string>{"--window",   "540x960",
                                    "--data-dir", (scratch.dir / "data").string(),
                                    "--script",   (scratch.dir / script).string()};
  };
  run(game("play.txt"));  // the first run makes the rest of the user data
  std::vector<double> bare_s, bare_present_s, first_s, first_exit_s, play_s, bare_mib, play_mib;
  for (auto _ : state) {
    Finished b = run_program(bare, {"540x960", font});
    Finished f = run_program(game_binary(), game("first-frame-said.txt"));
    Finished p = run_program(game_binary(), game("play.txt"));
    if (b.status != 0 || f.status != 0 || p.status != 0 || f.first_line == 0 || p.first_line == 0) {
      state.SkipWithError("a program exited with an error (the bare one, or the game)");
      return;
    }
    bare_s.push_back(b.seconds), bare_present_s.push_back(b.first_line);
    first_s.push_back(f.first_line), first_exit_s.push_back(f.seconds);
    play_s.push_back(p.first_line);
    bare_mib.push_back(b.peak_mib), play_mib.push_back(p.peak_mib);
  }
  const double bare_ms = median(bare_s) * 1000;
  state.counters["bare_ms"] = bare_ms;
  state.counters["first_frame_ms"] = median(first_s) * 1000;
  state.counters["first_frame_ratio"] = median(first_s) * 1000 / bare_ms;
  // The same moment on both sides (the bare program says when it has presented), and the whole
  // processes, exit included.
  state.counters["present_ratio"] = median(first_s) / median(bare_present_s);
  state.counters["exit_ratio"] = median(first_exit_s) * 1000 / bare_ms;
  state.counters["play_ms"] = median(play_s) * 1000;
  state.counters["play_ms_over_bare"] = median(play_s) * 1000 - bare_ms;
  state.counters["bare_peak_mib"] = median(bare_mib);
  state.counters["peak_mib_over_bare"] = median(play_mib) - median(bare_mib);
}
BENCHMARK(BM_WindowStartupAgainstBareSdl)
    ->Unit(benchmark::kMillisecond)
    ->UseRealTime()
    ->Iterations(9);

void BM_ProcessStartupToMainMenuHeadless(benchmark::State& state) {
  Scratch scratch;
  std::vector<std::string> args = {"--headless",
                                   "--fixed-step",
                                   "0.0166667",
                                   "--data-dir",
                                   (scratch.dir / "data").string(),
                                   "--script",
                                   (scratch.dir / "main-menu.txt").string()};
  for (auto _ : state)
    if (run(args) != 0) state.SkipWithError("the main menu did not show within 30 s");
}
BENCHMARK(BM_ProcessStartupToMainMenuHeadless)->Unit(benchmark::kMillisecond)->UseRealTime();

// In process: the App (store, scene manager, renderer), the demo scene and its first frame.
void BM_AppFirstFrameHeadless(benchmark::State& state) {
  engine::log::set_info_to_stderr(false);
  Scratch scratch;
  engine::AppOptions options;
  options.headless = true;
  options.fixed_step = 1.0 / 60;
  options.data_dir = scratch.dir / "data";
  for (auto _ : state) {
    engine::App app(options);
    engine::register_demo_scene(app);
    app.scenes().load_startup(engine::kDemoSceneName);
    app.frame();
    benchmark::DoNotOptimize(app.has_frame());
  }
}
BENCHMARK(BM_AppFirstFrameHeadless)->Unit(benchmark::kMillisecond);

}  // namespace
