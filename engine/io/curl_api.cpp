/*
 * Fills a table of libcurl function pointers at run time and starts the library, once per process.
 * The first call does the work and later calls get the same table or the same error, so a failed
 * load is not tried again.
 */
#include "engine/io/curl_api.h"

#include "engine/core/shared_library.h"

namespace engine {
namespace {

struct Loaded {
  CurlApi api;
  std::string error;
};

Loaded load() {
  // Static because the pointers bound below lead into the library and are used long after this
  // function returns.
  static SharedLibrary lib({"libcurl.so.4", "libcurl-gnutls.so.4", "libcurl.so"});
  Loaded out;
  CurlApi& api = out.api;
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
  if (!lib.ok()) {
    // Starting comes after the binding check: global_init and easy_strerror are null until bound.
    out.error = "the web library: " + lib.error();
  } else if (CURLcode rc = global_init(CURL_GLOBAL_DEFAULT); rc != CURLE_OK) {
    out.error = std::string("the web library did not start: ") + api.easy_strerror(rc);
  }
  return out;
}

}  // namespace

const CurlApi* curl_api(std::string* error) {
  static const Loaded loaded = load();  // thread-safe, once
  if (!loaded.error.empty()) {
    if (error) *error = loaded.error;
    return nullptr;
  }
  return &loaded.api;
}

}  // namespace engine
