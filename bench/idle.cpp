// What the window's loop costs the machine: CPU use of the game process over ten seconds, in
// cores (CPU seconds per second), under a virtual X server (Mesa's software GL), measured side
// by side in one run:
//   menu_cores    the main menu left alone, the window in front;
//   unfocused_cores  the same with the keyboard focus taken away (another window in front);
//   hidden_cores  the same window unmapped, as a minimised window is;
//   flight_cores  the game screen while the right colors are pressed one after another, so a
//                 swatch is always flying or has just landed;
//   game_rest_cores  the game screen left alone (only the waves move), and game_rest_ratio,
//                 that beside menu_cores;
//   game_rest_presents  frames the window presented each second meanwhile.
// With TINTWISE_WEB_BUILD naming a web build tree, the browser's own run comes in the same run
// (bench/web_phone.mjs: headless chromium on a phone's viewport, its CPU throttled 4x): its
// web_menu_cores, web_game_rest_cores and their ratio, web_flight_frame_ms_median/_p99 and the
// WebAssembly memory's peak over its icons.
// Skipped when Xvfb is missing.
#include <X11/Xlib.h>
#include <X11/Xutil.h>
#include <benchmark/benchmark.h>
#include <fcntl.h>
#include <poll.h>
#include <signal.h>
#include <sys/wait.h>
#include <unistd.h>

#include <algorithm>
#include <chrono>
#include <cstdio>
#include <cstdlib>
#include <fstream>
#include <nlohmann/json.hpp>
#include <sstream>
#include <string>
#include <thread>
#include <vector>

#include "bench/xvfb.h"
#include "engine/io/prefs_store.h"
#include "game/core/StoreKeys.h"

namespace {

namespace fs = std::filesystem;
using Clock = std::chrono::steady_clock;

fs::path game_binary() {
  return fs::read_symlink("/proc/self/exe").parent_path().parent_path() / "tintwise";
}

// CPU seconds (user + system) the process has used so far.
double cpu_seconds(pid_t pid) {
  std::ifstream stat("/proc/" + std::to_string(pid) + "/stat");
  std::string text((std::istreambuf_iterator<char>(stat)), {});
  size_t close = text.rfind(')');
  if (close == std::string::npos) return 0;
  std::istringstream fields(text.substr(close + 2));
  std::string skip;
  for (int i = 0; i < 11; ++i) fields >> skip;  // state .. cmajflt
  double utime = 0, stime = 0;
  fields >> utime >> stime;
  return (utime + stime) / double(::sysconf(_SC_CLK_TCK));
}

// The game with pipes on its standard input and output.
class Game {
 public:
  explicit Game(std::vector<std::string> args) {
    int in[2], out[2];
    if (::pipe(in) != 0 || ::pipe(out) != 0) return;
    std::vector<std::string> storage = {game_binary().string()};
    storage.insert(storage.end(), args.begin(), args.end());
    std::vector<char*> argv;
    for (auto& s : storage) argv.push_back(s.data());
    argv.push_back(nullptr);
    pid_ = ::fork();
    if (pid_ == 0) {
      int null = ::open("/dev/null", O_WRONLY);
      ::dup2(in[0], 0), ::dup2(out[1], 1), ::dup2(null, 2);
      ::close(in[1]), ::close(out[0]);
      ::execv(argv[0], argv.data());
      std::_Exit(127);
    }
    ::close(in[0]), ::close(out[1]);
    in_ = in[1], out_ = out[0];
  }
  ~Game() {
    if (pid_ > 0) {
      ::kill(pid_, SIGTERM);
      ::waitpid(pid_, nullptr, 0);
    }
    if (in_ >= 0) ::close(in_);
    if (out_ >= 0) ::close(out_);
  }
  pid_t pid() const { return pid_; }
  void send(const std::string& text) {
    if (::write(in_, text.data(), text.size()) < 0) return;
  }
  nlohmann::json dump() {
    send("dump -\n");
    std::string line;
    for (;;) {
      if (size_t nl = buffered_.find('\n'); nl != std::string::npos) {
        line = buffered_.substr(0, nl);
        buffered_.erase(0, nl + 1);
        break;
      }
      pollfd p{out_, POLLIN, 0};
      if (::poll(&p, 1, 20000) <= 0) return {};
      char chunk[65536];
      ssize_t n = ::read(out_, chunk, sizeof chunk);
      if (n <= 0) return {};
      buffered_.append(chunk, size_t(n));
    }
    return nlohmann::json::parse(line, nullptr, false);
  }

