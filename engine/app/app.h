// The application: the frame loop around a World, shared by the game and the engine demo.
//
//   int main(int argc, char** argv) {
//     engine::AppOptions defaults;
//     defaults.app_data = TINTWISE_DATA_DIR;
//     return engine::app_main(argc, argv, defaults, [](engine::App& app) {
//       app.scenes().register_scene("Startup", build_startup);
//       app.set_start_scene("Startup");      // --scene NAME opens another registered scene
//     });
//   }
//
// The App makes, in order: the World (real clock, or the fixed step of --fixed-step), the data
// folders and the log file, the workers ("io", and "pictures", which decodes the start-up
// pictures and each scene's registered pictures ahead), the preferences store, the SceneManager
// and the input and audio services; then the preferences store; then the renderer (a window, or
// the headless backend with --headless); then run_app calls the setup callback. Those four are
// the start's steps: one after the other on the desktop, each in an animation frame of its own
// on the web. Each frame:
// window events, the script driver (--script), world.update_frame(), the
// draw, world.end_frame(). Escape (and the script's "back") raises back_pressed(); other keys
// (and the script's "key NAME") raise key_pressed(name). While the window is minimised the
// loop sleeps in the event queue, with the game's clock and sound paused (unless
// --run-when-hidden: then the game runs on at the background rate). On the way out:
// world.shutdown() (final store commit, workers joined), then everything is released in reverse
// order.
#pragma once

#include <deque>
#include <filesystem>
#include <functional>
#include <memory>
#include <string>
#include <vector>

#include "engine/app/app_options.h"
#include "engine/app/script_driver.h"
#include "engine/app/state_dump.h"
#include "engine/core/event.h"
#include "engine/core/world.h"
#include "engine/io/data_folder.h"
#include "engine/media/renderer.h"
#include "engine/scene/scene_manager.h"

namespace engine {

class FolderLock;
class PrefsStore;
class Platform;
class Resources;
class Worker;
class WebWorker;

class App final : public ScriptHost {
 public:
  explicit App(AppOptions options);
  ~App() override;
  App(const App&) = delete;
  App& operator=(const App&) = delete;

  const AppOptions& options() const { return options_; }
  World& world() override { return *world_; }
  SceneManager& scenes() { return *scenes_; }
  Renderer& renderer() { return *renderer_; }
  const DataFolders& folders() const { return folders_; }
  PrefsStore* store() { return store_.get(); }
  // Another copy of the game holds the user data folder: this one opened nothing there, runs
  // no scene and quits with kExitInUse. refusal() is the message, in lines for an error box
  // (logged already, as one line).
  bool refused() const { return !refused_.empty(); }
  const std::string& refusal() const { return refused_; }

  // The back action: the Escape key, or the script's "back" command. The app raises it.
  // Components reach it through the world: world().service<App>()->back_pressed().
  Event<App>& back_pressed() { return back_pressed_; }
  // Every other key press, by its name as SDL spells it ("1", "H", "Space"); the script's
  // "key NAME" raises it too. Escape is the back action instead.
  Event<App, const std::string&>& key_pressed() { return key_pressed_; }
  // The window shows again after the loop rested behind it (minimised, a hidden page, a
  // locked phone): the time away was not played, so what counts it by the wall clock (a
  // waiting countdown) catches up here.
  Event<App>& shown_again() { return shown_again_; }

  // Keeps `owned` (the game's own services) until the scenes are gone and before the engine's
  // services go, newest first.
  void adopt(std::shared_ptr<void> owned) { adopted_.push_back(std::move(owned)); }
  // Adds a section to the state dump (see state_dump.h), or replaces one of that name.
  void add_dump_section(std::string name, StateDump::Section section);
  StateDump& state_dump() { return state_dump_; }

  // The scene the app opens (as its persistent start-up scene) when --scene names none.
  void set_start_scene(std::string name) { start_scene_ = std::move(name); }
  const std::string& start_scene() const { return start_scene_; }
  // Loads `name` (or, when empty, the start scene). False, with a line on standard error, when
  // no such scene is registered.
  bool open_start_scene(const std::string& name = {});

  // Adds a step to the end of the start (the App's own: the folders and workers, the store,
  // then the window). Where the host paces the loop each step is a frame of its own before the
  // first drawn one, so no frame stalls the page; elsewhere it runs at once.
  void then_start(std::function<void()> start_step);

