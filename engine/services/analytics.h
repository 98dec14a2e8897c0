// The analytics service as the game sees it: events with an ordered list of typed parameters,
// user properties and the current screen. Main thread.
//
//   analytics.log_event("levelEnd", {EventParameter::text("userID", id),
//                                    EventParameter::integer("missionLevel", 12)});
#pragma once

#include <cstdint>
#include <string>
#include <variant>
#include <vector>

namespace engine::services {

struct EventParameter {
  std::string name;
  std::variant<std::string, int64_t> value;

  static EventParameter text(std::string name, std::string value) {
    return {std::move(name), std::move(value)};
  }
  static EventParameter integer(std::string name, int64_t value) {
    return {std::move(name), value};
  }
  bool is_text() const { return std::holds_alternative<std::string>(value); }
  bool operator==(const EventParameter&) const = default;
};

class Analytics {
 public:
  virtual ~Analytics() = default;
  virtual void set_user_property(const std::string& name, const std::string& value) = 0;
  virtual void set_current_screen(const std::string& screen_name,
                                  const std::string& screen_class) = 0;
  virtual void log_event(const std::string& name,
                         const std::vector<EventParameter>& parameters) = 0;
};

}  // namespace engine::services
