/*
 * Runs blocking GETs through libcurl on a worker thread and delivers text or a sprite to the main
 * thread. The public calls queue a job that runs fetch, which gathers the body through on_data
 * while on_progress watches the worker's stop flag. An error string travels beside each result:
 * empty means success, and the handler on the main thread fails or completes the operation
 * accordingly.
 */
#include "engine/io/web_request.h"

#include <atomic>

#include "engine/core/log.h"
#include "engine/io/curl_api.h"
#include "engine/io/url_opener.h"
#include "engine/media/image.h"

namespace engine {
namespace {

// Shared by both callbacks through their user pointer. It lives on fetch's stack, so the curl
// handle must not outlive that call.
struct Transfer {
  std::string* body;
  size_t limit;
  bool too_large = false;
  const std::atomic<bool>* stop;
};

size_t on_data(char* data, size_t size, size_t count, void* user) {
  auto* t = static_cast<Transfer*>(user);
  size_t bytes = size * count;
  // Tested before appending, so the body never grows past the limit; reaching it exactly is
  // allowed. With a limit of 100 and 90 bytes held, a chunk of 10 is taken and one of 11 ends the
  // transfer.
  if (t->body->size() + bytes > t->limit) {
    t->too_large = true;
    return 0;  // aborts the transfer
  }
  t->body->append(data, bytes);
  return bytes;
}

int on_progress(void* user, curl_off_t, curl_off_t, curl_off_t, curl_off_t) {
  // A non-zero return makes libcurl abort. Relaxed order is enough because the flag publishes no
  // other data.
  return static_cast<Transfer*>(user)->stop->load(std::memory_order_relaxed) ? 1 : 0;
}

}  // namespace

// Expects `error` to be empty on entry: it is assigned only on failure, and the end of the
// function takes any text in it as one.
std::string WebRequest::fetch(const std::string& url, const WebOptions& options,
                              const std::atomic<bool>& stop, std::string& error) {
  std::string body;
  std::string why;
  const CurlApi* api = curl_api(&why);
  if (!api) {
    error = UrlOpener::for_log(url) + ": cannot start a web request (" + why + ")";
    return body;
  }
  CURL* curl = api->easy_init();
  if (!curl) {
    error = UrlOpener::for_log(url) + ": cannot start a web request";
    return body;
  }
  Transfer transfer{&body, options.max_bytes, false, &stop};
  // Zeroed so that an empty first character means libcurl left no detail. The buffer must stay
  // alive as long as the handle.
  char detail[CURL_ERROR_SIZE] = {};
  api->easy_setopt(curl, CURLOPT_URL, url.c_str());
  api->easy_setopt(curl, CURLOPT_PROTOCOLS_STR, "http,https,file");
  // Narrower than the line above: a redirect may not lead to a file address, so a web reply cannot
  // turn into a local read.
  api->easy_setopt(curl, CURLOPT_REDIR_PROTOCOLS_STR, "http,https");
  api->easy_setopt(curl, CURLOPT_FOLLOWLOCATION, 1L);
  api->easy_setopt(curl, CURLOPT_MAXREDIRS, 5L);
  // Seconds become whole milliseconds, so 0.5 gives 500. A result of 0 means no overall limit to
  // libcurl.
  api->easy_setopt(curl, CURLOPT_TIMEOUT_MS, long(options.timeout_seconds * 1000));
  api->easy_setopt(curl, CURLOPT_CONNECTTIMEOUT_MS, long(options.connect_timeout_seconds * 1000));
  api->easy_setopt(curl, CURLOPT_NOSIGNAL, 1L);  // signals and threads do not mix
  // Refuses a reply whose announced size is too large; on_data covers replies that announce none.
  api->easy_setopt(curl, CURLOPT_MAXFILESIZE_LARGE, curl_off_t(options.max_bytes));
  api->easy_setopt(curl, CURLOPT_WRITEFUNCTION, on_data);
  api->easy_setopt(curl, CURLOPT_WRITEDATA, &transfer);
  api->easy_setopt(curl, CURLOPT_XFERINFOFUNCTION, on_progress);
  api->easy_setopt(curl, CURLOPT_XFERINFODATA, &transfer);
  // Progress reports are off by default, and on_progress would not be called without this.
  api->easy_setopt(curl, CURLOPT_NOPROGRESS, 0L);
  api->easy_setopt(curl, CURLOPT_ERRORBUFFER, detail);
  api->easy_setopt(curl, CURLOPT_USERAGENT, "Tintwise");
  api->easy_setopt(curl, CURLOPT_ACCEPT_ENCODING, "");

  CURLcode rc = perform_until_stopped(*api, curl, &stop);
  long status = 0;
  // Must be read before the cleanup frees the handle. It stays 0 when no HTTP response arrived, as
  // with a file address.
  api->easy_getinfo(curl, CURLINFO_RESPONSE_CODE, &status);
  api->easy_cleanup(curl);

  const std::string address = UrlOpener::for_log(url);
  // The flag comes first because an abort from on_data reaches us as a plain write error, which
  // would hide the real reason.
  if (transfer.too_large || rc == CURLE_FILESIZE_EXCEEDED) {
    error = address + ": response larger than " + std::to_string(options.max_bytes) + " bytes";
  } else if (rc == CURLE_OPERATION_TIMEDOUT) {
    error = address + ": timed out (" + (detail[0] ? detail : api->easy_strerror(rc)) + ")";
  } else if (rc != CURLE_OK) {
    error = address + ": " + api->easy_strerror(rc) + (detail[0] ? std::string(": ") + detail : "");
  } else if (status >= 400) {
    // libcurl counts a 404 as a successful transfer, so the status needs its own test.
    error = address + ": HTTP error " + std::to_string(status);
  }
  // Drops a partial body or an HTTP error page, so callers never see data together with an error.
  if (!error.empty()) body.clear();
  return body;
}

std::string WebRequest::loggable(const std::string& url) {
  return UrlOpener::for_log(url);
}

// Begins with a colon because callers append it to the address.
const char* WebRequest::not_sent() {
  return ": not sent, the app is shutting down";
}

std::shared_ptr<WebRequest::TextResult> WebRequest::get_text(Worker& worker, std::string url,
                                                             WebOptions options) {
  return get_decoded<std::string>(
      worker, std::move(url), [](std::string body, std::string&) { return body; }, options);
}

// Works like get_decoded but uses two types: the worker produces an Image, and the handler makes
// the Sprite from it on the main thread.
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
        Decoded out;
        std::string body = fetch(url, options, *stop, out.error);
        if (out.error.empty()) {
          std::string why;
          out.image = decode_image(body.data(), body.size(), &why, options.max_image_side);
          if (out.image.empty()) out.error = UrlOpener::for_log(url) + ": " + why;
        }
        return out;
      },
      [op, url](Decoded decoded) {
        if (!decoded.error.empty()) return op->fail(decoded.error);
        op->complete_with(Sprite::from_image(url, std::move(decoded.image)));
      });
  // A refused job never reaches the handler, so the operation is failed here, before the caller
  // receives it.
  if (!queued) op->fail(UrlOpener::for_log(url) + not_sent());
  return op;
}

}  // namespace engine
