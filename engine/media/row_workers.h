// A few threads that share the rows of a large triangle with the calling thread. Each row goes
// to exactly one thread and rows share no pixels, so a frame is the same however it is split.
// The threads start on the first run() and stop with the object.
#pragma once

#include <condition_variable>
#include <cstdint>
#include <functional>
#include <mutex>
#include <thread>
#include <vector>

namespace engine::raster {

class RowWorkers {
 public:
  // `parts`: how many threads share a job, the caller included; 0 picks one per core, up to 4.
  explicit RowWorkers(int parts = 0);
  ~RowWorkers();
  RowWorkers(const RowWorkers&) = delete;
  RowWorkers& operator=(const RowWorkers&) = delete;

  int parts() const { return parts_; }
  // Calls job(part) for each part in [0, parts()), each on its own thread (part 0 on the
  // caller's), and returns when all are done. One job at a time, from one thread.
  void run(const std::function<void(int)>& job);

 private:
  void start();
  void work(int part);

  int parts_;
  std::mutex mutex_;
  std::condition_variable wake_, done_;
  const std::function<void(int)>* job_ = nullptr;
  int pending_ = 0;
  uint64_t generation_ = 0;
  bool stop_ = false;
  std::vector<std::thread> threads_;
};

}  // namespace engine::raster
