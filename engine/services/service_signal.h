// Notices of the online services, and the one way they reach game code.
//
// A provider raises a ServiceSignal on a thread of its own (an ad network's callbacks, a
// messaging service's deliveries), as real services do. Game code never runs there: it
// subscribes on the main thread, and every raise reaches its handler on the main thread, in the
// next frame, through the world's main-thread queue. The handler then may touch objects, game
// state and the interface directly.
//
//   class Shop : public engine::Component {
//     void awake() override {
//       rewarded = video.rewarded.subscribe(*this, &Shop::OnRewarded);     // a member function
//       closed = video.closed.subscribe(*this, [this] { Refresh(); });      // or any callable
//     }
//     void OnRewarded(const Reward& reward);
//     ServiceConnection rewarded, closed;  // disconnect when they go
//   };
//
// A handler is called only while its connection is kept and its owner component lives: once
// the connection is disconnected (or destroyed) or the owner is destroyed, a raise already on
// its way is dropped on arrival, so a removed or destroyed listener is never called. A one-shot
// answer of a service (a sign-in result, the end of a check) takes the same path:
//
//   games.authenticate(main_thread_callback(*this, &SignIn::Authenticated));
//
// Providers, and tests of providers, may also add() a handler that runs on the raising thread
// itself; such a handler may be called by a raise that was under way when it was removed.
#pragma once

#include <atomic>
#include <cassert>
#include <concepts>
#include <cstdint>
#include <functional>
#include <memory>
#include <mutex>
#include <tuple>
#include <type_traits>
#include <utility>
#include <vector>

#include "engine/core/world.h"

namespace engine::services {

namespace detail {

// A game-side handler and what decides whether it may still run. Shared by the signal's entry,
// which posts from any thread, and the deliveries waiting in the main-thread queue.
struct RelayState {
  virtual ~RelayState() = default;
  // Main thread: drops the handler, so what it holds is released on the main thread.
  virtual void release() = 0;
  // Main thread.
  bool may_run() const {
    if (!connected.load(std::memory_order_acquire)) return false;
    if (!owned) return true;
    std::shared_ptr<const bool> alive = owner.lock();
    return alive && *alive;
  }

  MainThreadQueue* queue = nullptr;
  std::atomic<bool> connected{true};
  std::weak_ptr<const bool> owner;  // a component's lifetime; read on the main thread only
  bool owned = false;
};

template <class... Args>
struct Relay final : RelayState {
  void release() override { handler = nullptr; }

  // Any thread: queues a call of the handler with copies of the arguments.
  static void post(const std::shared_ptr<Relay>& self, Args... args) {
    if (!self->connected.load(std::memory_order_acquire)) return;
    self->queue->post([self, values = std::make_tuple(std::decay_t<Args>(args)...)] {
      if (!self->may_run() || !self->handler) return;
      std::function<void(Args...)> call = self->handler;  // it may disconnect itself
      std::apply(call, values);
    });
  }

  std::function<void(Args...)> handler;  // main thread only
};

template <class... Args>
std::shared_ptr<Relay<Args...>> make_relay(MainThreadQueue& queue, const Component* owner,
                                           std::function<void(Args...)> handler) {
  assert(on_main_thread() && "service notices are subscribed to on the main thread");
  auto relay = std::make_shared<Relay<Args...>>();
  relay->queue = &queue;
  if (owner) relay->owner = owner->lifetime();
  relay->owned = owner != nullptr;
  relay->handler = std::move(handler);
  return relay;
}

}  // namespace detail

// A game-side subscription to a ServiceSignal. Move-only; disconnects when destroyed.
class ServiceConnection {
 public:
  ServiceConnection() = default;
  ServiceConnection(ServiceConnection&& other) noexcept { *this = std::move(other); }
  ServiceConnection& operator=(ServiceConnection&& other) noexcept {
    if (this == &other) return *this;
    disconnect();
    state_ = std::move(other.state_);
    detach_ = std::move(other.detach_);
    return *this;
  }
  ~ServiceConnection() { disconnect(); }

  // Main thread. The handler is not called again, not even for a raise already on its way.
  void disconnect() {
    if (!state_) return;
    assert(on_main_thread() && "service connections are disconnected on the main thread");
    state_->connected.store(false, std::memory_order_release);
    state_->release();
    if (detach_) detach_();
    state_.reset();
    detach_ = nullptr;
  }
  bool connected() const { return state_ != nullptr; }

 private:
  template <class... Args>
  friend class ServiceSignal;
  ServiceConnection(std::shared_ptr<detail::RelayState> state, std::function<void()> detach)
      : state_(std::move(state)), detach_(std::move(detach)) {}

