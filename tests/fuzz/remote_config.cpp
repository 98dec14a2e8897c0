// Fuzz target: a remote configuration document, then every value read the ways the game reads
// them (a flag, a whole number, the catalogue's JSON).
#include <cstddef>
#include <cstdint>
#include <map>
#include <string>

#include "engine/core/json.h"
#include "engine/core/log.h"
#include "engine/services/local_remote_config.h"
#include "game/core/RemoteConfigManager.h"

extern "C" int LLVMFuzzerTestOneInput(const uint8_t* data, size_t size) {
  static engine::log::Capture quiet;
  quiet.clear();
  std::string text(reinterpret_cast<const char*>(data), size);
  std::map<std::string, std::string> values;
  if (!engine::services::LocalRemoteConfig::parse(text, values).empty()) return 0;
  for (const auto& [key, value] : values) {
    engine::services::ConfigValue config{value, engine::services::ConfigValue::Source::Remote};
    (void)config.read_bool();
    int number = 0;
    (void)Tintwise::Core::RemoteConfigManager::ParseInt32(value, number);
    std::string why;
    if (auto doc = engine::parse_json(value, &why)) (void)engine::dump_json(*doc);
  }
  return 0;
}
