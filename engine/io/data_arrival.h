// The read-only data folder may still be arriving while the game runs: the web page fetches its
// files beside the first frames (web/shell/loader.js), the files the first frames read (the
// fonts, the pictures, the level lists) before the game starts and the asset packages after.
// On the desktop it is all there from the start.
//
//   worker.post([&] { DataArrival::wait(worker.stopping_flag()); });  // packages queue behind it
//   op.set_progress(0.1f + 0.5f * DataArrival::share());
#pragma once

#include <atomic>

namespace engine {

struct DataArrival {
  // The share of the data folder's bytes that has arrived, from 0 to 1.
  static float share();
  // Blocks the calling thread (a worker's, never the main thread) until every file is in, or
  // `stop` is set (a worker stopping with the app).
  static void wait(const std::atomic<bool>& stop);
};

}  // namespace engine
