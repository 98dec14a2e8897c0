// The state dump: one JSON document describing the running game, for scripts, tests and anyone
// driving the binary. The engine fills the fixed part; the game adds named sections:
//
//   app.dump().add_section("lives", [] { return nlohmann::json(PlayerSaveManager::Lifes()); });
//
// Layout:
//   {"frame": 120, "time": 2.0, "real_time": 2.0,
//    "scenes": ["Startup", "MainMenu"], "loading": ["Game"], "active_scene": "MainMenu",
//    "objects": [{"path": "Canvas/Play", "scene": "MainMenu", "name": "Play", "visible": true,
//                 "rect": [x, y, w, h], "text": "...", "sprite": "...", "interactable": true}],
//    "store": {"Lifes": 5, ...}, "errors": ["..."],
//    "sections": {"app": {"renderer": "headless", ...}, "lives": 5}}
// "scenes" are the activated scenes in load order; "loading" those built but not yet activated.
// An object lists rect, text, sprite and interactable only when it has the widget they come from.
#pragma once

#include <functional>
#include <map>
#include <string>

#include <nlohmann/json.hpp>

#include "engine/core/world.h"

namespace engine {

class StateDump {
 public:
  using Section = std::function<nlohmann::json()>;

  // Adds a section, or replaces the one of the same name.
  void add_section(std::string name, Section section);
  void remove_section(const std::string& name);

  nlohmann::json build(const World& world) const;

 private:
  std::map<std::string, Section> sections_;
};

// Every object that is active in its hierarchy, scenes in load order, hierarchy order within.
nlohmann::json dump_objects(const World& world);

}  // namespace engine
