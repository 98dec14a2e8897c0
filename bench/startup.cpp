// Start-up cost of the game binary as a whole process: from exec to the first frame drawn (and
// presented, for the window), then a clean exit; and for the game itself, from exec to the
// moment its main menu shows, waited for with the script's until rather than a fixed time.
// Headless always; the window backend under a virtual X server that this benchmark starts on a
// free display (skipped when Xvfb is missing). Also the in-process part: making the App, loading
// the start-up scene, one frame.
#include <benchmark/benchmark.h>
#include <fcntl.h>
#include <signal.h>
#include <sys/wait.h>
#include <unistd.h>

#include <chrono>
#include <cstdlib>
#include <filesystem>
#include <fstream>
#include <string>
#include <thread>
#include <vector>

#include "engine/app/app.h"
#include "engine/app/demo_scene.h"
#include "engine/core/log.h"

namespace {

namespace fs = std::filesystem;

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
  }
  ~Scratch() {
    std::error_code ec;
    fs::remove_all(dir, ec);
  }
};

// Runs the binary to its end with its output discarded; returns its exit status.
int run(const std::vector<std::string>& args) {
  std::vector<std::string> storage = {game_binary().string()};
  storage.insert(storage.end(), args.begin(), args.end());
  std::vector<char*> argv;
  for (auto& s : storage) argv.push_back(s.data());
  argv.push_back(nullptr);
  pid_t pid = ::fork();
  if (pid == 0) {
    int null = ::open("/dev/null", O_WRONLY);
    ::dup2(null, 1);
    ::dup2(null, 2);
    ::execv(argv[0], argv.data());
    std::_Exit(127);
  }
  int status = 0;
  ::waitpid(pid, &status, 0);
  return WIFEXITED(status) ? WEXITSTATUS(status) : -1;
}

class Xvfb {
 public:
  Xvfb() {
    if (::access("/usr/bin/Xvfb", X_OK) != 0) return;
    for (int n = 120; n < 220 && pid_ < 0; ++n) {
      if (fs::exists("/tmp/.X" + std::to_string(n) + "-lock")) continue;
      std::string display = std::string(":").append(std::to_string(n));
      pid_t pid = ::fork();
      if (pid == 0) {
        int null = ::open("/dev/null", O_WRONLY);
        ::dup2(null, 1);
        ::dup2(null, 2);
        ::execl("/usr/bin/Xvfb", "Xvfb", display.c_str(), "-screen", "0", "1280x1024x24",
                "-nolisten", "tcp", static_cast<char*>(nullptr));
        std::_Exit(127);
      }
      for (int i = 0; i < 200; ++i) {
        if (::waitpid(pid, nullptr, WNOHANG) == pid) break;
        if (fs::exists("/tmp/.X11-unix/X" + std::to_string(n))) {
          pid_ = pid;
          name_ = display;
          return;
        }
        std::this_thread::sleep_for(std::chrono::milliseconds(25));
      }
      ::kill(pid, SIGKILL);
      ::waitpid(pid, nullptr, 0);
    }
  }
  ~Xvfb() {
    if (pid_ > 0) {
      ::kill(pid_, SIGTERM);
      ::waitpid(pid_, nullptr, 0);
    }
  }
  bool running() const { return pid_ > 0; }
  const std::string& name() const { return name_; }

 private:
  pid_t pid_ = -1;
  std::string name_;
};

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
