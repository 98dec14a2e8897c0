// A notification that a service raises on a thread of its own (an ad network's callbacks, a
// messaging service's deliveries). Unlike engine::Event it may be raised on any thread and
// subscribed to from another: the handler list is guarded by a mutex, raise() calls a snapshot
// of it outside the lock, so a handler may add or remove handlers (or raise again).
//
//   ServiceSignal<const Reward&> rewarded;
//   auto token = rewarded.add([](const Reward& r) { ... });   // runs on the raising thread
//   rewarded.remove(token);
//
// A handler removed while another thread is raising may still be called by that raise, as with
// any real service; handlers therefore only set atomic flags, log, or post to the main thread.
#pragma once

#include <cstdint>
#include <functional>
#include <memory>
#include <mutex>
#include <utility>
#include <vector>

namespace engine::services {

template <class... Args>
class ServiceSignal {
 public:
  using Handler = std::function<void(Args...)>;
  using Token = uint64_t;

  Token add(Handler handler) {
    std::lock_guard lock(mutex_);
    entries_.push_back({++last_, std::make_shared<Handler>(std::move(handler))});
    return last_;
  }

  // False when the token was not (or no longer) subscribed.
  bool remove(Token token) {
    std::lock_guard lock(mutex_);
    for (auto it = entries_.begin(); it != entries_.end(); ++it) {
      if (it->token != token) continue;
      entries_.erase(it);
      return true;
    }
    return false;
  }

  void raise(Args... args) const {
    std::vector<Entry> snapshot;
    {
      std::lock_guard lock(mutex_);
      snapshot = entries_;
    }
    for (const Entry& entry : snapshot) (*entry.handler)(args...);
  }

  // Calls one subscriber, if it is still subscribed (a delivery meant for it alone); false when
  // it is not. The handler runs outside the lock, as with raise().
  bool raise_to(Token token, Args... args) const {
    std::shared_ptr<Handler> handler;
    {
      std::lock_guard lock(mutex_);
      for (const Entry& entry : entries_)
        if (entry.token == token) handler = entry.handler;
    }
    if (!handler) return false;
    (*handler)(args...);
    return true;
  }

  size_t size() const {
    std::lock_guard lock(mutex_);
    return entries_.size();
  }

 private:
  struct Entry {
    Token token;
    std::shared_ptr<Handler> handler;
  };
  mutable std::mutex mutex_;
  std::vector<Entry> entries_;
  Token last_ = 0;
};

}  // namespace engine::services
