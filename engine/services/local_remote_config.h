// Remote configuration from a JSON object of key -> value, read from a file (by default
// remote_config.json in the user data folder) or fetched from an http(s) address; either way the
// worker reads and parses it and the main thread only takes the values.
// Strings are taken as they are, booleans as "true"/"false", numbers in their JSON form, and
// objects or arrays as their JSON text (so "CrossPromotionJson" may be written inline).
// A missing default file is an empty configuration; a configured file or address that cannot
// be read, and malformed JSON, fail the fetch with a message saying what to fix.
#pragma once

#include <filesystem>
#include <map>
#include <memory>
#include <string>

#include "engine/io/worker.h"
#include "engine/services/remote_config.h"

namespace engine::services {

struct LocalRemoteConfigOptions {
  std::string source;                  // file path or http(s) address
  bool missing_file_is_empty = false;  // true for the default file
  double timeout_seconds = 15;
};

class LocalRemoteConfig final : public RemoteConfig {
 public:
  LocalRemoteConfig(World& world, Worker& worker, LocalRemoteConfigOptions options);
  ~LocalRemoteConfig() override;

  void set_developer_mode(bool on) override { developer_mode_ = on; }
  bool developer_mode() const { return developer_mode_; }
  void set_defaults(const std::vector<std::pair<std::string, ConfigDefault>>& defaults) override;
  std::shared_ptr<AsyncOperation> fetch(double cache_expiry_seconds) override;
  bool activate() override;
  ConfigValue get_value(const std::string& key) const override;

  // Parses a configuration document; "" or the reason it is not one.
  static std::string parse(const std::string& text, std::map<std::string, std::string>& out);

 private:
  using Values = std::map<std::string, std::string>;
  struct Fetched {
    std::shared_ptr<const Values> values;
    std::string error;  // empty when `values` holds the reply
  };
  static Fetched read(const std::string& source, const std::string& text);
  void finish(const std::shared_ptr<AsyncOperation>& op, Fetched fetched);

  World& world_;
  Worker& worker_;
  LocalRemoteConfigOptions options_;
  // Completions of a fetch still under way check it: once the provider is gone they only fail
  // their operation.
  std::shared_ptr<bool> alive_ = std::make_shared<bool>(true);
  bool developer_mode_ = false;
  Values defaults_;
  // Shared, not copied: activating a big reply costs the frame nothing.
  std::shared_ptr<const Values> fetched_, active_;
  double fetched_at_ = -1;
};

}  // namespace engine::services
