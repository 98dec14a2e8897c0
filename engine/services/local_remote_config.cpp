/*
 * Fetches key and value texts from a file or web address and serves them over built-in defaults. A
 * fetch ends in finish, which stores the new values in fetched_; get_value does not see them until
 * activate makes them active_. Reading and parsing run in static functions that touch no member,
 * and only the completion handlers on the object change its state. A failed fetch leaves both the
 * fetched and the active values as they were.
 */
#include "engine/services/local_remote_config.h"

#include <algorithm>
#include <cctype>

#include "engine/core/json.h"
#include "engine/core/log.h"
#include "engine/io/data_folder.h"
#include "engine/io/url_opener.h"
#include "engine/io/web_request.h"

namespace engine::services {

// Gives no value for text that is not a known word, so a caller can tell that from false. The
// longest word, "false", has 5 letters, so longer text, such as a whole JSON document, is turned
// away before it is copied.
std::optional<bool> ConfigValue::read_bool() const {
  if (text.size() > 5) return std::nullopt;
  std::string t = text;
  // tolower is undefined for negative values, hence the unsigned char.
  std::transform(t.begin(), t.end(), t.begin(), [](unsigned char c) { return std::tolower(c); });
  if (t == "true" || t == "1" || t == "yes" || t == "on") return true;
  if (t == "false" || t == "0" || t == "no" || t == "off") return false;
  return std::nullopt;
}

bool ConfigValue::as_bool() const {
  return read_bool().value_or(false);
}

namespace {

// Defaults are stored in the text form that remote values have, so one set of readers serves both.
std::string default_text(const ConfigDefault& value) {
  if (auto* b = std::get_if<bool>(&value)) return *b ? "true" : "false";
  if (auto* i = std::get_if<int>(&value)) return std::to_string(*i);
  return std::get<std::string>(value);
}

// Objects and arrays keep the order of the document (the catalogue's groups are listed in it).
std::string value_text(const JsonDocument& value) {
  if (value.is_string()) return value.get<std::string>();
  return dump_json(value);
}

}  // namespace

LocalRemoteConfig::LocalRemoteConfig(World& world, Worker& worker, LocalRemoteConfigOptions options)
    : world_(world), worker_(worker), options_(std::move(options)) {}

LocalRemoteConfig::~LocalRemoteConfig() {
  *alive_ = false;
}

void LocalRemoteConfig::set_defaults(
    const std::vector<std::pair<std::string, ConfigDefault>>& defaults) {
  // The new list replaces the old one entirely; for a key listed twice the last value stays.
  defaults_.clear();
  for (const auto& [key, value] : defaults) defaults_[key] = default_text(value);
}

std::string LocalRemoteConfig::parse(const std::string& text, Values& out) {
  std::string why;
  std::optional<JsonDocument> doc = parse_json(text, &why);
  if (!doc) return "the configuration " + why;
  if (!doc->is_object()) return "the configuration must be a JSON object of key: value";
  // Cleared only once the document has proved to be an object, so a failed parse leaves out
  // unchanged.
  out.clear();
  // A null counts as absent: {"a":null,"b":"x"} yields only b, and get_value falls back to the
  // default for a.
  for (auto& [key, value] : doc->items())
    if (!value.is_null()) out[key] = value_text(value);
  return "";
}

std::shared_ptr<AsyncOperation> LocalRemoteConfig::fetch(double cache_expiry_seconds) {
  auto op = std::make_shared<AsyncOperation>();
  double now = world_.time().unscaled_time();
  // Fetched at 100 with an expiry of 60, the values are reused at 159 and fetched anew at 160. An
  // expiry of 0 or less forces a new fetch.
  if (fetched_ && cache_expiry_seconds > 0 && now - fetched_at_ < cache_expiry_seconds) {
    world_.main_queue().post([op] { op->complete(); });  // the cached fetch, never synchronous
    return op;
  }
  const std::string source = options_.source;
  if (UrlOpener::is_web_address(source)) {
    WebOptions web;
    web.timeout_seconds = options_.timeout_seconds;
    // A reply that does not parse still completes the request: read puts the reason in
    // Fetched::error, and finish then fails op with it.
    auto request = WebRequest::get_decoded<Fetched>(
        worker_, source, [source](std::string body, std::string&) { return read(source, body); },
        web);
    // The handler is handed the request; capturing it would make a cycle that leaks a request
    // the worker abandons at shutdown.
    request->on_completed([this, alive = std::weak_ptr<bool>(alive_), op](AsyncOperation& done) {
      // Must come before any use of this. The pointer is held weakly because a strong copy would
      // keep the flag alive and the test would never fire.
      if (alive.expired()) return op->fail("remote configuration: the service was shut down");
      if (done.failed()) return op->fail(done.error());
      finish(op, std::move(static_cast<AsyncResult<Fetched>&>(done).value()));
    });
    return op;
  }
  // Web addresses have returned by now, so what still has a scheme is either a malformed http(s)
  // address or an unsupported scheme. Text without "://" is taken as a file path.
  if (size_t scheme = source.find("://"); scheme != std::string::npos) {
    std::string name = source.substr(0, scheme);
    std::transform(name.begin(), name.end(), name.begin(),
                   [](unsigned char c) { return char(std::tolower(c)); });
    std::string why = name == "http" || name == "https"
                          ? "is not a valid address"
                          : "the scheme '" + log::excerpt(name, 16) +
                                "' is not supported (use a file path or an http(s) address)";
    std::string error = "remote configuration " + UrlOpener::for_log(source) + ": " + why;
    world_.main_queue().post([op, error] { op->fail(error); });
    return op;
  }
  worker_.run(
      op,
      [source, optional = options_.missing_file_is_empty] {
        std::error_code ec;
        // symlink_status does not follow links, so a dangling link counts as present and goes on
        // to read_file instead of passing for a missing file.
        if (!std::filesystem::exists(std::filesystem::symlink_status(source, ec))) {
          // Parsing "{}" gives an empty but non-null map, so the fetch succeeds and can be cached
          // and activated like any other.
          if (optional) return read(source, "{}");
          return Fetched{{},
                         "remote configuration " + source +
                             ": no such file (set remote_config to an existing file or "
                             "address)"};
        }
        std::string error;
        // A file is held to the default size limit of web replies.
        std::optional<std::string> text = read_file(source, &error, WebOptions().max_bytes);
        if (!text) return Fetched{{}, "remote configuration " + source + ": " + error};
        return read(source, *text);
      },
      [this, alive = std::weak_ptr<bool>(alive_), op](Fetched fetched) {
        if (alive.expired()) return op->fail("remote configuration: the service was shut down");
        finish(op, std::move(fetched));
      });
  return op;
}

// On the worker: a reply's values, so no frame waits on a big document.
LocalRemoteConfig::Fetched LocalRemoteConfig::read(const std::string& source,
                                                   const std::string& text) {
  Fetched fetched;
  auto values = std::make_shared<Values>();
  // Exactly one of error and values is set, which is what finish relies on.
  if (std::string why = parse(text, *values); !why.empty())
    fetched.error = "remote configuration " + UrlOpener::for_log(source) + ": " + why;
  else
    fetched.values = std::move(values);
  return fetched;
}

// The expiry counts from the arrival of the values, not from the request. op completes last, so
// its handlers can call activate at once and get the new values.
void LocalRemoteConfig::finish(const std::shared_ptr<AsyncOperation>& op, Fetched fetched) {
  if (!fetched.error.empty()) return op->fail(std::move(fetched.error));
  fetched_ = std::move(fetched.values);
  fetched_at_ = world_.time().unscaled_time();
  op->complete();
}

bool LocalRemoteConfig::activate() {
  if (!fetched_) return false;
  // Compares contents, not pointers: a new fetch with equal values reports no change, while the
  // first activation reports one even for an empty map.
  bool changed = !active_ || *active_ != *fetched_;
  active_ = fetched_;
  return changed;
}

// An active remote value wins even when its text is empty; a key found in neither map gives a
// default-constructed ConfigValue.
ConfigValue LocalRemoteConfig::get_value(const std::string& key) const {
  if (active_)
    if (auto it = active_->find(key); it != active_->end())
      return {it->second, ConfigValue::Source::Remote};
  if (auto it = defaults_.find(key); it != defaults_.end())
    return {it->second, ConfigValue::Source::Default};
  return {};
}

}  // namespace engine::services
