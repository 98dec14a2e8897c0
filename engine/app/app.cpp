#include "engine/app/app.h"

#include <fcntl.h>
#include <sys/stat.h>
#include <unistd.h>

#include <SDL.h>

#include <algorithm>
#include <chrono>
#include <csignal>
#include <cstdio>
#include <initializer_list>
#include <thread>
#include <utility>

#include "engine/app/demo_scene.h"
#include "engine/app/interrupt.h"
#include "engine/app/platform.h"
#include "engine/core/log.h"
#include "engine/io/data_arrival.h"
#include "engine/io/folder_lock.h"
#include "engine/io/prefs_store.h"
#include "engine/io/worker.h"
#include "engine/media/window_renderer.h"

namespace engine {
namespace {

constexpr double kHeadlessRate = 60;   // frames a second of a headless run on the real clock
constexpr double kUnfocusedRate = 10;  // a window in the background still animates, slowly
constexpr double kRestSeconds = 0.25;  // the longest sleep behind a hidden window

std::unique_ptr<Clock> make_clock(const AppOptions& options) {
  if (options.fixed_step) return std::make_unique<FixedStepClock>(*options.fixed_step);
  return std::make_unique<RealClock>();
}

nlohmann::json window_identity_json(const Platform& platform) {
  const std::optional<window_system::Identity> identity = platform.window_identity();
  if (!identity) return nullptr;
  return {{"class", identity->class_name}, {"icon", {identity->icon.width, identity->icon.height}}};
}

nlohmann::json viewport_json(const Renderer& renderer) {
  const Viewport v = renderer.viewport();
  const Insets in = renderer.safe_area();
  return {{"x", v.x},
          {"y", v.y},
          {"scale", v.scale},
          {"safe_area", {in.top, in.right, in.bottom, in.left}}};
}

DataFolders choose_folders(const AppOptions& options) {
  DataFolders folders = options.data_dir.empty()
                            ? DataFolders::defaults(options.file_name)
                            : DataFolders::with_data_dir(options.data_dir, options.file_name);
  if (!options.app_data.empty()) folders.app_data = options.app_data;
  return folders;
}

}  // namespace

// Before anything else: a signal during the start (a slow disk, a hung mount) still ends the run.
App::App(AppOptions options)
    : options_((interrupt::install(), std::move(options))),
      folders_(choose_folders(options_)),
      world_(std::make_unique<World>(make_clock(options_))) {
  // Before any thread starts: SDL takes the window's class from the environment.
  if (!options_.headless) set_window_class(options_.window_class);
  world_->set_service<App>(this);
  if (options_.seed) world_->random().reseed(*options_.seed);
  // The start in steps, each one frame's work where the host paces the loop (a page's thread
  // must not stall): the folders and workers first, so the pictures decode while the store
  // opens, then the window and its context, on the next ones.
  then_start([this] { start_data(); });
  then_start([this] { open_store(); });
  then_start([this] { start_window(); });
}

void App::then_start(std::function<void()> start_step) {
  start_steps_.push_back(std::move(start_step));
  if (!host_paces()) finish_start();
}

void App::finish_start() {
  while (!start_steps_.empty()) run_start_step();
}

void App::run_start_step() {
  std::function<void()> next = std::move(start_steps_.front());
  start_steps_.pop_front();
  next();
}

void App::start_data() {
  open_data();
  // A copy refused for another one on its folder opens no window: it only says why and ends.
  if (refused()) options_.headless = true;
  scenes_ = std::make_unique<SceneManager>(*world_);
  scenes_->decode_pictures_with(*resources_, *pictures_, /*hold_frames=*/!options_.fixed_step);
  platform_ = std::make_unique<Platform>(options_, *world_);
  // The first frame's pictures decode while the window opens, no larger than any screen here
  // can show them (the demo and a --scene start show other pictures).
  if (!options_.demo && options_.scene.empty() && !refused())
    resources_->decode_ahead(*pictures_, options_.startup_pictures,
                             platform_->largest_canvas_scale());
}

void App::start_window() {
  std::string why;
  renderer_ = platform_->make_renderer(&why);
  if (!renderer_) {
    std::fprintf(stderr, "%s: %s (--headless runs without a display)\n", options_.file_name.c_str(),
                 why.c_str());
    renderer_ = make_headless_renderer(options_.window_width, options_.window_height);
    quit(1);
  }
  make_driver();
  add_app_section();
}

App::~App() {
  // Saved first: joining a worker stuck on the network must not hold back the last frame's writes.
  if (store_) store_->commit();
  world_->shutdown();  // final store commit, workers joined
  // Components may reach the services as they go, and the services hook into the world: the
  // scenes' objects go first, then the services, the world last.
  std::vector<Scene*> scenes;
  for (const auto& scene : world_->scenes()) scenes.push_back(scene.get());
  for (Scene* scene : scenes) world_->remove_scene(*scene);
  while (!adopted_.empty()) adopted_.pop_back();
  scenes_.reset();
  worker_.reset();
  pictures_.reset();
  web_.reset();
  resources_.reset();
  platform_->keep_placement();
  renderer_.reset();
  platform_.reset();
  store_.reset();
  world_.reset();
  log::close_file();
  if (script_fd_ >= 0) ::close(script_fd_);
}

void App::leave_to_process_exit() {
  if (platform_) platform_->leave_audio_to_process_exit();
}

void App::open_data() {
  // The folders, the built-in resources, a worker for packages and files and one for web
  // requests are world services: the game reaches them through world().service<T>().
  world_->set_service<DataFolders>(&folders_);
  if (std::error_code ec; !std::filesystem::is_directory(folders_.app_data, ec))
    log::error("no data folder at '" + folders_.app_data.string() +
               "': the game's levels, pictures and sounds are missing (reinstall the game, or "
               "give the folder with --app-data DIR)");
  resources_ = std::make_unique<Resources>(folders_.app_data);
  world_->set_service<Resources>(resources_.get());
  worker_ = std::make_unique<Worker>(*world_, "io");
  world_->set_service<Worker>(worker_.get());
  // Its first job waits for the data folder where that is still arriving (the web page,
  // io/data_arrival.h): the asset packages and level files the game opens queue behind it.
  worker_->post([worker = worker_.get()] { DataArrival::wait(worker->stopping_flag()); });
  // Pictures have a thread of their own: the io worker's packages, level files and web requests
  // never hold back the pictures of the first frame or of a scene about to be built.
  pictures_ = std::make_unique<Worker>(*world_, "pictures");
  web_ = std::make_unique<WebWorker>(*world_);
  world_->set_service<WebWorker>(web_.get());
  if (folders_.create_user_folders()) {
    std::string unlocked;
    // Refused: nothing of the other copy's is touched, its log included; no scene runs here.
    if (!lock_user_data(&unlocked)) return;
    log::open_file(folders_.logs / (options_.file_name + ".log"));
    if (!unlocked.empty()) log::error(unlocked);
    store_file_ = folders_.user_data / "prefs.sqlite";
  }
  // Else logged: nothing is saved.
}

// A step of its own: opening and checking the file is the longest part of the data's start (in
// the page, some 35 ms), and nothing before the game's setup reads the store.
void App::open_store() {
  store_ = std::make_unique<PrefsStore>(
      store_file_.empty() ? std::filesystem::path(PrefsStore::kInMemory) : store_file_);
  store_->attach(*world_);
}

// Before anything in the user folder is opened: a second copy on the same folder would keep its
// own copy of the progress and overwrite the first one's at every save.
// `unlocked`: why the folder could not be locked, when the game starts without the lock.
bool App::lock_user_data(std::string* unlocked) {
  folder_lock_ = std::make_unique<FolderLock>();
  std::string why;
  switch (folder_lock_->acquire(folders_.user_data, &why)) {
    case FolderLock::Result::Held:
      return true;
    case FolderLock::Result::Unavailable:
      *unlocked = "cannot make sure this is the only copy of the game on its folder: " + why +
                  "; starting anyway";
      return true;
    case FolderLock::Result::InUse:
      break;
  }
  // In lines for the error box, which does not wrap; one line in the log.
  refused_ = options_.title + " is already running:\n" + why +
             ".\n\nThis copy does not start, so that neither copy\noverwrites the other's "
             "progress. Close the other copy first,\nor start this one with another --data-dir.";
  std::string line = refused_;
  std::replace(line.begin(), line.end(), '\n', ' ');
  line.erase(
      std::unique(line.begin(), line.end(), [](char a, char b) { return a == ' ' && b == ' '; }),
      line.end());
  log::error(line);
  quit(kExitInUse);
  return false;
}

void App::make_driver() {
  if (!options_.script) return;
  if (*options_.script == "-") {
    stdin_reader_ = std::make_unique<LineReader>(STDIN_FILENO);
    driver_ = std::make_unique<ScriptDriver>(*stdin_reader_, options_.fixed_step.has_value());
    return;
  }
  // A pipe (--script <(another program)) is read as standard input is: line by line, never
  // blocking a frame. Any other file goes through the file reader.
  struct stat info {};
  if (::stat(options_.script->c_str(), &info) == 0 && S_ISFIFO(info.st_mode)) {
    script_fd_ = ::open(options_.script->c_str(), O_RDONLY | O_NONBLOCK | O_CLOEXEC);
    if (script_fd_ >= 0) {
      stdin_reader_ = std::make_unique<LineReader>(script_fd_);
      driver_ = std::make_unique<ScriptDriver>(*stdin_reader_, options_.fixed_step.has_value());
      return;
    }
  }
  std::string why;
  std::optional<std::string> text = read_file(*options_.script, &why);
  if (!text) {
    std::fprintf(stderr, "%s: cannot read script '%s': %s\n", options_.file_name.c_str(),
                 options_.script->c_str(), why.c_str());
    quit(kExitUsage);
    return;
  }
  ParsedScript script = parse_script(*text);
  if (!script.ok()) {
    std::fprintf(stderr, "%s: %s: %s\n", options_.file_name.c_str(), options_.script->c_str(),
                 script.error.c_str());
    quit(kExitUsage);
    return;
  }
  driver_ = std::make_unique<ScriptDriver>(std::move(script.commands));
}

void App::add_app_section() {
  add_dump_section("app", [this] {
    return nlohmann::json{
        {"renderer", platform_->backend_name()},
        {"audio", platform_->audio_is_null() ? "null" : "device"},
        {"output", {renderer_->output_width(), renderer_->output_height()}},
        // Where the canvas lands in the output (pixels; scale: pixels per canvas unit), and
        // the output's edges it keeps out of.
        {"viewport", viewport_json(*renderer_)},
        {"fullscreen", platform_->fullscreen()},
        // What a task bar shows for the window: its class and its icon's size.
        {"window", window_identity_json(*platform_)},
        {"fixed_step", options_.fixed_step ? nlohmann::json(*options_.fixed_step) : nullptr},
        {"seed", world_->random().seed()},
        // The main thread's longest frame (update, draw, end) since the last dump, wall clock.
        {"longest_frame_ms", std::exchange(longest_frame_ms_, 0.0)},
        // What the window did with its frames since it opened (see WindowRenderer).
        {"frames", platform_->frame_counts()},
        // Pictures a scene build had to decode on the main thread (see SceneManager).
        {"pictures_decoded_in_place", resources_->decoded_in_place()},
        // The loop rests behind a hidden window, with the sound paused.
        {"hidden", hidden_},
        {"audio_paused", platform_->audio_paused()},
        // Sounds on the mixer's channels now; started, and kept silent before the page
        // could sound (media/audio_gate.h).
        {"sounds",
         {{"playing", platform_->sounds_playing()},
          {"started", platform_->sounds_started()},
          {"kept_silent", platform_->sounds_kept_silent()}}},
        {"user_data", folders_.user_data.string()},
        {"app_data", folders_.app_data.string()},
    };
  });
}

void App::add_dump_section(std::string name, StateDump::Section section) {
  state_dump_.add_section(std::move(name), std::move(section));
}

void App::quit(int status) {
  if (!quit_) exit_status_ = status;
  quit_ = true;
}

void App::pointer(bool down, float x, float y) {
  platform_->pointer(down, {x, y});
}

void App::pointer_move(float x, float y) {
  platform_->pointer_move({x, y});
}

void App::submit_key(bool down) {
  platform_->submit_key(down);
}

bool App::save_screenshot(const std::string& file, std::string* error) {
  return save_png(renderer_->screenshot(), file, error);
}

void App::frame() {
  const auto start = std::chrono::steady_clock::now();
  // What the first frame does not need waits until it is on the screen: the sound device opens
  // as the second frame begins.
  if (frames_drawn_ == 1) platform_->open_audio();
  world_->update_frame();
  draw();
  world_->end_frame();
  const double ms =
      std::chrono::duration<double, std::milli>(std::chrono::steady_clock::now() - start).count();
  longest_frame_ms_ = std::max(longest_frame_ms_, ms);
}

void App::draw() {
  platform_->draw(*renderer_);
  ++frames_drawn_;
}

void App::key(const std::string& name) {
  if (!platform_->window_key(name)) key_pressed_.raise(name);
}

void App::pump_events() {
  Platform::Events events = platform_->pump(*renderer_);
  if (events.quit || interrupt::requested()) quit(0);
  for (int i = 0; i < events.back; ++i) back_pressed_.raise();
  for (const std::string& name : events.keys) key_pressed_.raise(name);
}

bool App::step() {
  if (quit_) return false;
  if (!start_steps_.empty()) {
    run_start_step();  // a frame of its own, nothing drawn yet
    return !quit_;
  }
  // Where the host paces the loop, frames go on (the page stays responsive) until the start
  // scene's pictures are in; a fixed step keeps the run repeatable and builds it at once.
  // Its first frame, the pictures' uploads among it, waits for the next animation frame: the
  // build and that frame together would stall the page.
  if (!pending_start_.empty() &&
      (resources_->decoded_ahead(options_.startup_pictures) || options_.fixed_step)) {
    scenes_->load_startup(std::exchange(pending_start_, {}));
    start_built_at_ = frames_drawn_;
    return true;
  }
  pump_events();
  if (quit_) return false;
  if (driver_) {
    ScriptDriver::Step step = driver_->before_frame(*this);
    if (step == ScriptDriver::Step::Quit) {
      if (!driver_->error().empty())
        std::fprintf(stderr, "%s: %s\n", options_.file_name.c_str(), driver_->error().c_str());
      quit(driver_->exit_status());
      return false;
    }
    if (step == ScriptDriver::Step::Idle) return true;
  }
  if (rest_while_hidden()) return true;
  wait_for_workers();
  frame();
  pace();
  return true;
}

// On the fixed-step clock a frame takes no set time, so a file read or a decode would finish
// after a number of frames that depends on the machine's load, and a run would play differently
// each time (a button shown one frame or sixty after a press). Each frame waits for the io and
// picture threads instead: what was queued last frame completes on this one, whatever their
// speed. The web worker is left to run on: the network's time is the world's, not the game's. A
// page's frames belong to the browser, where the main thread must not block.
void App::wait_for_workers() {
  if (!options_.fixed_step || host_paces()) return;
  // A job stuck on a dead mount stalls one frame, not every frame after it.
  constexpr std::chrono::seconds kLimit(30);
  const std::initializer_list<Worker*> workers = {worker_.get(), pictures_.get()};
  if (workers_stalled_) {
    for (Worker* worker : workers)
      if (worker && worker->busy()) return;
    workers_stalled_ = false;
  }
  for (Worker* worker : workers)
    if (worker && !worker->wait_idle(kLimit)) {
      log::error(worker->name() + ": a job ran past " + std::to_string(kLimit.count()) +
                 " s; the fixed-step frames go on without it");
      workers_stalled_ = true;
      return;
    }
}

bool App::rest_while_hidden() {
  // With --run-when-hidden the game runs on behind the window, at the background rate. A script
  // keeps playing while the player minimises its window (it would never end otherwise); its own
  // hide rests as a player's would. A page gets no frames behind a hidden tab whoever plays:
  // there a script rests with it.
  const bool hidden = options_.pause_when_hidden && platform_->minimised() &&
                      (!driver_ || script_hidden_ || host_paces());
  // A page hidden and shown again between two of its frames (the browser runs none while it
  // is hidden) was away all the same.
  const bool away_between_frames = platform_->take_hidden_since_asked() &&
                                   options_.pause_when_hidden && !hidden && !hidden_ &&
                                   (!driver_ || host_paces());
  bool back = away_between_frames;
  if (hidden != hidden_) {
    hidden_ = hidden;
    platform_->pause_audio(hidden);
    back = !hidden;
  }
  if (back) {
    world_->time().clock().skip_pause();  // the time away is not played
    shown_again_.raise();
  }
  if (hidden) rest();
  return hidden;
}

void App::rest() {
  Clock& clock = world_->time().clock();
  const double since = clock.now();
  if (options_.fixed_step)
    clock.pass(kRestSeconds);
  else if (!host_paces())
    platform_->wait_for_events(kRestSeconds);
  if (driver_) driver_->rested(clock.now() - since);
}

void App::set_hidden(bool hidden) {
  script_hidden_ = hidden;
  platform_->set_minimised(hidden);
}

void App::pace() {
  if (options_.fixed_step) return;  // as fast as the machine allows
  if (host_paces()) return;         // the host calls step() at its own pace
  // Deadlines a frame apart: with vsync the present has already waited and there is nothing
  // left to wait; without it (a display that does not give it) the loop would spin. A window in
  // the background drops to a low rate; input wakes the wait at once.
  double rate = kHeadlessRate;
  if (!options_.headless)
    rate = platform_->focused() || driver_ ? platform_->refresh_rate() : kUnfocusedRate;
  const double period = 1.0 / rate, now = world_->time().clock().now();
  next_frame_at_ += period;
  if (next_frame_at_ < now - period) next_frame_at_ = now;  // behind: no burst to catch up
  const double ahead = next_frame_at_ - now;
  if (ahead <= 0) return;
  if (options_.headless)
    std::this_thread::sleep_for(std::chrono::duration<double>(ahead));
  else
    platform_->wait_for_events(ahead);
}

bool App::open_start_scene(const std::string& name) {
  const std::string& scene = name.empty() ? start_scene_ : name;
  if (scene.empty()) return true;
  if (!scenes_->is_registered(scene)) {
    std::string names;
    for (const std::string& known : scenes_->registered_names())
      names += (names.empty() ? "" : ", ") + known;
    std::fprintf(stderr, "%s: --scene: no scene '%s' is registered (scenes: %s)\n",
                 options_.file_name.c_str(), scene.c_str(), names.empty() ? "none" : names.c_str());
    return false;
  }
  if (host_paces()) {
    pending_start_ = scene;  // step() builds it without waiting on the pictures worker
    return true;
  }
  scenes_->load_startup(scene);
  return true;
}

int run_app(const AppOptions& options, const AppSetup& setup) {
  App app(options);
  // The game's part of the start comes after the engine's: a frame of its own on the web.
  app.then_start([&app, options, setup] {
    if (app.refused()) {
      // A player who started the game from a launcher never sees standard error.
      if (!options.headless && !options.script) {
        // Nothing to save here: a stop request ends the copy at once, its box open or not.
        std::signal(SIGINT, SIG_DFL);
        std::signal(SIGTERM, SIG_DFL);
        show_error_box(options.title + " is already running", app.refusal());
      }
      app.quit(kExitInUse);
      return;
    }
    if (options.demo) {
      register_demo_scene(app);
      app.set_start_scene(kDemoSceneName);
    } else if (setup) {
      setup(app);
    }
    if (!app.open_start_scene(options.scene)) app.quit(kExitUsage);
  });
  const int status = app.run();
  app.leave_to_process_exit();
  return status;
}

int app_main(int argc, char** argv, const AppOptions& defaults, const AppSetup& setup) {
  std::vector<std::string> args(argv + (argc > 0 ? 1 : 0), argv + argc);
  ParsedOptions parsed = parse_app_options(args, defaults);
  const std::string program = program_name(argc > 0 ? argv[0] : "");
  if (!parsed.ok()) {
    std::fprintf(stderr, "%s: %s\n", program.c_str(), parsed.error.c_str());
    return kExitUsage;
  }
  if (parsed.help) {
    std::fputs(app_options_help(program).c_str(), stdout);
    return 0;
  }
  if (parsed.version) {
    std::printf("%s %s\n", program.c_str(), parsed.options.version.c_str());
    return 0;
  }
  return run_app(parsed.options, setup);
}

}  // namespace engine
