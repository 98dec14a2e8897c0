#include "engine/media/row_workers.h"

#include <algorithm>

namespace engine::raster {

RowWorkers::RowWorkers(int parts) {
  // More threads than this buy little on a UI frame and crowd a test suite run in parallel.
  int cores = int(std::thread::hardware_concurrency());
  parts_ = parts > 0 ? parts : std::clamp(cores, 1, 4);
}

RowWorkers::~RowWorkers() {
  {
    std::lock_guard lock(mutex_);
    stop_ = true;
  }
  wake_.notify_all();
  for (std::thread& t : threads_) t.join();
}

void RowWorkers::start() {
  for (int part = 1; part < parts_; ++part) threads_.emplace_back([this, part] { work(part); });
}

void RowWorkers::run(const std::function<void(int)>& job) {
  if (parts_ == 1) {
    job(0);
    return;
  }
  if (threads_.empty()) start();
  {
    std::lock_guard lock(mutex_);
    job_ = &job;
    pending_ = parts_ - 1;
    ++generation_;
  }
  wake_.notify_all();
  job(0);
  std::unique_lock lock(mutex_);
  done_.wait(lock, [this] { return pending_ == 0; });
  job_ = nullptr;
}

void RowWorkers::work(int part) {
  uint64_t seen = 0;
  std::unique_lock lock(mutex_);
  for (;;) {
    wake_.wait(lock, [&] { return stop_ || generation_ != seen; });
    if (stop_) return;
    seen = generation_;
    lock.unlock();
    (*job_)(part);  // job_ stays fixed until every part reports
    lock.lock();
    if (--pending_ == 0) done_.notify_one();
  }
}

}  // namespace engine::raster
