// The main thread owns every object, component and routine. Other threads hand work over with
// MainThreadQueue::post(); the frame loop runs what was queued at the start of a later frame.
#pragma once

#include <functional>
#include <mutex>
#include <vector>

namespace engine {

// Marks the calling thread as the main thread (the World does it when created).
void set_main_thread();
bool on_main_thread();

class MainThreadQueue {
 public:
  // Safe from any thread. The action runs on the main thread during a later frame, never
  // inside this call, even when called from the main thread.
  void post(std::function<void()> action);

  // Main thread only: runs the actions that were queued before this call, in order. Actions they
  // queue in turn wait for the next call.
  void run_pending();

  size_t pending() const;

 private:
  mutable std::mutex mutex_;
  std::vector<std::function<void()>> queue_;
};

}  // namespace engine
