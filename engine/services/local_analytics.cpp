#include "engine/services/local_analytics.h"

#include <charconv>
#include <chrono>
#include <ctime>

#include "engine/core/log.h"
#include "engine/io/curl_api.h"
#include "engine/io/file_read.h"
#include "engine/io/url_opener.h"

namespace engine::services {
namespace {

std::string utc_now() {
  std::time_t t = std::chrono::system_clock::to_time_t(std::chrono::system_clock::now());
  std::tm tm{};
  gmtime_r(&t, &tm);
  char text[32];
  std::strftime(text, sizeof text, "%Y-%m-%dT%H:%M:%SZ", &tm);
  return text;
}

nlohmann::json parameter_json(const EventParameter& p) {
  if (p.is_text())
    return {{"name", p.name}, {"type", "text"}, {"value", std::get<std::string>(p.value)}};
  return {{"name", p.name}, {"type", "integer"}, {"value", std::get<int64_t>(p.value)}};
}

size_t discard(char*, size_t size, size_t count, void*) {
  return size * count;
}

}  // namespace

nlohmann::json AnalyticsRecord::to_json() const {
  nlohmann::json params = nlohmann::json::array();
  for (const EventParameter& p : parameters) params.push_back(parameter_json(p));
  return {{"kind", kind}, {"name", name}, {"time", time}, {"params", params}};
}

LocalAnalytics::LocalAnalytics(World& world, LocalAnalyticsOptions options, Worker* worker)
    : world_(world), options_(std::move(options)), worker_(worker) {
  if (!options_.collector.empty() && !UrlOpener::is_web_address(options_.collector)) {
    log::error("Analytics: the collector address must be http(s); posting is off");
    options_.collector.clear();
  }
  if (options_.file.empty()) return;
  std::string error;
  if (!file_.open(options_.file, &error, kRotateFileAt)) {
    file_failed_ = true;
    log::error("Analytics: " + error +
               "; events are kept in memory only (check the user data folder's permissions)");
    return;
  }
  if (!options_.collector.empty() && worker_) take_unsent_of_earlier_runs();
}

std::filesystem::path LocalAnalytics::posted_mark() const {
  if (options_.file.empty() || file_failed_) return {};
  return options_.file.string() + ".posted";
}

void LocalAnalytics::take_unsent_of_earlier_runs() {
  const std::filesystem::path mark = posted_mark();
  std::error_code ec;
  if (!std::filesystem::exists(std::filesystem::symlink_status(mark, ec))) {
    // The first run with a collector: what the file holds already is history, not a backlog.
    std::string error;
    if (!write_file_atomically(mark, std::to_string(file_.size()), &error))
      log::error("Analytics: " + error + "; what this run cannot post is not posted later");
    return;
  }
  uint64_t posted = 0;
  std::optional<std::string> text = read_file(mark, nullptr, 32);
  if (text) std::from_chars(text->data(), text->data() + text->size(), posted);
  if (posted >= file_.size()) return;  // all sent (or the file rotated since: nothing to find)
  std::string why;
  std::optional<std::string> lines = read_file(options_.file, &why, kRotateFileAt + (1 << 20));
  if (!lines || lines->size() < posted) {
    if (!lines) log::error("Analytics: the unsent records cannot be read back: " + why);
    return;
  }
  size_t at = size_t(posted);
  for (size_t end; (end = lines->find('\n', at)) != std::string::npos; at = end + 1)
    if (end > at) unsent_.push_back(lines->substr(at, end - at));
  unsent_end_ = at;
  if (!unsent_.empty()) {
    log::info("Analytics: " + std::to_string(unsent_.size()) +
              " records of an earlier run were not posted; they are posted now");
    flush();
  }
}

LocalAnalytics::~LocalAnalytics() {
  flush();
}

void LocalAnalytics::set_user_property(const std::string& name, const std::string& value) {
  record({"user_property", name, {EventParameter::text("value", value)}, 0});
}

void LocalAnalytics::set_current_screen(const std::string& screen_name,
                                        const std::string& screen_class) {
  record({"screen", screen_name, {EventParameter::text("class", screen_class)}, 0});
}

void LocalAnalytics::log_event(const std::string& name,
                               const std::vector<EventParameter>& parameters) {
  record({"event", name, parameters, 0});
}

void LocalAnalytics::record(AnalyticsRecord r) {
  r.time = world_.time().unscaled_time();
  nlohmann::json line = r.to_json();
  line["utc"] = utc_now();
  std::string text = line.dump(-1, ' ', false, nlohmann::json::error_handler_t::replace);
  write_line(text);
  const bool in_file = file_.is_open() && !file_failed_;
  records_.push_back(std::move(r));
  if (records_.size() > kKeptRecords) records_.pop_front();
  if (options_.collector.empty() || !worker_) return;
  unsent_.push_back(std::move(text));
  unsent_end_ = in_file ? file_.size() : 0;  // where the line ends in the file
  if (int(unsent_.size()) >= options_.batch) flush();
}

void LocalAnalytics::write_line(const std::string& line) {
  if (!file_.is_open() || file_failed_) return;
  std::string error;
  if (!file_.append(line + '\n', &error)) {
    file_failed_ = true;
    log::error("Analytics: " + error + "; events stay in memory only");
  }
}

void LocalAnalytics::flush() {
  if (unsent_.empty() || !worker_ || options_.collector.empty()) return;
  std::string body = "[";
  for (size_t i = 0; i < unsent_.size(); ++i) body += (i ? "," : "") + unsent_[i];
  body += "]";
  // Stopping (the app quits): the batch stays unsent in the file, for the next run.
  const std::atomic<bool>* stop = &worker_->stopping_flag();  // valid while the job runs
  const bool queued = worker_->post([url = options_.collector, body = std::move(body),
                                     t = options_.post_timeout_seconds, stop,
                                     mark = unsent_end_ ? posted_mark() : std::filesystem::path(),
                                     end = unsent_end_, failed = post_failed_] {
    std::string why = post_json(url, body, t, stop);
    if (!why.empty()) {
      failed->store(true);  // from here on, the next run posts again
      if (!stop->load()) log::error("Analytics: posting a batch to the collector failed: " + why);
      return;
    }
    std::string error;
    if (!mark.empty() && !failed->load() &&
        !write_file_atomically(mark, std::to_string(end), &error))
      log::error("Analytics: " + error + "; the batch may be posted again by the next run");
  });
  if (queued) unsent_.clear();
}

nlohmann::json LocalAnalytics::dump() const {
  nlohmann::json out = nlohmann::json::array();
  for (const AnalyticsRecord& r : records_)
    if (r.kind == "event") out.push_back(r.to_json());
  return out;
}

std::string post_json(const std::string& url, const std::string& body, double timeout_seconds,
                      const std::atomic<bool>* stop) {
  std::string why;
  const CurlApi* api = curl_api(&why);
  if (!api) return "cannot start a web request (" + why + ")";
  CURL* curl = api->easy_init();
  if (!curl) return "cannot start a web request";
  curl_slist* headers = api->slist_append(nullptr, "Content-Type: application/json");
  api->easy_setopt(curl, CURLOPT_URL, url.c_str());
  api->easy_setopt(curl, CURLOPT_PROTOCOLS_STR, "http,https");
  api->easy_setopt(curl, CURLOPT_HTTPHEADER, headers);
  api->easy_setopt(curl, CURLOPT_POSTFIELDS, body.c_str());
  api->easy_setopt(curl, CURLOPT_POSTFIELDSIZE, long(body.size()));
  api->easy_setopt(curl, CURLOPT_TIMEOUT_MS, long(timeout_seconds * 1000));
  api->easy_setopt(curl, CURLOPT_NOSIGNAL, 1L);
  api->easy_setopt(curl, CURLOPT_WRITEFUNCTION, discard);
  CURLcode code = perform_until_stopped(*api, curl, stop);
  long status = 0;
  api->easy_getinfo(curl, CURLINFO_RESPONSE_CODE, &status);
  api->slist_free_all(headers);
  api->easy_cleanup(curl);
  const std::string address = UrlOpener::for_log(url);
  if (code != CURLE_OK) return address + ": " + api->easy_strerror(code);
  if (status >= 400) return address + ": HTTP status " + std::to_string(status);
  return "";
}

}  // namespace engine::services
