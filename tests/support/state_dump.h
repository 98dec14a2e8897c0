// Reading the game's state dump in end-to-end tests: its objects by path or by name.
#pragma once

#include <nlohmann/json.hpp>
#include <string>

namespace app_test {

// The dumped object at `path`, or null.
inline const nlohmann::json* FindObject(const nlohmann::json& state, const std::string& path) {
  if (!state.is_object() || !state.contains("objects")) return nullptr;
  for (const nlohmann::json& o : state["objects"])
    if (o.value("path", "") == path) return &o;
  return nullptr;
}

inline bool ShownAt(const nlohmann::json& state, const std::string& path) {
  const nlohmann::json* o = FindObject(state, path);
  return o && o->value("visible", false);
}

// Some visible object is called `name`, wherever it is.
inline bool ShownNamed(const nlohmann::json& state, const std::string& name) {
  if (!state.is_object() || !state.contains("objects")) return false;
  for (const nlohmann::json& o : state["objects"])
    if (o.value("name", "") == name && o.value("visible", false)) return true;
  return false;
}

}  // namespace app_test
