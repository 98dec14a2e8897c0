/*
 * Reads the service settings from JSON files, environment variables and command-line options, with
 * one table saying which settings exist and what each accepts. A table row ties a key to its help
 * text and to a setter that checks text and writes one field; the option and variable names are
 * derived from the key. All three sources end in set_services_setting(), so a value meets the same
 * limits wherever it comes from. Setters answer with an empty string on success or the reason for
 * a refusal, and a refused value leaves the field as it was. Sources applied later override
 * earlier ones.
 */
#include "engine/services/services_settings.h"

#include <charconv>
#include <cmath>
#include <cstdlib>
#include <sstream>

#include "engine/core/compat.h"
#include "engine/core/json.h"
#include "engine/core/log.h"
#include "engine/io/file_read.h"

namespace engine::services {
namespace {

using Setter = std::function<std::string(ServicesSettings&, const std::string&)>;

// What a JSON value must be for a setting: services.json gives typed values, where the
// environment and the command line give text.
enum class Kind { Text, Number, Flag };

// The kind is checked against typed JSON values only; the setter does the real parsing and range
// check on text. Its answer is the middle of a sentence ("expects ..."), which callers complete
// with the key in front and the refused value behind.
struct Rule {
  Kind kind;
  Setter set;
};

struct Entry {
  const char* key;
  const char* help;
  Rule rule;
};

// Identifiers, file names and addresses: far longer text is a broken file, not a setting.
constexpr size_t kMaxTextBytes = 4096;

// The whole text has to be the number: "12s" parses as 12 but stops before the "s", so the end
// check refuses it. Empty text and values that do not fit Num are refused as well.
template <class Num>
bool parse_number(const std::string& text, Num& out) {
  auto [end, ec] = compat::from_chars(text.data(), text.data() + text.size(), out);
  return !text.empty() && ec == std::errc() && end == text.data() + text.size();
}

Rule text(std::string ServicesSettings::*field) {
  // The field is captured by copy because the lambda lives on in the static table, long after this
  // call has returned.
  return {Kind::Text, [field](ServicesSettings& s, const std::string& v) {
            if (v.size() > kMaxTextBytes)
              return "expects text of at most " + std::to_string(kMaxTextBytes) + " bytes";
            s.*field = v;
            return std::string();
          }};
}

// A file the game writes in the user data folder: a relative path that stays inside it, so a
// setting (or a variable set by someone else) cannot make the game write anywhere else.
Rule user_file(std::string ServicesSettings::*field) {
  return {Kind::Text, [field](ServicesSettings& s, const std::string& v) {
            // Normalising first folds inner steps, so looking at the first component is enough:
            // "a/../../b" becomes "../b" and is refused, while "a/../b" becomes "b" and passes. An
            // empty path has no first component to look at, hence the check before begin(); it is
            // accepted, which is how a file is switched off. The text is stored as given, not in
            // its normalised form.
            const std::filesystem::path path = std::filesystem::path(v).lexically_normal();
            if (v.size() > kMaxTextBytes || path.is_absolute() ||
                (!path.empty() && *path.begin() == "..") || v.find('\0') != std::string::npos)
              return std::string(
                  "expects a file name inside the user data folder (no absolute path, no ..)");
            s.*field = v;
            return std::string();
          }};
}

Rule number(double ServicesSettings::*field, double min, double max) {
  return {Kind::Number, [=](ServicesSettings& s, const std::string& v) {
            double d = 0;
            // NaN compares false with both limits and would slip through the range check, so
            // isfinite() has to rule it out. Both limits are themselves allowed.
            if (!parse_number(v, d) || !std::isfinite(d) || d < min || d > max)
              return "expects a number from " + std::to_string(min) + " to " + std::to_string(max);
            s.*field = d;
            return std::string();
          }};
}

// Fractions are refused rather than rounded: "2.5" stops parsing at the point. Table rows spell
// out Int because a plain -1 next to a long long limit would make the deduction ambiguous.
template <class Int>
Rule integer(Int ServicesSettings::*field, Int min, Int max) {
  return {Kind::Number, [=](ServicesSettings& s, const std::string& v) {
            Int i = 0;
            if (!parse_number(v, i) || i < min || i > max)
              return "expects a whole number from " + std::to_string(min) + " to " +
                     std::to_string(max);
            s.*field = i;
            return std::string();
          }};
}

Rule flag(bool ServicesSettings::*field) {
  return {Kind::Flag, [field](ServicesSettings& s, const std::string& v) {
            // The spelling must match exactly, in lower case; "True" or an empty text is refused
            // and the flag keeps its value.
            if (v == "true" || v == "1" || v == "yes" || v == "on")
              s.*field = true;
            else if (v == "false" || v == "0" || v == "no" || v == "off")
              s.*field = false;
            else
              return std::string("expects true or false");
            return std::string();
          }};
}

// Built on the first call and unchanged afterwards, so the Entry pointers handed out by the find
// functions stay valid. The order of the rows is also the order of the help text and of the
// environment pass. A new row is enough to make a field settable from all three sources, but its
// key fixes the option and variable names too.
const std::vector<Entry>& table() {
  using S = ServicesSettings;
  static const std::vector<Entry> entries = {
      {"ad_app_id", "ad account identifier given to the ad network", text(&S::ad_app_id)},
      {"ad_rewarded_unit", "rewarded-video ad unit identifier", text(&S::ad_rewarded_unit)},
      {"ad_interstitial_unit", "interstitial ad unit identifier", text(&S::ad_interstitial_unit)},
      {"ad_load_seconds", "seconds a house video takes to load",
       number(&S::ad_load_seconds, 0, 3600)},
      {"ad_fill_rate", "share of video loads that succeed, 0 to 1", number(&S::ad_fill_rate, 0, 1)},
      {"ad_video_seconds", "length of the house video in seconds",
       number(&S::ad_video_seconds, 0, 3600)},
      {"ad_reward_type", "reward type the house video reports", text(&S::ad_reward_type)},
      {"ad_reward_amount", "reward amount the house video reports",
       number(&S::ad_reward_amount, 0, 1e9)},
      {"ad_seed", "seed of the fill-rate draws (-1: the game's random)",
       integer<long long>(&S::ad_seed, -1, 1LL << 62)},
      {"store_page", "https address of the app's store page (rate-us prompt)",
       text(&S::store_page)},
      {"store_app_id", "the app's id on its store page", text(&S::store_app_id)},
      {"store_page_language", "language of the store page (its hl key)",
       text(&S::store_page_language)},
      {"analytics_file", "analytics log in the user data folder (empty: none)",
       user_file(&S::analytics_file)},
      {"analytics_collector", "http(s) insert address analytics rows are posted to (empty: none)",
       text(&S::analytics_collector)},
      {"analytics_batch", "records per posted analytics batch",
       integer<int>(&S::analytics_batch, 1, 10000)},
      {"analytics_flush_seconds", "seconds before a batch that is not full is posted",
       number(&S::analytics_flush_seconds, 0, 86400)},
      {"analytics_user", "user name for the insert address (HTTP basic authentication)",
       text(&S::analytics_user)},
      {"analytics_password", "password for the insert address (never logged)",
       text(&S::analytics_password)},
      {"remote_config", "remote configuration: a JSON file or an http(s) address",
       text(&S::remote_config)},
      {"remote_timeout_seconds", "time limit of the remote configuration fetch",
       number(&S::remote_timeout_seconds, 0.1, 600)},
      {"catalogue_image_max_bytes", "largest cross-promotion image download in bytes",
       integer<long long>(&S::catalogue_image_max_bytes, 1, 1LL << 30)},
      {"catalogue_image_max_side", "largest cross-promotion image side in pixels",
       integer<int>(&S::catalogue_image_max_side, 1, 16384)},
      {"account_name", "display name of the local account", text(&S::account_name)},
      {"signin_accepts", "false makes the game-services sign-in refuse", flag(&S::signin_accepts)},
  };
  return entries;
}

// "ad_fill_rate" gives "--ad-fill-rate".
std::string option_of(const std::string& key) {
  std::string out = "--" + key;
  for (char& c : out)
    if (c == '_') c = '-';
  return out;
}

// "ad_fill_rate" gives "TINTWISE_AD_FILL_RATE".
std::string env_of(const std::string& key) {
  std::string out = "TINTWISE_" + key;
  for (char& c : out) c = char(std::toupper(static_cast<unsigned char>(c)));
  return out;
}

const Entry* find_key(const std::string& key) {
  for (const Entry& e : table())
    if (key == e.key) return &e;
  return nullptr;
}

// Compares with the derived spelling, so "--ad_seed" with an underscore is not recognised.
const Entry* find_option(const std::string& option) {
  for (const Entry& e : table())
    if (option == option_of(e.key)) return &e;
  return nullptr;
}

// "" when a JSON value has the type its setting takes (numbers and flags may also be text).
std::string type_problem(const Entry& entry, const JsonDocument& value) {
  // Text passes for any kind, since the setter parses it anyway: "0.5" in quotes works for a
  // number. The reverse does not hold, so a bare 7 is refused for a text setting.
  if (value.is_string()) return "";
  switch (entry.rule.kind) {
    case Kind::Text:
      return "expects text";
    case Kind::Number:
      return value.is_number() ? "" : "expects a number";
    case Kind::Flag:
      return value.is_boolean() ? "" : "expects true or false";
  }
  return "";
}

// Brings a JSON value into the text form the setters take: a string gives its contents without
// quotes, a number or flag its JSON spelling, such as 0.5 or true. The type check comes first so
// that null, arrays and objects are refused by type and not as odd text.
std::string apply_value(ServicesSettings& settings, const std::string& key,
                        const JsonDocument& value) {
  const Entry* entry = find_key(key);
  if (!entry) return "unknown setting '" + log::excerpt(key) + "'";
  if (std::string why = type_problem(*entry, value); !why.empty())
    return key + " " + why + ", not a JSON " + value.type_name();
  return set_services_setting(settings, key,
                              value.is_string() ? value.get<std::string>() : dump_json(value));
}

// A settings file is a few dozen keys; anything far larger is not one.
constexpr size_t kMaxSettingsFileBytes = 1 << 20;

void apply_file(ServicesSettings& settings, const std::filesystem::path& path) {
  std::error_code ec;
  // symlink_status() does not follow links, so a link whose target is gone still counts as present
  // and goes on to read_file() instead of being skipped as absent.
  if (!std::filesystem::exists(std::filesystem::symlink_status(path, ec))) return;  // optional
  // Preset for a document that parses but is, say, an array, where there is no parse error to
  // report.
  std::string why = "it is not an object";
  std::optional<std::string> text = read_file(path, &why, kMaxSettingsFileBytes);
  if (!text) {
    log::error("Service settings: " + why + "; they are ignored");
    return;
  }
  std::optional<JsonDocument> doc = parse_json(*text, &why);
  if (!doc || !doc->is_object()) {
    log::error("Service settings " + path.string() + " are not a JSON object (" + why +
               "); they are ignored");
    return;
  }
  log::FileErrors errors("Service settings " + path.string());
  // A refused key is reported and the loop goes on, so one bad entry does not cost the file its
  // other settings.
  for (auto& [key, value] : doc->items()) {
    std::string why = apply_value(settings, key, value);
    if (!why.empty()) errors.error("Service settings " + path.string() + ": " + why);
  }
}

}  // namespace

const std::vector<SettingInfo>& services_setting_infos() {
  static const std::vector<SettingInfo> infos = [] {
    std::vector<SettingInfo> out;
    for (const Entry& e : table()) out.push_back({e.key, option_of(e.key), env_of(e.key), e.help});
    return out;
  }();
  return infos;
}

// A refusal reads, for example, "analytics_batch expects a whole number from 1 to 10000, not '0'".
std::string set_services_setting(ServicesSettings& settings, const std::string& key,
                                 const std::string& value) {
  const Entry* entry = find_key(key);
  if (!entry) return "unknown setting '" + log::excerpt(key) + "'";
  std::string why = entry->rule.set(settings, value);
  return why.empty() ? why : key + " " + why + ", not '" + log::excerpt(value) + "'";
}

// Precedence rises from base through the files in the given order to the environment. A key
// missing from a later source, or refused there, keeps the value it had.
ServicesSettings load_services_settings(const std::vector<std::filesystem::path>& files,
                                        ServicesSettings base) {
  for (const auto& file : files) apply_file(base, file);
  apply_services_environment(base, [](const char* name) { return std::getenv(name); });
  return base;
}

// The lookup is passed in, so a caller can supply variables without touching the process
// environment.
void apply_services_environment(ServicesSettings& settings,
                                const std::function<const char*(const char*)>& getenv_fn) {
  for (const Entry& e : table()) {
    const char* value = getenv_fn(env_of(e.key).c_str());
    // Null means unset. A variable set to empty text is still applied: it clears a text setting,
    // and is refused for a number or flag.
    if (!value) continue;
    std::string why = set_services_setting(settings, e.key, value);
    if (!why.empty()) log::error("Environment " + env_of(e.key) + ": " + why);
  }
}

// Takes both "--ad-seed=5" and "--ad-seed 5" and leaves unknown arguments, in their order, for the
// next parser. An error returns early with args untouched, but the options before it have already
// changed settings. A repeated option keeps its last value.
std::string take_services_options(std::vector<std::string>& args, ServicesSettings& settings) {
  std::vector<std::string> rest;
  for (size_t i = 0; i < args.size(); ++i) {
    std::string name = args[i], value;
    size_t eq = name.find('=');
    bool inline_value = name.starts_with("--") && eq != std::string::npos;
    if (inline_value) {
      // Split at the first "=", so the value itself may contain more of them.
      value = name.substr(eq + 1);
      name = name.substr(0, eq);
    }
    const Entry* entry = find_option(name);
    if (!entry) {
      rest.push_back(args[i]);
      continue;
    }
    if (!inline_value) {
      // The next argument is taken whatever it looks like, which lets "--ad-seed -1" work.
      if (i + 1 >= args.size()) return name + " needs a value";
      value = args[++i];
    }
    if (std::string why = set_services_setting(settings, entry->key, value); !why.empty())
      return name + ": " + why;
  }
  args = std::move(rest);
  return "";
}

std::string services_options_help() {
  std::ostringstream out;
  out << "Online services (also in services.json and TINTWISE_* variables):\n";
  for (const SettingInfo& s : services_setting_infos())
    out << "  " << s.option << " VALUE\t" << s.help << "\n";
  return out.str();
}

}  // namespace engine::services
