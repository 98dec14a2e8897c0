/*
 * Runs queued jobs one after another on a single thread. post and stop change the queue under one
 * mutex, and loop takes jobs from it, counting the running one so that busy and wait_idle can see
 * it. Stopping discards waiting jobs, then joins the thread.
 */
#include "engine/io/worker.h"

#include <SDL.h>

#include <exception>

#include "engine/core/log.h"

namespace engine {

Worker::Worker(World& world, std::string name)
    : queue_(world.main_queue()), world_(&world), name_(std::move(name)) {
  hook_ = world.add_hook(FramePhase::Shutdown, [this] {
    world_ = nullptr;  // the world is going away: never touch it again
    stop();
  });
  // Started last, because loop uses the mutex, queue and flags at once.
  thread_ = std::thread([this] {
    loop();
    SDL_TLSCleanup();  // SDL keeps per-thread data (error texts of decoders) it frees only here
  });
}

Worker::~Worker() {
  if (world_) world_->remove_hook(hook_);
  stop();
}

bool Worker::post(std::function<void()> job) {
  {
    std::lock_guard lock(mutex_);
    // Checked under the lock that stop() holds while clearing, so no job can slip in afterwards.
    if (stopping()) return false;
    jobs_.push_back(std::move(job));
  }
  wake_.notify_one();
  return true;
}

void Worker::stop() {
  size_t dropped = 0;
  {
    std::lock_guard lock(mutex_);
    // Set under the mutex so that loop cannot miss the wake-up between testing its condition and
    // going to sleep.
    stopping_.store(true);
    dropped = jobs_.size();
    jobs_.clear();
  }
  wake_.notify_all();
  idle_.notify_all();
  // Makes a second call harmless: the thread is joined, and the dropped jobs logged, only once.
  if (thread_.joinable()) {
    thread_.join();
    if (dropped) log::info(name_ + ": stopped with " + std::to_string(dropped) + " jobs not run");
  }
}

size_t Worker::busy() const {
  std::lock_guard lock(mutex_);
  return jobs_.size() + running_;
}

bool Worker::wait_idle(std::chrono::milliseconds limit) {
  std::unique_lock lock(mutex_);
  return idle_.wait_for(lock, limit, [this] { return jobs_.empty() && running_ == 0; });
}

void Worker::loop() {
  for (;;) {
    std::function<void()> job;
    {
      std::unique_lock lock(mutex_);
      wake_.wait(lock, [this] { return stopping() || !jobs_.empty(); });
      // Tested before the queue, so stopping wins over waiting jobs.
      if (stopping()) return;
      job = std::move(jobs_.front());
      jobs_.pop_front();
      ++running_;
    }
    try {
      job();
    } catch (const std::exception& e) {
      log::error(name_ + ": a job failed with an exception: " + e.what());
    }
    job = nullptr;  // release captures on this thread, before the count drops
    std::lock_guard lock(mutex_);
    if (--running_ == 0 && jobs_.empty()) idle_.notify_all();
  }
}

}  // namespace engine
