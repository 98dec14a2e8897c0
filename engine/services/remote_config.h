// The remote configuration service as the game sees it: defaults, a fetch (an AsyncOperation
// completed on the main thread), activation of the fetched values, values by key readable as
// text and as a boolean. Main thread.
//
//   config.set_defaults({{"testLifes", false}, {"startingChallengeLifes", 5}});
//   auto fetch = config.fetch(0);          // cache expiry 0: always from the source
//   co_await wait_for(fetch);
//   if (!fetch->failed()) config.activate();
//   int lives = std::stoi(config.get_value("startingChallengeLifes").text);
#pragma once

#include <memory>
#include <optional>
#include <string>
#include <utility>
#include <variant>
#include <vector>

#include "engine/core/async.h"

namespace engine::services {

using ConfigDefault = std::variant<bool, int, std::string>;

struct ConfigValue {
  enum class Source { Static, Default, Remote };
  std::string text;  // "" when the key has neither a value nor a default
  Source source = Source::Static;
  // "true", "1", "yes", "on" (any case) read as true; everything else as false.
  bool as_bool() const;
  // Those as true, "false", "0", "no", "off" (any case) as false; nothing for other text.
  std::optional<bool> read_bool() const;
};

class RemoteConfig {
 public:
  virtual ~RemoteConfig() = default;
  virtual void set_developer_mode(bool on) = 0;
  virtual void set_defaults(const std::vector<std::pair<std::string, ConfigDefault>>& defaults) = 0;
  // Fetches from the source unless a fetch younger than the expiry is at hand.
  virtual std::shared_ptr<AsyncOperation> fetch(double cache_expiry_seconds) = 0;
  // Makes the last fetched values the active ones; false when there was nothing new.
  virtual bool activate() = 0;
  virtual ConfigValue get_value(const std::string& key) const = 0;
};

}  // namespace engine::services
