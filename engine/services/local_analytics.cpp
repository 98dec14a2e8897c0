/*
 * Turns analytics calls into records and carries them to a log file, a bounded list in memory and,
 * with a collector set, an outbox posted in batches. The logging calls all end in record, which
 * stamps the record and adds its row at the back of outbox_. At the end of each frame pump copies
 * rows from the front into one body for the worker; the answer returns through the main-thread
 * queue to posted, which settles those rows or sets the next retry time. As in_flight_ counts rows
 * from the front, nothing may leave the front of outbox_ before that answer.
 */
#include "engine/services/local_analytics.h"

#include <sodium.h>

#include <chrono>
#include <ctime>

#include "engine/core/log.h"
#include "engine/io/curl_api.h"
#include "engine/io/url_opener.h"

namespace engine::services {
namespace {

// The format must give fewer than 32 characters; the two that record passes give 19 and 20.
std::string utc_text(std::time_t t, const char* format) {
  std::tm tm{};
  gmtime_r(&t, &tm);
  char text[32];
  std::strftime(text, sizeof text, format, &tm);
  return text;
}

nlohmann::json parameter_json(const EventParameter& p) {
  if (p.is_text())
    return {{"name", p.name}, {"type", "text"}, {"value", std::get<std::string>(p.value)}};
  return {{"name", p.name}, {"type", "integer"}, {"value", std::get<int64_t>(p.value)}};
}

// Without a write callback libcurl prints the reply to standard output. The full size must be
// returned: any other count makes libcurl abort the transfer with a write error.
size_t discard_reply(char*, size_t size, size_t count, void*) {
  return size * count;
}

std::string basic_authorization(const std::string& user, const std::string& password) {
  const std::string pair = user + ":" + password;
  // The encoded length counts the terminating zero: for the pair a:b it is 5, the text YTpi and
  // the zero, which must not end up inside the header.
  std::string encoded(sodium_base64_encoded_len(pair.size(), sodium_base64_VARIANT_ORIGINAL), '\0');
  sodium_bin2base64(encoded.data(), encoded.size(),
                    reinterpret_cast<const unsigned char*>(pair.data()), pair.size(),
                    sodium_base64_VARIANT_ORIGINAL);
  encoded.pop_back();  // the terminating zero
  return "Authorization: Basic " + encoded;
}

}  // namespace

std::string random_uuid() {
  static const bool ready = sodium_init() >= 0;
  (void)ready;
  unsigned char b[16];
  randombytes_buf(b, sizeof b);
  // Only the top bits are forced: 0xff becomes 0x4f here and 0xbf in byte 8, so the third group
  // starts with 4 and the fourth with 8, 9, a or b.
  b[6] = (b[6] & 0x0f) | 0x40;  // version 4
  b[8] = (b[8] & 0x3f) | 0x80;  // the RFC 4122 variant
  static const char* hex = "0123456789abcdef";
  std::string out;
  for (int i = 0; i < 16; ++i) {
    // Dashes before bytes 4, 6, 8 and 10 give groups of 8-4-4-4-12 digits, 36 characters in all,
    // the length outbox_row_of_line counts on.
    if (i == 4 || i == 6 || i == 8 || i == 10) out += '-';
    out += hex[b[i] >> 4];
    out += hex[b[i] & 15];
  }
  return out;
}

// Reads the time form of a posted row as UTC: "2024-05-01 10:00:00" gives 1714557600. Text of
// another length or form gives 0, which outbox_row_of_line takes as failure.
int64_t outbox_utc_seconds(const std::string& text) {
  std::tm tm{};
  if (text.size() != 19 || !strptime(text.c_str(), "%Y-%m-%d %H:%M:%S", &tm)) return 0;
  return int64_t(timegm(&tm));
}

// Rebuilds a row from a line made by row_line by checking fixed positions instead of parsing the
// JSON. The id must be the first field: its text starts at position 7 and its closing quote stands
// at 43. On false, row is left as it was.
bool outbox_row_of_line(std::string line, OutboxRow& row) {
  constexpr std::string_view kId = "{\"id\":\"", kUtc = "\"utc\":\"";
  // Quotes inside a recorded string are escaped with a backslash, so this key with its bare quotes
  // cannot match within a value.
  const size_t utc = line.find(kUtc);
  // An empty line already fails starts_with, so the indexing and back() are not reached for it.
  // The 20 covers the 19 characters of the time and at least one after them.
  if (!line.starts_with(kId) || line.size() < kId.size() + 37 || line[kId.size() + 36] != '"' ||
      line.back() != '}' || utc == std::string::npos || line.size() < utc + kUtc.size() + 20)
    return false;
  const int64_t seconds = outbox_utc_seconds(line.substr(utc + kUtc.size(), 19));
  if (!seconds) return false;
  row.id = line.substr(kId.size(), 36);
  row.utc = seconds;
  row.time = 0;
  row.line = std::move(line);
  return true;
}

nlohmann::json AnalyticsRecord::to_json() const {
  nlohmann::json params = nlohmann::json::array();
  for (const EventParameter& p : parameters) params.push_back(parameter_json(p));
  return {{"kind", kind}, {"name", name}, {"time", time}, {"params", params}};
}

// Members are initialised in declaration order, so session_id_ runs random_uuid, and with it
// sodium_init, before jitter_ draws its seed. An empty collector is the one sign, here and in
// record, that no rows are kept or posted; a bad address or a null worker is turned into it.
LocalAnalytics::LocalAnalytics(World& world, LocalAnalyticsOptions options, Worker* worker)
    : world_(world),
      options_(std::move(options)),
      worker_(worker),
      session_id_(random_uuid()),
      jitter_(randombytes_random()),
      self_(std::make_shared<LocalAnalytics*>(this)) {
  if (!options_.collector.empty() && !UrlOpener::is_web_address(options_.collector)) {
    log::error("Analytics: the insert address must be http(s); posting is off");
    options_.collector.clear();
  }
  if (!worker_) options_.collector.clear();
  if (!options_.file.empty()) {
    std::string error;
    if (!file_.open(options_.file, &error, kRotateFileAt)) {
      file_failed_ = true;
      log::error("Analytics: " + error +
                 "; events are kept in memory only (check the user data folder's permissions)");
    }
  }
  // Without a collector record adds no rows, so pump, if called by flush, returns on the empty
  // outbox before it uses worker_, which may be null.
  if (options_.collector.empty()) return;
  open_outbox();
  hook_ = world_.add_hook(FramePhase::EndOfFrame, [this] { pump(); });
}

// Answers still under way share self_; once its target is null they return without calling posted.
// They test it on the main thread without a lock, so this destructor must run there too.
LocalAnalytics::~LocalAnalytics() {
  *self_ = nullptr;
  if (hook_) world_.remove_hook(hook_);
}

void LocalAnalytics::open_outbox() {
  if (options_.outbox.empty()) return;
  storage_ = std::make_unique<OutboxStorage>(options_.outbox);
  std::vector<OutboxRow> rows;
  std::string error;
  if (!storage_->open(rows, &error)) {
    log::error("Analytics: the outbox cannot be kept (" + error +
               "); what this run cannot post is lost at its end");
    storage_.reset();
    return;
  }
  // Rows of earlier runs go in before this run records its first, so they stay ahead of the new
  // ones.
  outbox_.assign(std::make_move_iterator(rows.begin()), std::make_move_iterator(rows.end()));
  if (!outbox_.empty())
    log::info("Analytics: " + std::to_string(outbox_.size()) +
              " records of earlier runs wait for the insert address; they are posted first");
  drop_past_caps();
}

void LocalAnalytics::set_user_property(const std::string& name, const std::string& value) {
  // The 0 and the empty id are placeholders that record fills in.
  record({"user_property", name, {EventParameter::text("value", value)}, 0, {}});
}

void LocalAnalytics::set_current_screen(const std::string& screen_name,
                                        const std::string& screen_class) {
  record({"screen", screen_name, {EventParameter::text("class", screen_class)}, 0, {}});
}

void LocalAnalytics::log_event(const std::string& name,
                               const std::vector<EventParameter>& parameters) {
  record({"event", name, parameters, 0, {}});
}

// ordered_json keeps the fields as listed, so the id stays first, where outbox_row_of_line looks
// for it; plain json would sort the keys. seq_ is read as it stands, so record must raise it
// before this call.
std::string LocalAnalytics::row_line(const AnalyticsRecord& r, const std::string& utc) const {
  nlohmann::ordered_json names = nlohmann::ordered_json::array(),
                         types = nlohmann::ordered_json::array(),
                         texts = nlohmann::ordered_json::array(),
                         integers = nlohmann::ordered_json::array();
  // Entry i of all four arrays describes parameter i. The value slot that does not apply gets ""
  // or 0, which keeps the arrays equally long.
  for (const EventParameter& p : r.parameters) {
    names.push_back(p.name);
    types.push_back(p.is_text() ? "text" : "integer");
    texts.push_back(p.is_text() ? std::get<std::string>(p.value) : "");
    integers.push_back(p.is_text() ? 0 : std::get<int64_t>(p.value));
  }
  nlohmann::ordered_json row = {{"id", r.id},
                                {"kind", r.kind},
                                {"name", r.name},
                                {"user_id", options_.user_id},
                                {"session_id", session_id_},
                                {"version", options_.version},
                                {"platform", options_.platform},
                                {"utc", utc},
                                {"seq", seq_},
                                {"params.name", names},
                                {"params.type", types},
                                {"params.text", texts},
                                {"params.integer", integers}};
  // Invalid UTF-8 is replaced, where the default handler would throw. Line breaks inside strings
  // are escaped, so a row stays one line.
  return row.dump(-1, ' ', false, nlohmann::json::error_handler_t::replace);
}

void LocalAnalytics::record(AnalyticsRecord r) {
  r.time = world_.time().unscaled_time();
  r.id = random_uuid();
  ++seq_;
  // One clock reading serves the log line, the row's text and the row's age, so the three agree.
  const std::time_t now = std::chrono::system_clock::to_time_t(std::chrono::system_clock::now());
  nlohmann::json line = r.to_json();
  line["id"] = r.id;
  line["utc"] = utc_text(now, "%Y-%m-%dT%H:%M:%SZ");
  write_line(line.dump(-1, ' ', false, nlohmann::json::error_handler_t::replace));
  if (!options_.collector.empty()) {
    OutboxRow row{r.id, row_line(r, utc_text(now, "%Y-%m-%d %H:%M:%S")), int64_t(now), r.time};
    std::string error;
    // A failed write gives up the storage for the rest of the run, but the row still joins outbox_
    // below and can be posted.
    if (storage_ && !storage_->add(row, &error)) {
      log::error("Analytics: the outbox cannot be written (" + error +
                 "); what this run cannot post is lost at its end");
      storage_.reset();
    }
    outbox_.push_back(std::move(row));
  }
  records_.push_back(std::move(r));
  if (records_.size() > kKeptRecords) records_.pop_front();
}

void LocalAnalytics::write_line(const std::string& line) {
  // file_failed_ is not reset, so after one failure no append is tried again and the error is
  // logged once.
  if (!file_.is_open() || file_failed_) return;
  std::string error;
  if (!file_.append(line + '\n', &error)) {
    file_failed_ = true;
    log::error("Analytics: " + error + "; events stay in memory only");
  }
}

// If a batch is in flight or a retry wait is running, the flag stays set until a later pump builds
// a batch.
void LocalAnalytics::flush() {
  flush_ = true;
  pump();
}

// Takes the oldest rows out of the outbox, whether delivered or dropped; rows must not exceed its
// size. They are moved to done before the erase, because the storage is given both the settled
// rows and those that remain.
void LocalAnalytics::settle(size_t rows) {
  std::vector<OutboxRow> done(std::make_move_iterator(outbox_.begin()),
                              std::make_move_iterator(outbox_.begin() + long(rows)));
  outbox_.erase(outbox_.begin(), outbox_.begin() + long(rows));
  std::string error;
  if (storage_ && !storage_->settle(done, outbox_, &error)) {
    log::error("Analytics: the outbox cannot be written (" + error +
               "); what this run cannot post is lost at its end");
    storage_.reset();
  }
}

void LocalAnalytics::drop_past_caps() {
  if (in_flight_) return;  // the batch in flight is the oldest: its answer comes first
  const int64_t oldest_kept =
      int64_t(std::chrono::system_clock::to_time_t(std::chrono::system_clock::now())) -
      kOutboxMaxAgeSeconds;
  // With 5003 rows the count cap drops 3; the loop then goes on from the fourth while rows are too
  // old, and stops at the first one young enough.
  size_t drop = outbox_.size() > kOutboxMaxRows ? outbox_.size() - kOutboxMaxRows : 0;
  while (drop < outbox_.size() && outbox_[drop].utc < oldest_kept) ++drop;
  if (!drop) return;
  settle(drop);
  // Logged only at the first drop; dropped_ goes on counting until a batch succeeds and posted
  // reports the total.
  if (!dropped_)
    log::error("Analytics: the outbox keeps at most " + std::to_string(kOutboxMaxRows) +
               " records of at most 30 days; the oldest are dropped");
  dropped_ += drop;
}

void LocalAnalytics::pump() {
  drop_past_caps();
  const double now = world_.time().unscaled_time();
  // With the default options, three rows whose oldest was recorded at 100 wait until 130 unless a
  // flush or a twentieth row comes first.
  if (in_flight_ || outbox_.empty() || now < retry_at_) return;
  // What earlier runs left (time 0) is due at once.
  if (outbox_.size() < size_t(options_.batch) && !flush_ &&
      now < outbox_.front().time + options_.flush_seconds)
    return;
  flush_ = false;
  const size_t rows = std::min(outbox_.size(), size_t(options_.batch));
  std::string body;
  for (size_t i = 0; i < rows; ++i) body += outbox_[i].line + '\n';
  std::vector<std::string> headers = {"Content-Type: text/plain; charset=utf-8"};
  if (!options_.collector_user.empty())
    headers.push_back(basic_authorization(options_.collector_user, options_.collector_password));
  // The answer comes back through the main-thread queue; a stop (the app quits) leaves the rows
  // in the outbox for the next run.
  const std::atomic<bool>* stop = &worker_->stopping_flag();  // valid while the job runs
  MainThreadQueue* queue = &worker_->main_queue();
  // The job owns its url, body and headers and touches no member, since the object may be gone
  // before it ends. self is only passed along there and read on the main thread.
  const bool queued =
      worker_->post([url = options_.collector, body = std::move(body), headers = std::move(headers),
                     t = options_.post_timeout_seconds, stop, queue, rows, self = self_] {
        std::string why = post_body(url, body, headers, t, stop);
        if (stop->load()) return;
        queue->post([self, rows, why = std::move(why)] {
          if (*self) (*self)->posted(rows, why);
        });
      });
  // If the worker refuses the job, in_flight_ stays 0 and the next frame builds the batch again.
  if (queued) in_flight_ = rows;
}

// The rows at the front are still those that were posted: drop_past_caps holds back during a
// flight and record only appends.
void LocalAnalytics::posted(size_t rows, const std::string& why) {
  in_flight_ = 0;
  const double now = world_.time().unscaled_time();
  if (why.empty()) {
    settle(rows);
    retry_wait_ = kFirstRetrySeconds;
    retry_at_ = 0;
    if (failing_) {
      failing_ = false;
      log::info("Analytics: the insert address takes batches again; " +
                std::to_string(outbox_.size()) + " records still wait");
    }
    if (dropped_) {
      log::info("Analytics: " + std::to_string(dropped_) + " records were dropped past the caps");
      dropped_ = 0;
    }
    return;
  }
  if (!failing_) {
    failing_ = true;
    log::error("Analytics: posting a batch failed: " + why +
               "; the records wait in the outbox and are posted again later");
  }
  // The first wait falls between 3.75 and 6.25 seconds. The base then doubles through 10, 20, 40,
  // 80 and 160 to the cap of 300, and a success sets it back to 5.
  std::uniform_real_distribution<double> spread(0.75, 1.25);
  retry_at_ = now + retry_wait_ * spread(jitter_);
  retry_wait_ = std::min(retry_wait_ * 2, kLongestRetrySeconds);
}

nlohmann::json LocalAnalytics::dump() const {
  nlohmann::json out = nlohmann::json::array();
  for (const AnalyticsRecord& r : records_)
    if (r.kind == "event") out.push_back(r.to_json());
  return out;
}

std::string post_body(const std::string& url, const std::string& body,
                      const std::vector<std::string>& headers, double timeout_seconds,
                      const std::atomic<bool>* stop) {
  std::string why;
  const CurlApi* api = curl_api(&why);
  if (!api) return "cannot start a web request (" + why + ")";
  CURL* curl = api->easy_init();
  if (!curl) return "cannot start a web request";
  curl_slist* list = nullptr;
  for (const std::string& h : headers) list = api->slist_append(list, h.c_str());
  api->easy_setopt(curl, CURLOPT_URL, url.c_str());
  api->easy_setopt(curl, CURLOPT_PROTOCOLS_STR, "http,https");
  api->easy_setopt(curl, CURLOPT_HTTPHEADER, list);
  // libcurl does not copy the body here; it must stay alive until the transfer ends, as the
  // caller's reference does. The header list is likewise freed only afterwards.
  api->easy_setopt(curl, CURLOPT_POSTFIELDS, body.c_str());
  api->easy_setopt(curl, CURLOPT_POSTFIELDSIZE, long(body.size()));
  api->easy_setopt(curl, CURLOPT_TIMEOUT_MS, long(timeout_seconds * 1000));
  // Keeps libcurl from using signals for timeouts, which is unsafe with several threads.
  api->easy_setopt(curl, CURLOPT_NOSIGNAL, 1L);
  api->easy_setopt(curl, CURLOPT_WRITEFUNCTION, discard_reply);
  CURLcode code = perform_until_stopped(*api, curl, stop);
  long status = 0;
  api->easy_getinfo(curl, CURLINFO_RESPONSE_CODE, &status);
  api->slist_free_all(list);
  api->easy_cleanup(curl);
  const std::string address = UrlOpener::for_log(url);
  if (code != CURLE_OK) return address + ": " + api->easy_strerror(code);
  // Redirects are not followed by default, so a 302 counts as a failure, while a 204 is a success.
  if (status < 200 || status > 299) return address + ": HTTP status " + std::to_string(status);
  return "";
}

}  // namespace engine::services
