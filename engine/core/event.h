// Multicast events, main thread only.
//
//   Event<const SceneConfig&> on_loaded;
//   auto token = on_loaded.add([](const SceneConfig& s) { ... });
//   on_loaded.add(this, &Menu::activate);        // by (object, member function)
//   on_loaded.remove(this, &Menu::activate);     // removing what is not there does nothing
//   on_loaded.raise(config);
//
// During a raise the listener list is a snapshot: listeners added meanwhile are first called by
// the next raise; listeners removed meanwhile and not yet called are skipped. A listener bound
// to a component is skipped once that component is destroyed (even before its memory goes at
// the end of the frame), so a screen torn down mid-raise is never called.
#pragma once

#include <cstdint>
#include <cstring>
#include <functional>
#include <memory>
#include <typeindex>
#include <utility>
#include <vector>

namespace engine {

// Anything that can report whether it is still alive (components do).
template <class T>
concept HasLifetime = requires(const T* t) {
  { t->lifetime() } -> std::convertible_to<std::weak_ptr<const bool>>;
};

template <class... Args>
class Event {
 public:
  using Handler = std::function<void(Args...)>;
  using Token = uint64_t;

  Event() = default;
  Event(const Event&) = delete;
  Event& operator=(const Event&) = delete;

  Token add(Handler handler) {
    auto entry = std::make_shared<Entry>();
    entry->handler = std::move(handler);
    entry->token = ++last_token_;
    entries_.push_back(std::move(entry));
    return last_token_;
  }

  template <class T>
  Token add(T* target, void (T::*method)(Args...)) {
    Token token = add([target, method](Args... args) { (target->*method)(args...); });
    Entry& entry = *entries_.back();
    entry.key = Key::of(target, method);
    if constexpr (HasLifetime<T>) {
      entry.lifetime = target->lifetime();
      entry.bound = true;
    }
    return token;
  }

  // Removes the most recently added matching listener; false when there was none.
  template <class T>
  bool remove(T* target, void (T::*method)(Args...)) {
    Key key = Key::of(target, method);
    for (auto it = entries_.rbegin(); it != entries_.rend(); ++it) {
      if ((*it)->key == key) return erase(std::next(it).base());
    }
    return false;
  }

  bool remove(Token token) {
    for (auto it = entries_.begin(); it != entries_.end(); ++it) {
      if ((*it)->token == token) return erase(it);
    }
    return false;
  }

  void raise(Args... args) {
    auto snapshot = entries_;
    for (auto& entry : snapshot) {
      if (entry->removed || !entry->alive()) continue;
      entry->handler(args...);
    }
  }

  void clear() {
    for (auto& e : entries_) e->removed = true;
    entries_.clear();
  }

  size_t size() const { return entries_.size(); }
  bool empty() const { return entries_.empty(); }

 private:
  struct Key {
    const void* target = nullptr;
    std::type_index type = typeid(void);
    std::vector<unsigned char> method;

    template <class T, class M>
    static Key of(T* target, M method) {
      Key k;
      k.target = target;
      k.type = typeid(M);
      k.method.resize(sizeof(M));
      std::memcpy(k.method.data(), &method, sizeof(M));
      return k;
    }
    bool operator==(const Key&) const = default;
  };

  struct Entry {
    Handler handler;
    Token token = 0;
    Key key;
    std::weak_ptr<const bool> lifetime;
    bool bound = false;  // tied to a lifetime: skipped once that owner is gone
    bool alive() const {
      if (!bound) return true;
      auto flag = lifetime.lock();
      return flag && *flag;
    }
    bool removed = false;
  };

  bool erase(typename std::vector<std::shared_ptr<Entry>>::iterator it) {
    (*it)->removed = true;
    entries_.erase(it);
    return true;
  }

  std::vector<std::shared_ptr<Entry>> entries_;
  Token last_token_ = 0;
};

}  // namespace engine
