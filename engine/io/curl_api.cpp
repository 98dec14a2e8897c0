/*
 * Finds libcurl at run time and fills a table of its functions, so callers reach the library
 * through pointers instead of linking to it. The first call to curl_api() does the loading and the
 * global start-up, and later calls reuse the outcome. perform_until_stopped() uses that table to
 * run one transfer in short waits, checking a stop flag between them.
 */
#include "engine/io/curl_api.h"

#include "engine/core/shared_library.h"

namespace engine {
namespace {

// A non-empty error means the table must not be used.
struct Loaded {
  CurlApi api;
  std::string error;
};

Loaded load() {
  // Static, so the library object outlives this call just as the function pointers do.
  static SharedLibrary lib({"libcurl.so.4", "libcurl-gnutls.so.4", "libcurl.so"});
  Loaded out;
  CurlApi& api = out.api;
  // Needed only once, here, so it stays out of the table.
  decltype(&::curl_global_init) global_init = nullptr;
  lib.bind(global_init, "curl_global_init");
  lib.bind(api.easy_init, "curl_easy_init");
  lib.bind(api.easy_setopt, "curl_easy_setopt");
  lib.bind(api.easy_perform, "curl_easy_perform");
  lib.bind(api.easy_getinfo, "curl_easy_getinfo");
  lib.bind(api.easy_cleanup, "curl_easy_cleanup");
  lib.bind(api.easy_strerror, "curl_easy_strerror");
  lib.bind(api.slist_append, "curl_slist_append");
  lib.bind(api.slist_free_all, "curl_slist_free_all");
  lib.bind(api.multi_init, "curl_multi_init");
  lib.bind(api.multi_add_handle, "curl_multi_add_handle");
  lib.bind(api.multi_remove_handle, "curl_multi_remove_handle");
  lib.bind(api.multi_perform, "curl_multi_perform");
  lib.bind(api.multi_poll, "curl_multi_poll");
  lib.bind(api.multi_info_read, "curl_multi_info_read");
  lib.bind(api.multi_cleanup, "curl_multi_cleanup");
  if (!lib.ok()) {
    out.error = "the web library: " + lib.error();
  } else if (CURLcode rc = global_init(CURL_GLOBAL_DEFAULT); rc != CURLE_OK) {
    out.error = std::string("the web library did not start: ") + api.easy_strerror(rc);
  }
  return out;
}

}  // namespace

// Drives a multi handle holding just this one transfer, because curl_easy_perform would block
// until the end. The easy handle remains the caller's on every path.
CURLcode perform_until_stopped(const CurlApi& api, CURL* curl, const std::atomic<bool>* stop) {
  CURLM* multi = api.multi_init();
  if (!multi) return CURLE_OUT_OF_MEMORY;
  if (api.multi_add_handle(multi, curl) != CURLM_OK) {
    api.multi_cleanup(multi);
    return CURLE_FAILED_INIT;
  }
  CURLcode result = CURLE_OK;
  for (bool done = false; !done;) {
    // A null flag means the transfer cannot be stopped early.
    if (stop && stop->load(std::memory_order_relaxed)) {
      result = CURLE_ABORTED_BY_CALLBACK;
      break;
    }
    int running = 0;
    if (api.multi_perform(multi, &running) != CURLM_OK) {
      result = CURLE_FAILED_INIT;
      break;
    }
    int left = 0;
    while (CURLMsg* message = api.multi_info_read(multi, &left)) {
      if (message->msg == CURLMSG_DONE) {
        // Copied out now, as the message does not survive removing the handle.
        result = message->data.result;
        done = true;
      }
    }
    if (!done && running == 0) break;  // finished without a message: nothing more will come
    // Returns early on network activity, so the 50 ms limit delays only the stop check, not the
    // data.
    if (!done) api.multi_poll(multi, nullptr, 0, kStopCheckMilliseconds, nullptr);
  }
  // The easy handle is detached before the multi handle goes, leaving it ready for the caller to
  // query.
  api.multi_remove_handle(multi, curl);
  api.multi_cleanup(multi);
  return result;
}

const CurlApi* curl_api(std::string* error) {
  // A failure is kept as well: later calls report the same error without trying again.
  static const Loaded loaded = load();  // thread-safe, once
  if (!loaded.error.empty()) {
    if (error) *error = loaded.error;
    return nullptr;
  }
  return &loaded.api;
}

}  // namespace engine