  std::shared_ptr<detail::RelayState> state_;
  std::function<void()> detach_;  // takes the entry off the signal, if the signal still exists
};

template <class... Args>
class ServiceSignal {
 public:
  using Handler = std::function<void(Args...)>;
  using Token = uint64_t;

  ServiceSignal() = default;
  ServiceSignal(const ServiceSignal&) = delete;
  ServiceSignal& operator=(const ServiceSignal&) = delete;

  // ---- Game code, main thread ------------------------------------------------------------------

  // `handler` runs on the main thread in the frame after each raise, while the connection is
  // kept and `owner` is alive.
  [[nodiscard]] ServiceConnection subscribe(const Component& owner, Handler handler) {
    return connect(detail::make_relay(owner.world().main_queue(), &owner, std::move(handler)));
  }
  template <class T>
  requires std::derived_from<T, Component>
  [[nodiscard]] ServiceConnection subscribe(T& owner, void (T::*method)(Args...)) {
    T* target = &owner;
    return subscribe(owner, [target, method](Args... args) { (target->*method)(args...); });
  }
  // For code that no component owns: only the connection decides.
  [[nodiscard]] ServiceConnection subscribe(World& world, Handler handler) {
    return connect(detail::make_relay(world.main_queue(), nullptr, std::move(handler)));
  }

  // ---- Providers, any thread -------------------------------------------------------------------

  // Calls every handler: those added with add() at once, on this thread; subscribers through
  // the main-thread queue. Handlers may subscribe, remove or raise meanwhile.
  void raise(Args... args) const {
    std::vector<Entry> snapshot;
    {
      std::lock_guard lock(core_->mutex);
      snapshot = core_->entries;
    }
    for (const Entry& entry : snapshot) (*entry.handler)(args...);
  }

  // Calls one handler, if it is still there (a delivery meant for it alone); false when not.
  bool raise_to(Token token, Args... args) const {
    std::shared_ptr<Handler> handler;
    {
      std::lock_guard lock(core_->mutex);
      for (const Entry& entry : core_->entries)
        if (entry.token == token) handler = entry.handler;
    }
    if (!handler) return false;
    (*handler)(args...);
    return true;
  }

  // A handler that runs on the raising thread: for providers and their tests, never for game
  // code (which subscribes).
  Token add(Handler handler) {
    std::function<void(Token)> added;
    Token token;
    {
      std::lock_guard lock(core_->mutex);
      token = ++core_->last;
      core_->entries.push_back({token, std::make_shared<Handler>(std::move(handler))});
      added = core_->added;
    }
    if (added) added(token);
    return token;
  }

  // False when the token was not (or no longer) there.
  bool remove(Token token) { return remove_from(*core_, token); }

  // Tells the provider of every new handler or subscriber, on the adding thread, so it can
  // replay what newcomers should know (a registration token) with raise_to().
  void on_added(std::function<void(Token)> hook) {
    std::lock_guard lock(core_->mutex);
    core_->added = std::move(hook);
  }

  size_t size() const {
    std::lock_guard lock(core_->mutex);
    return core_->entries.size();
  }

 private:
  struct Entry {
    Token token;
    std::shared_ptr<Handler> handler;
  };
  struct Core {
    mutable std::mutex mutex;
    std::vector<Entry> entries;
    Token last = 0;
    std::function<void(Token)> added;
  };

  static bool remove_from(Core& core, Token token) {
    std::lock_guard lock(core.mutex);
    for (auto it = core.entries.begin(); it != core.entries.end(); ++it) {
      if (it->token != token) continue;
      core.entries.erase(it);
      return true;
    }
    return false;
  }

  ServiceConnection connect(std::shared_ptr<detail::Relay<Args...>> relay) {
    Token token = add([relay](Args... args) { detail::Relay<Args...>::post(relay, args...); });
    std::weak_ptr<Core> core = core_;
    return ServiceConnection(relay, [core, token] {
      if (std::shared_ptr<Core> alive = core.lock()) remove_from(*alive, token);
    });
  }

  std::shared_ptr<Core> core_ = std::make_shared<Core>();
};

// A one-shot answer of a service for a component: the returned function may be called on any
// thread; `method` then runs on the main thread in the next frame, unless `owner` has been
// destroyed meanwhile.
template <class T, class... Args>
requires std::derived_from<T, Component> std::function<void(Args...)> main_thread_callback(
    T& owner, void (T::*method)(Args...)) {
  T* target = &owner;
  std::function<void(Args...)> handler = [target, method](Args... args) {
    (target->*method)(args...);
  };
  auto relay = detail::make_relay(owner.world().main_queue(), &owner, std::move(handler));
  return [relay](Args... args) { detail::Relay<Args...>::post(relay, args...); };
}

}  // namespace engine::services