 private:
  pid_t pid_ = -1;
  int in_ = -1, out_ = -1;
  std::string buffered_;
};

// Does `act(x, window, root)` to the game's top-level window, found by its title.
template <class Act>
bool with_game_window(const std::string& display, Act act) {
  Display* x = XOpenDisplay(display.c_str());
  if (!x) return false;
  Window root = DefaultRootWindow(x), parent = 0, *children = nullptr;
  unsigned count = 0;
  bool found = false;
  if (XQueryTree(x, root, &root, &parent, &children, &count)) {
    for (unsigned i = 0; i < count; ++i) {
      char* name = nullptr;
      if (XFetchName(x, children[i], &name) && name && std::string(name) == "Tintwise") {
        act(x, children[i], root);
        found = true;
      }
      if (name) XFree(name);
    }
    if (children) XFree(children);
  }
  XSync(x, False);
  XCloseDisplay(x);
  return found;
}

// Unmaps (or maps again) the game's window, as minimising does.
bool set_window_mapped(const std::string& display, bool mapped) {
  return with_game_window(display, [mapped](Display* x, Window w, Window) {
    if (mapped)
      XMapWindow(x, w);
    else
      XUnmapWindow(x, w);
  });
}

// Gives the keyboard focus to the game's window, or takes it away to the desktop (the root
// window): what another window coming to the front does, without a window manager.
bool set_window_focused(const std::string& display, bool focused) {
  return with_game_window(display, [focused](Display* x, Window w, Window root) {
    XSetInputFocus(x, focused ? w : root, RevertToParent, CurrentTime);
  });
}

constexpr double kSeconds = 10;

double cores_over(pid_t pid, double seconds) {
  const double before = cpu_seconds(pid);
  std::this_thread::sleep_for(std::chrono::duration<double>(seconds));
  return (cpu_seconds(pid) - before) / seconds;
}

struct Scratch {
  fs::path dir;
  Scratch() {
    std::string pattern = (fs::temp_directory_path() / "tintwise-idle-XXXXXX").string();
    dir = ::mkdtemp(pattern.data()) ? fs::path(pattern) : fs::temp_directory_path();
  }
  ~Scratch() {
    std::error_code ec;
    fs::remove_all(dir, ec);
  }
};

// Presses the first right color not placed yet, or Next once the icon is done.
bool play_on(Game& game) {
  const nlohmann::json state = game.dump();
  if (!state.is_object()) return false;
  const nlohmann::json icon = state["sections"]["game"]["icon"];
  if (icon.is_object()) {
    const auto& pressed = icon["pressedColors"];
    for (int color : icon["resultColors"]) {
      if (std::find(pressed.begin(), pressed.end(), color) != pressed.end()) {
        game.send("press Palette/" + std::to_string(color) + "\nwait 0.3\n");
        return true;
      }
    }
  }
  game.send("until NextButton interactable 5\npress NextButton\nwait 0.6\n");
  return true;
}

// The browser's throttled run: bench/web_phone.mjs over the web tree, its figures as JSON on
// its last line of output.
nlohmann::json web_phone_run(const std::string& web_build) {
  const std::string script = (fs::path(TINTWISE_SOURCE_DIR) / "bench" / "web_phone.mjs").string();
  int out[2];
  if (::pipe(out) != 0) return nullptr;
  const pid_t pid = ::fork();
  if (pid == 0) {
    ::dup2(out[1], 1);
    ::close(out[0]);
    ::execlp("node", "node", script.c_str(), web_build.c_str(), "--json",
             static_cast<char*>(nullptr));
    std::_Exit(127);
  }
  ::close(out[1]);
  std::string text, last;
  char chunk[4096];
  for (ssize_t n; (n = ::read(out[0], chunk, sizeof chunk)) > 0;) text.append(chunk, size_t(n));
  ::close(out[0]);
  if (pid > 0) ::waitpid(pid, nullptr, 0);
  std::istringstream lines(text);
  for (std::string line; std::getline(lines, line);)
    if (!line.empty()) last = line;
  return nlohmann::json::parse(last, nullptr, false);
}

void BM_LoopCpu(benchmark::State& state) {
  static bench_support::Xvfb display;
  if (!display.running()) {
    state.SkipWithError("Xvfb could not start");
    return;
  }
  ::setenv("DISPLAY", display.name().c_str(), 1);
  ::setenv("SDL_AUDIODRIVER", "dummy", 1);
  ::signal(SIGPIPE, SIG_IGN);  // a game that stopped early shows as a failed dump instead
  for (auto _ : state) {
    Scratch scratch;
    {
      // A returning player: the main menu comes up, not the first start's tutorial.
      fs::create_directories(scratch.dir / "data");
      engine::PrefsStore store(scratch.dir / "data" / "prefs.sqlite");
      store.set_int(Tintwise::Core::Keys::TutorialDone, 1);
      store.commit();
    }
    const std::vector<std::string> window = {"--window", "540x960", "--data-dir",
                                             (scratch.dir / "data").string()};
    std::vector<std::string> scripted = window;
    scripted.insert(scripted.end(), {"--script", "-"});
    double menu = 0, unfocused = 0, hidden = 0, flight = 0, rest = 0, presents = 0;
    {
      // No script: the loop runs as it does for a player (a script keeps a hidden window going).
      Game game(window);
      std::this_thread::sleep_for(std::chrono::seconds(3));  // the main menu stands by then
      if (!set_window_focused(display.name(), true)) {
        state.SkipWithError("the game's window was not found");
        return;
      }
      std::this_thread::sleep_for(std::chrono::milliseconds(500));
      menu = cores_over(game.pid(), kSeconds);
      set_window_focused(display.name(), false);
      std::this_thread::sleep_for(std::chrono::milliseconds(500));
      unfocused = cores_over(game.pid(), kSeconds);
      if (!set_window_mapped(display.name(), false)) {
        state.SkipWithError("the game's window was not found");
        return;
      }
      std::this_thread::sleep_for(std::chrono::milliseconds(500));
      hidden = cores_over(game.pid(), kSeconds);
    }
    {
      Game game(scripted);
      game.send("until PlayButton interactable 30\npress PlayButton\nwait 1.5\n");
      (void)game.dump();
      // Nothing pressed: the screen at rest, its waves moving.
      const nlohmann::json frames_before = game.dump()["sections"]["app"]["frames"];
      rest = cores_over(game.pid(), kSeconds);
      const nlohmann::json frames_after = game.dump()["sections"]["app"]["frames"];
      if (frames_before.is_object() && frames_after.is_object())
        presents =
            (frames_after["presented"].get<double>() - frames_before["presented"].get<double>()) /
            kSeconds;
      const double before = cpu_seconds(game.pid());
      const auto start = Clock::now();
      while (Clock::now() - start < std::chrono::duration<double>(kSeconds)) {
        if (!play_on(game)) {
          state.SkipWithError("the game stopped while playing");
          return;
        }
      }
      const double elapsed = std::chrono::duration<double>(Clock::now() - start).count();
      flight = (cpu_seconds(game.pid()) - before) / elapsed;
    }
    state.counters["menu_cores"] = menu;
    state.counters["unfocused_cores"] = unfocused;
    state.counters["hidden_cores"] = hidden;
    state.counters["flight_cores"] = flight;
    state.counters["game_rest_cores"] = rest;
    state.counters["game_rest_ratio"] = menu > 0 ? rest / menu : 0;
    state.counters["game_rest_presents"] = presents;
    if (const char* web = std::getenv("TINTWISE_WEB_BUILD"); web && *web) {
      const nlohmann::json phone = web_phone_run(web);
      // The window's figures stand without the browser's.
      if (!phone.is_object())
        std::fprintf(stderr, "bench_idle: the browser's run failed (bench/web_phone.mjs)\n");
      else
        for (const auto& [key, value] : phone.items())
          if (value.is_number()) state.counters["web_" + key] = value.get<double>();
    }
  }
}
BENCHMARK(BM_LoopCpu)->Unit(benchmark::kSecond)->UseRealTime()->Iterations(1);

}  // namespace
