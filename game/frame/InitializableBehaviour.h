// The manager contract. Every long-lived service of the game is a manager: a component on the
// start-up object, brought up by ManagersInit in two passes (Init on all, then
// AfterManagersInit on all) and reached from anywhere through its static Instance.
//
//   class GameManager : public InitializableSingleton<GameManager> {
//    public:
//     static constexpr const char* kFullTypeName = "Tintwise.Core.GameManager";
//     void Init() override { InitializableSingleton::Init(); /* own work */ }
//     void AfterManagersInit() override { /* look peers up through Instance here */ }
//   };
#pragma once

#include <string>

#include "engine/core/log.h"
#include "engine/core/object.h"

namespace Tintwise::Utils {

class InitializableBehaviour : public engine::Component {
 public:
  // First start-up pass. Never look other managers up here: they may not be registered yet.
  virtual void Init() = 0;
  // Second pass: every manager's Init has run.
  virtual void AfterManagersInit() = 0;
  // Undoes the registration. Nothing in the game calls it.
  virtual void Clear() = 0;

 protected:
  // The creation hook: managers do no work at creation.
  void awake() override {}

  bool initialized = false;
};

// One registered instance per manager class T. T names itself for error lines through
// T::kFullTypeName (namespace included).
template <class T>
class InitializableSingleton : public InitializableBehaviour {
 public:
  static T* Instance() { return instance_; }

  void Init() override {
    if (instance_) {
      engine::log::error(std::string("There is already a singleton for ") + T::kFullTypeName + "!");
      return;
    }
    instance_ = object().template get_component<T>();
    if (instance_)
      initialized = true;
    else
      engine::log::error(std::string("This should never happen (") + T::kFullTypeName + ")!");
  }

  void Clear() override { instance_ = nullptr; }

 protected:
  // A destroyed manager must not stay reachable (tests build and tear down many worlds).
  void on_destroy() override {
    if (instance_ == this) instance_ = nullptr;
  }

 private:
  static inline T* instance_ = nullptr;
};

// A stand-alone singleton component, registered at creation; not started by ManagersInit.
template <class T>
class SingletonBehaviour : public engine::Component {
 public:
  static T* Instance() { return instance_; }

 protected:
  virtual void AfterAwaken() {}

  void awake() override {
    if (instance_) {
      engine::log::error(std::string("There is already a singleton for ") + T::kFullTypeName + "!");
    } else {
      instance_ = object().template get_component<T>();
      if (!instance_)
        engine::log::error(std::string("This should never happen (") + T::kFullTypeName + ")!");
    }
    AfterAwaken();
  }

  void on_destroy() override {
    if (instance_ == this) instance_ = nullptr;
  }

 private:
  static inline T* instance_ = nullptr;
};

}  // namespace Tintwise::Utils
