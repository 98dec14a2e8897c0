/*
 * Ends an operation once, whether it succeeded or failed, and then runs the handlers waiting on
 * it.
 */
#include "engine/core/async.h"

#include <cassert>

#include "engine/core/main_thread.h"

namespace engine {

void AsyncOperation::on_completed(std::function<void(AsyncOperation&)> handler) {
  if (done_) {
    handler(*this);
    return;
  }
  handlers_.push_back(std::move(handler));
}

void AsyncOperation::complete() {
  finish();
}

void AsyncOperation::fail(std::string error) {
  failed_ = true;
  error_ = std::move(error);
  finish();
}

void AsyncOperation::finish() {
  assert(on_main_thread() && "complete operations through the main-thread queue");
  if (done_) return;
  // Set before the handlers run, so one added from inside a handler is called at once.
  done_ = true;
  progress_ = 1;
  auto handlers = std::move(handlers_);
  handlers_.clear();
  for (auto& h : handlers) h(*this);
}

}  // namespace engine
