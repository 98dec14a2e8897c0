// A worker thread for blocking work that must stay off the main thread: reading packages,
// decoding images, web requests. Jobs run one at a time, in the order they were queued. A job's
// result is handed back through the World's MainThreadQueue, so completion handlers and the
// routines waiting on them always run on the main thread, in a later frame:
//
//   worker.run([path] { return load_image(path); },          // on the worker thread
//              [op](Image image) { op->complete_with(...); });  // on the main thread
//
// The worker stops (drops jobs not yet started, joins the thread) when its World shuts down or
// when it is destroyed, whichever comes first. Long jobs poll stopping() to give up early.
#pragma once

#include <atomic>
#include <condition_variable>
#include <deque>
#include <functional>
#include <mutex>
#include <string>
#include <thread>
#include <utility>

#include "engine/core/world.h"

namespace engine {

class Worker {
 public:
  explicit Worker(World& world, std::string name = "worker");
  ~Worker();
  Worker(const Worker&) = delete;
  Worker& operator=(const Worker&) = delete;

  // Queues a job for the worker thread. Returns false, dropping the job, once stopped.
  bool post(std::function<void()> job);

  // Runs `job()` on the worker, then `done(result)` on the main thread. `done` must not
  // capture the worker: it may run after the worker is gone.
  template <class Job, class Done>
  bool run(Job job, Done done) {
    MainThreadQueue* queue = &queue_;
    return post([queue, job = std::move(job), done = std::move(done)]() mutable {
      auto result = job();
      queue->post([done = std::move(done), result = std::move(result)]() mutable {
        done(std::move(result));
      });
    });
  }

  // True once stop() has begun; jobs check it to abort long transfers.
  bool stopping() const { return stopping_.load(std::memory_order_relaxed); }
  const std::atomic<bool>& stopping_flag() const { return stopping_; }

  // Stops taking jobs, drops the ones not started and waits for the running one. Idempotent.
  void stop();

  // Jobs queued or running (for tests that tick until the worker is idle).
  size_t busy() const;
  const std::string& name() const { return name_; }
  // Where results go: for completions that need no work on the worker.
  MainThreadQueue& main_queue() const { return queue_; }

 private:
  void loop();

  MainThreadQueue& queue_;
  World* world_;  // null once the world has shut down
  World::HookToken hook_ = 0;
  std::string name_;
  mutable std::mutex mutex_;
  std::condition_variable wake_;
  std::deque<std::function<void()>> jobs_;
  size_t running_ = 0;
  std::atomic<bool> stopping_{false};
  std::thread thread_;
};

}  // namespace engine
