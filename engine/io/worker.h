// A worker thread for blocking work that must stay off the main thread: reading packages,
// decoding images, web requests. Jobs run one at a time, in the order they were queued. A job's
// result is handed back through the World's MainThreadQueue, so completion handlers and the
// routines waiting on them always run on the main thread, in a later frame:
//
//   worker.run(op, [path] { return load_image(path); },          // on the worker thread
//              [op](Image image) { op->complete_with(...); });      // on the main thread
//
// A job that throws fails its operation with the exception's text (on the main thread), so
// nothing waits for ever on a job that ended early (a refused allocation, a decoder's error).
//
// The worker stops (drops jobs not yet started, joins the thread) when its World shuts down or
// when it is destroyed, whichever comes first. Long jobs poll stopping() to give up early.
#pragma once

#include <atomic>
#include <chrono>
#include <condition_variable>
#include <deque>
#include <functional>
#include <memory>
#include <mutex>
#include <string>
#include <thread>
#include <utility>

#include "engine/core/async.h"
#include "engine/core/log.h"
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

  // Runs `job()` on the worker, then `done(result)` on the main thread; when the job throws,
  // `op` fails instead and `done` never runs. `done` must not capture the worker: it may run
  // after the worker is gone.
  template <class Job, class Done>
  bool run(std::shared_ptr<AsyncOperation> op, Job job, Done done) {
    MainThreadQueue* queue = &queue_;
    return post([queue, op = std::move(op), job = std::move(job), done = std::move(done),
                 name = name_]() mutable {
      try {
        auto result = job();
        queue->post([done = std::move(done), result = std::move(result)]() mutable {
          done(std::move(result));
        });
      } catch (const std::exception& e) {
        std::string error = name + ": the job failed: " + e.what();
        log::error(error);
        queue->post([op = std::move(op), error = std::move(error)] { op->fail(error); });
      }
    });
  }

  // True once stop() has begun; jobs check it to abort long transfers.
  bool stopping() const { return stopping_.load(std::memory_order_relaxed); }
  const std::atomic<bool>& stopping_flag() const { return stopping_; }

  // Stops taking jobs, drops the ones not started and waits for the running one. Idempotent.
  void stop();

  // Jobs queued or running (for tests that tick until the worker is idle).
  size_t busy() const;
  // Blocks until no job is queued or running, or `limit` has passed; true when idle. For a run
  // on the fixed-step clock, whose frames must not outrun the thread (app.cpp).
  bool wait_idle(std::chrono::milliseconds limit);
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
  std::condition_variable idle_;
  std::deque<std::function<void()>> jobs_;
  size_t running_ = 0;
  std::atomic<bool> stopping_{false};
  std::thread thread_;
};

// The worker for web requests (analytics posts, the remote configuration, downloads), a world
// service of its own: a request waiting on a slow or silent server never delays a package, a
// level file or a picture on the "io" worker. Web jobs give up within a tenth of a second of
// stop(), so quitting never waits on the network.
class WebWorker : public Worker {
 public:
  explicit WebWorker(World& world) : Worker(world, "web") {}
  // The world's web worker; a world with only an io worker (tests, tools) uses that one.
  static Worker* of(World& world) {
    if (Worker* web = world.service<WebWorker>()) return web;
    return world.service<Worker>();
  }
};

}  // namespace engine
