// Multicast events, main thread only. The owner raises; everyone else only connects.
//
//   class Loader : public Component {
//    public:
//     Event<Loader, const SceneConfig&> on_loaded;     // only Loader can raise it
//     void finish() { on_loaded.raise(config_); }
//   };
//
//   class Menu : public Component {
//     Connection loaded_;                               // disconnects when the Menu goes
//     void awake() override { loaded_ = loader->on_loaded.connect(this, &Menu::activate); }
//   };
//
// connect() hands back a Connection; dropping it disconnects at once (hence [[nodiscard]]).
// Keep it as a member of whatever owns the handler, or in a std::vector<Connection> when there
// are many; destroying the owner cleans up with no bookkeeping. A connection may outlive its
// event: disconnecting then does nothing.
//
// During a raise the listener list is a snapshot: listeners connected meanwhile are first
// called by the next raise; listeners disconnected meanwhile and not yet called are skipped. A
// listener bound to a component is skipped once that component is destroyed (even before its
// memory goes at the end of the frame), so a screen torn down mid-raise is never called.
#pragma once

#include <algorithm>
#include <cassert>
#include <concepts>
#include <functional>
#include <memory>
#include <optional>
#include <utility>
#include <vector>

#include "engine/core/main_thread.h"

namespace engine {

// Anything that can report whether it is still alive (components do).
template <class T>
concept HasLifetime = requires(const T* t) {
  { t->lifetime() } -> std::convertible_to<std::weak_ptr<const bool>>;
};

namespace detail {

struct Slot {
  virtual ~Slot() = default;
  bool removed = false;
  bool bound = false;  // tied to a lifetime: skipped once that owner is gone
  std::weak_ptr<const bool> lifetime;

  bool alive() const {
    if (removed) return false;
    if (!bound) return true;
    auto flag = lifetime.lock();
    return flag && *flag;
  }
};

struct SlotList {
  std::vector<std::shared_ptr<Slot>> slots;

  void remove(const Slot* slot) {
    for (auto it = slots.begin(); it != slots.end(); ++it) {
      if (it->get() != slot) continue;
      (*it)->removed = true;
      slots.erase(it);
      return;
    }
  }
  // Bound listeners whose owner is gone are dropped when the next one connects, so an event
  // that outlives many screens does not grow.
  void prune() {
    std::erase_if(slots, [](const auto& s) { return s->bound && !s->alive(); });
  }
};

}  // namespace detail

// One listener's place in one event. Move-only; disconnects when destroyed or reassigned.
class Connection {
 public:
  Connection() = default;
  ~Connection() { disconnect(); }
  Connection(Connection&& other) noexcept
      : list_(std::move(other.list_)), slot_(std::move(other.slot_)) {}
  Connection& operator=(Connection&& other) noexcept {
    if (this != &other) {
      disconnect();
      list_ = std::move(other.list_);
      slot_ = std::move(other.slot_);
    }
    return *this;
  }
  Connection(const Connection&) = delete;
  Connection& operator=(const Connection&) = delete;

  void disconnect() {
    auto list = list_.lock();
    auto slot = slot_.lock();
    if (list && slot) list->remove(slot.get());
    list_.reset();
    slot_.reset();
  }
  // Still connected to an event that still exists, and the listener's owner (if bound) lives.
  bool connected() const {
    auto slot = slot_.lock();
    return slot && !list_.expired() && slot->alive();
  }

 private:
  template <class Owner, class... Args>
  friend class Event;
  Connection(std::weak_ptr<detail::SlotList> list, std::weak_ptr<detail::Slot> slot)
      : list_(std::move(list)), slot_(std::move(slot)) {}

  std::weak_ptr<detail::SlotList> list_;
  std::weak_ptr<detail::Slot> slot_;
};

// An event that only `Owner` can raise or clear.
template <class Owner, class... Args>
class Event {
 public:
  using Handler = std::function<void(Args...)>;

  Event() = default;
  Event(const Event&) = delete;
  Event& operator=(const Event&) = delete;

  [[nodiscard]] Connection connect(Handler handler) { return add(std::move(handler), {}); }

  // The listener is skipped once `target` is destroyed, when it can say so (components can).
  template <class T>
  [[nodiscard]] Connection connect(T* target, void (T::*method)(Args...)) {
    std::weak_ptr<const bool> lifetime;
    if constexpr (HasLifetime<T>) lifetime = target->lifetime();
    return add([target, method](Args... args) { (target->*method)(args...); },
               HasLifetime<T> ? std::optional(lifetime) : std::nullopt);
  }

  size_t size() const { return list_->slots.size(); }
  bool empty() const { return list_->slots.empty(); }

 private:
  friend Owner;

  struct Listener : detail::Slot {
    Handler handler;
  };

  Connection add(Handler handler, std::optional<std::weak_ptr<const bool>> lifetime) {
    assert(on_main_thread() && "events are main-thread only; post to the main-thread queue");
    list_->prune();
    auto listener = std::make_shared<Listener>();
    listener->handler = std::move(handler);
    if (lifetime) {
      listener->bound = true;
      listener->lifetime = std::move(*lifetime);
    }
    list_->slots.push_back(listener);
    return Connection(list_, listener);
  }

  void raise(Args... args) {
    assert(on_main_thread() && "events are main-thread only; post to the main-thread queue");
    // The list itself may go during the raise (a handler destroying the owner).
    auto list = list_;
    auto snapshot = list->slots;
    for (auto& slot : snapshot) {
      if (!slot->alive()) continue;
      static_cast<Listener&>(*slot).handler(args...);
    }
  }

  void clear() {
    for (auto& slot : list_->slots) slot->removed = true;
    list_->slots.clear();
  }

  std::shared_ptr<detail::SlotList> list_ = std::make_shared<detail::SlotList>();
};

}  // namespace engine
