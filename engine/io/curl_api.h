// The web library (libcurl), loaded on the first web request rather than at start: see
// core/shared_library.h. Only the calls the engine makes.
#pragma once

#include <curl/curl.h>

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
};

// Loaded and initialised once, from any thread; null, with the reason in *error, when the
// library cannot be loaded.
const CurlApi* curl_api(std::string* error = nullptr);

}  // namespace engine