  // Runs frames until quit() or the end of the script. Returns the exit status. On the web
  // (main_loop_web.cpp) it hands the loop to the browser, one step per animation frame, and
  // never returns.
  int run();
  // One turn of the loop: events, the script, a frame and its pacing. False once it is over.
  bool step();
  // True where the host calls step() at its own pace (the browser's animation frames, see
  // main_loop_web.cpp): the loop then never sleeps or waits, and the start scene is built on
  // the first frame its pictures are decoded for, not by waiting for them.
  static bool host_paces();
  int exit_status() const { return exit_status_; }
  // Ends run() after the current frame.
  void quit(int status = 0);
  // The process ends with this app (run_app): what only the process's end needs closing is left
  // to it, so the exit does not wait on it.
  void leave_to_process_exit();

  // One frame: update, draw, end. run() calls it; tests may call it directly.
  void frame();

  // ScriptHost
  void pointer(bool down, float x, float y) override;
  void pointer_move(float x, float y) override;
  void submit_key(bool down) override;
  void back() override { back_pressed_.raise(); }
  void key(const std::string& name) override;
  void set_hidden(bool hidden) override;
  bool has_frame() const override { return frames_drawn_ > 0; }
  // The start is over and a frame of the start scene has been drawn (the page's own loading
  // screen gives way then, see main_loop_web.cpp).
  bool start_drawn() const {
    return start_steps_.empty() && pending_start_.empty() && frames_drawn_ > start_built_at_;
  }
  bool save_screenshot(const std::string& file, std::string* error) override;
  nlohmann::json dump() override { return state_dump_.build(*world_); }

 private:
  void finish_start();
  void run_start_step();
  void start_data();    // folders, log, workers, scenes, the start's pictures queued
  void open_store();    // the preferences store (in memory where nothing may be saved)
  void start_window();  // the window and its context (or the headless renderer), the driver
  void open_data();
  bool lock_user_data(std::string* unlocked);
  void make_driver();
  void add_app_section();
  void pump_events();
  void draw();
  // The minimised window: sleeps, pausing the clock and sound on the way in (true: no frame).
  bool rest_while_hidden();
  // One rest behind the hidden window: until an event comes or a while passes (on a fixed
  // step, that while is counted on the clock instead).
  void rest();
  // Waits out the rest of the frame on the real clock (see app.cpp).
  void pace();
  // On the fixed-step clock, waits for the io and picture workers before a frame (app.cpp).
  void wait_for_workers();

  AppOptions options_;
  DataFolders folders_;
  std::unique_ptr<World> world_;
  std::unique_ptr<FolderLock> folder_lock_;  // held from before the store opens to the end
  std::string refused_;
  std::filesystem::path store_file_;  // the store's file; empty: in memory
  std::unique_ptr<PrefsStore> store_;
  std::unique_ptr<Resources> resources_;
  std::unique_ptr<Worker> worker_;    // the world's Worker service: packages, files
  std::unique_ptr<Worker> pictures_;  // decodes built-in pictures ahead of the main thread
  std::unique_ptr<WebWorker> web_;    // the world's WebWorker service: web requests
  bool workers_stalled_ = false;      // a fixed-step wait timed out: not again until idle
  std::unique_ptr<SceneManager> scenes_;
  std::vector<std::shared_ptr<void>> adopted_;
  std::unique_ptr<Renderer> renderer_;
  std::unique_ptr<Platform> platform_;
  StateDump state_dump_;
  Event<App> back_pressed_;
  Event<App, const std::string&> key_pressed_;
  Event<App> shown_again_;

  std::unique_ptr<LineReader> stdin_reader_;  // standard input, or a script that is a pipe
  int script_fd_ = -1;
  std::unique_ptr<ScriptDriver> driver_;
  std::string start_scene_;
  std::deque<std::function<void()>> start_steps_;  // the start's steps not run yet
  bool quit_ = false;
  int exit_status_ = 0;
  uint64_t frames_drawn_ = 0;
  bool hidden_ = false;          // the loop is resting behind a minimised window
  bool script_hidden_ = false;   // the script's hide, not the player, minimised the window
  double longest_frame_ms_ = 0;  // since the last state dump (the app section)
  double next_frame_at_ = 0;     // the paced loop's next deadline, on the clock's now()
  // The start scene open_start_scene() named, built by step() once its pictures are decoded
  // where the host paces the loop.
  std::string pending_start_;
  uint64_t start_built_at_ = 0;  // frames drawn when the start scene was built
};

using AppSetup = std::function<void(App&)>;

// Makes the App, calls `setup` (or, with --demo, registers the engine demo scene instead), opens
// the start scene or the one --scene names, runs it. Returns the exit status (2 when a script
// fails or --scene names no registered scene).
int run_app(const AppOptions& options, const AppSetup& setup);

// Parses the command line over `defaults`; prints help (status 0) or the error (status 2),
// else runs the app.
int app_main(int argc, char** argv, const AppOptions& defaults, const AppSetup& setup);

}  // namespace engine
