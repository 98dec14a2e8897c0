// The web library (libcurl), loaded on the first web request rather than at start: see
// core/shared_library.h. Only the calls the engine makes.
#pragma once

#include <curl/curl.h>

#include <atomic>
#include <string>

namespace engine {

struct CurlApi {
  decltype(&::curl_easy_init) easy_init = nullptr;
  decltype(&::curl_easy_setopt) easy_setopt = nullptr;
  decltype(&::curl_easy_perform) easy_perform = nullptr;
  decltype(&::curl_easy_getinfo) easy_getinfo = nullptr;
  decltype(&::curl_easy_cleanup) easy_cleanup = nullptr;
  decltype(&::curl_easy_strerror) easy_strerror = nullptr;
  decltype(&::curl_slist_append) slist_append = nullptr;
  decltype(&::curl_slist_free_all) slist_free_all = nullptr;
  decltype(&::curl_multi_init) multi_init = nullptr;
  decltype(&::curl_multi_add_handle) multi_add_handle = nullptr;
  decltype(&::curl_multi_remove_handle) multi_remove_handle = nullptr;
  decltype(&::curl_multi_perform) multi_perform = nullptr;
  decltype(&::curl_multi_poll) multi_poll = nullptr;
  decltype(&::curl_multi_info_read) multi_info_read = nullptr;
  decltype(&::curl_multi_cleanup) multi_cleanup = nullptr;
};

// The transfer `curl` is set up for, as curl_easy_perform does it, but given up within
// kStopCheckMilliseconds once `stop` is set (CURLE_ABORTED_BY_CALLBACK): a server that never
// answers cannot hold a worker that is stopping, so quitting never waits on the network.
constexpr int kStopCheckMilliseconds = 50;
CURLcode perform_until_stopped(const CurlApi& api, CURL* curl, const std::atomic<bool>* stop);

// Loaded and initialised once, from any thread; null, with the reason in *error, when the
// library cannot be loaded.
const CurlApi* curl_api(std::string* error = nullptr);

}  // namespace engine
