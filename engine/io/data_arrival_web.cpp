// The page reports each file of the data folder as it lands in the file system
// (tintwise_data_arrived, from web/shell/loader.js, on the page's thread); workers wait for the
// last one.
#include <emscripten.h>

#include <atomic>
#include <chrono>
#include <condition_variable>
#include <mutex>

#include "engine/io/data_arrival.h"

namespace {

std::atomic<double> g_arrived{0};
std::atomic<double> g_total{0};  // 0 until the page has read the folder's list
std::mutex g_mutex;
std::condition_variable g_done;
bool g_complete = false;

}  // namespace

extern "C" EMSCRIPTEN_KEEPALIVE void tintwise_data_arrived(double bytes, double total) {
  g_arrived.store(bytes);
  g_total.store(total);
  if (bytes < total) return;
  {
    std::lock_guard lock(g_mutex);
    g_complete = true;
  }
  g_done.notify_all();
}

namespace engine {

float DataArrival::share() {
  const double total = g_total.load();
  if (total <= 0) return 0;
  const double share = g_arrived.load() / total;
  return share >= 1 ? 1.f : float(share);
}

void DataArrival::wait(const std::atomic<bool>& stop) {
  std::unique_lock lock(g_mutex);
  while (!g_complete && !stop.load())
    g_done.wait_for(lock, std::chrono::milliseconds(100), [] { return g_complete; });
}

}  // namespace engine
