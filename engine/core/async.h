// Asynchronous operations (scene loads, package reads, web requests) as the main thread sees
// them: a progress from 0 to 1, a done flag, an error text when it failed, and completion
// handlers. Workers never touch an operation directly: they post its completion to the
// main-thread queue, so every handler and every waiting routine runs on the main thread.
#pragma once

#include <functional>
#include <memory>
#include <string>
#include <vector>

namespace engine {

class AsyncOperation {
 public:
  virtual ~AsyncOperation() = default;

  float progress() const { return progress_; }
  bool is_done() const { return done_; }
  bool failed() const { return failed_; }
  const std::string& error() const { return error_; }

  // Handlers run in the order they were added, once the operation completes; one added after
  // completion runs at once, inside this call.
  void on_completed(std::function<void(AsyncOperation&)> handler);

  // Main thread only.
  void set_progress(float progress) { progress_ = progress; }
  void complete();
  void fail(std::string error);

 private:
  void finish();
  float progress_ = 0;
  bool done_ = false;
  bool failed_ = false;
  std::string error_;
  std::vector<std::function<void(AsyncOperation&)>> handlers_;
};

// An operation that yields a value (a package, a sprite, a response).
template <class T>
class AsyncResult : public AsyncOperation {
 public:
  void complete_with(T value) {
    value_ = std::move(value);
    complete();
  }
  const T& value() const { return value_; }
  T& value() { return value_; }

 private:
  T value_{};
};

}  // namespace engine
