/*
 * Lets any thread hand work to the main one: post() queues actions under a mutex and run_pending()
 * runs them in posting order.
 */
#include "engine/core/main_thread.h"

#include <cassert>
#include <exception>
#include <string>
#include <thread>

#include "engine/core/log.h"

namespace engine {
namespace {
// Not atomic, so set_main_thread() must not run while another thread may be reading it.
std::thread::id g_main_thread = std::this_thread::get_id();
}

void set_main_thread() {
  g_main_thread = std::this_thread::get_id();
}
bool on_main_thread() {
  return std::this_thread::get_id() == g_main_thread;
}

void MainThreadQueue::post(std::function<void()> action) {
  std::lock_guard lock(mutex_);
  queue_.push_back(std::move(action));
}

void MainThreadQueue::run_pending() {
  assert(on_main_thread() && "MainThreadQueue::run_pending belongs to the frame loop");
  std::vector<std::function<void()>> batch;
  {
    std::lock_guard lock(mutex_);
    // Taking the whole queue lets actions run unlocked, so one may call post() without deadlock;
    // what it posts waits for the next run_pending().
    batch.swap(queue_);
  }
  // One action that throws is logged and the others still run: the frame goes on.
  for (auto& action : batch) {
    try {
      action();
    } catch (const std::exception& e) {
      log::error(std::string("A main-thread action threw: ") + e.what());
    } catch (...) {
      log::error("A main-thread action threw an unknown exception");
    }
  }
}

size_t MainThreadQueue::pending() const {
  std::lock_guard lock(mutex_);
  // Excludes a batch that run_pending() has already taken.
  return queue_.size();
}

}  // namespace engine
