#include "engine/io/web_request.h"

#include <atomic>

#include "engine/core/log.h"
#include "engine/io/curl_api.h"
#include "engine/media/image.h"

namespace engine {
namespace {

struct Fetched {
  std::string body;
  std::string error;  // empty on success
};

struct Transfer {
  std::string* body;
  size_t limit;
  bool too_large = false;
  const std::atomic<bool>* stop;
};

size_t on_data(char* data, size_t size, size_t count, void* user) {
  auto* t = static_cast<Transfer*>(user);
  size_t bytes = size * count;
  if (t->body->size() + bytes > t->limit) {
    t->too_large = true;
    return 0;  // aborts the transfer
  }
  t->body->append(data, bytes);
  return bytes;
}

int on_progress(void* user, curl_off_t, curl_off_t, curl_off_t, curl_off_t) {
  return static_cast<Transfer*>(user)->stop->load(std::memory_order_relaxed) ? 1 : 0;
}

// On the worker: one blocking GET.
Fetched fetch(const std::string& url, const WebOptions& options, const std::atomic<bool>& stop) {
  Fetched out;
  std::string why;
  const CurlApi* api = curl_api(&why);
  if (!api) return {{}, url + ": cannot start a web request (" + why + ")"};
  CURL* curl = api->easy_init();
  if (!curl) return {{}, url + ": cannot start a web request"};
  Transfer transfer{&out.body, options.max_bytes, false, &stop};
  char detail[CURL_ERROR_SIZE] = {};
  api->easy_setopt(curl, CURLOPT_URL, url.c_str());
  api->easy_setopt(curl, CURLOPT_PROTOCOLS_STR, "http,https,file");
  api->easy_setopt(curl, CURLOPT_REDIR_PROTOCOLS_STR, "http,https");
  api->easy_setopt(curl, CURLOPT_FOLLOWLOCATION, 1L);
  api->easy_setopt(curl, CURLOPT_MAXREDIRS, 5L);
  api->easy_setopt(curl, CURLOPT_TIMEOUT_MS, long(options.timeout_seconds * 1000));
  api->easy_setopt(curl, CURLOPT_CONNECTTIMEOUT_MS, long(options.connect_timeout_seconds * 1000));
  api->easy_setopt(curl, CURLOPT_NOSIGNAL, 1L);  // signals and threads do not mix
  api->easy_setopt(curl, CURLOPT_MAXFILESIZE_LARGE, curl_off_t(options.max_bytes));
  api->easy_setopt(curl, CURLOPT_WRITEFUNCTION, on_data);
  api->easy_setopt(curl, CURLOPT_WRITEDATA, &transfer);
  api->easy_setopt(curl, CURLOPT_XFERINFOFUNCTION, on_progress);
  api->easy_setopt(curl, CURLOPT_XFERINFODATA, &transfer);
  api->easy_setopt(curl, CURLOPT_NOPROGRESS, 0L);
  api->easy_setopt(curl, CURLOPT_ERRORBUFFER, detail);
  api->easy_setopt(curl, CURLOPT_USERAGENT, "Tintwise");
  api->easy_setopt(curl, CURLOPT_ACCEPT_ENCODING, "");

  CURLcode rc = api->easy_perform(curl);
  long status = 0;
  api->easy_getinfo(curl, CURLINFO_RESPONSE_CODE, &status);
  api->easy_cleanup(curl);

  if (transfer.too_large || rc == CURLE_FILESIZE_EXCEEDED) {
    out.error = url + ": response larger than " + std::to_string(options.max_bytes) + " bytes";
  } else if (rc == CURLE_OPERATION_TIMEDOUT) {
    out.error = url + ": timed out (" + (detail[0] ? detail : api->easy_strerror(rc)) + ")";
  } else if (rc != CURLE_OK) {
    out.error = url + ": " + api->easy_strerror(rc) + (detail[0] ? std::string(": ") + detail : "");
  } else if (status >= 400) {
    out.error = url + ": HTTP error " + std::to_string(status);
  }
  if (!out.error.empty()) out.body.clear();
  return out;
}

template <class Result>
void fail_stopped(Result& op, const std::string& url) {
  op.fail(url + ": not sent, the app is shutting down");
}

}  // namespace

std::shared_ptr<WebRequest::TextResult> WebRequest::get_text(Worker& worker, std::string url,
                                                             WebOptions options) {
  auto op = std::make_shared<TextResult>();
  const std::atomic<bool>* stop = &worker.stopping_flag();  // valid while the job runs
  bool queued = worker.run(
      op, [url, options, stop] { return fetch(url, options, *stop); },
      [op](Fetched fetched) {
        if (!fetched.error.empty()) return op->fail(fetched.error);
        op->complete_with(std::move(fetched.body));
      });
  if (!queued) fail_stopped(*op, url);
  return op;
}

std::shared_ptr<WebRequest::ImageResult> WebRequest::get_image(Worker& worker, std::string url,
                                                               WebOptions options) {
  auto op = std::make_shared<ImageResult>();
  const std::atomic<bool>* stop = &worker.stopping_flag();
  struct Decoded {
    Image image;
    std::string error;
  };
  bool queued = worker.run(
      op,
      [url, options, stop] {
        Fetched fetched = fetch(url, options, *stop);
        Decoded out{{}, fetched.error};
        if (out.error.empty()) {
          std::string why;
          out.image =
              decode_image(fetched.body.data(), fetched.body.size(), &why, options.max_image_side);
          if (out.image.empty()) out.error = url + ": " + why;
        }
        return out;
      },
      [op, url](Decoded decoded) {
        if (!decoded.error.empty()) return op->fail(decoded.error);
        op->complete_with(Sprite::from_image(url, std::move(decoded.image)));
      });
  if (!queued) fail_stopped(*op, url);
  return op;
}

}  // namespace engine
