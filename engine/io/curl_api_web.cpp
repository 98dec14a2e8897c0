// The web build's libcurl is the browser's fetch: the same calls (io/curl_api.h) over
// emscripten_fetch, so web_request.cpp and the analytics' posts run unchanged. They run on a
// worker thread, where a synchronous fetch waits without holding the page's thread. Only what
// our callers set is honoured: the address, a POST body and its headers, the time-out, the
// body's size limit, the write and progress callbacks and the error buffer; the browser follows
// redirects, decodes gzip and chooses the user agent itself.
#include <emscripten/fetch.h>

#include <cstdarg>
#include <cstdio>
#include <cstdlib>
#include <cstring>
#include <string>
#include <vector>

#include "engine/io/curl_api.h"

namespace engine {
namespace {

struct Easy {
  std::string url;
  std::string method = "GET";
  const char* post = nullptr;
  long post_size = -1;
  std::vector<std::string> headers;
  unsigned long timeout_ms = 0;
  curl_off_t max_bytes = 0;
  curl_write_callback write = nullptr;
  void* write_data = nullptr;
  curl_xferinfo_callback progress = nullptr;
  void* progress_data = nullptr;
  char* error_buffer = nullptr;
  long status = 0;
};

CURL* easy_init() {
  return static_cast<CURL*>(new Easy);
}

// curl's signatures pass an enum before the variadic arguments; its values are ints, as va_start
// needs, though the compiler cannot see that.
#pragma clang diagnostic ignored "-Wvarargs"

CURLcode easy_setopt(CURL* handle, CURLoption option, ...) {
  auto* e = static_cast<Easy*>(handle);
  va_list args;
  va_start(args, option);
  switch (option) {
    case CURLOPT_URL:
      e->url = va_arg(args, const char*);
      break;
    case CURLOPT_POSTFIELDS:
      e->post = va_arg(args, const char*);
      e->method = "POST";
      break;
    case CURLOPT_POSTFIELDSIZE:
      e->post_size = va_arg(args, long);
      break;
    case CURLOPT_HTTPHEADER:
      for (auto* item = va_arg(args, curl_slist*); item; item = item->next) {
        std::string line = item->data;
        const size_t colon = line.find(':');
        if (colon == std::string::npos) continue;
        std::string value = line.substr(colon + 1);
        value.erase(0, value.find_first_not_of(' '));
        e->headers.push_back(line.substr(0, colon));
        e->headers.push_back(value);
      }
      break;
    case CURLOPT_TIMEOUT_MS:
      e->timeout_ms = static_cast<unsigned long>(va_arg(args, long));
      break;
    case CURLOPT_MAXFILESIZE_LARGE:
      e->max_bytes = va_arg(args, curl_off_t);
      break;
    case CURLOPT_WRITEFUNCTION:
      e->write = va_arg(args, curl_write_callback);
      break;
    case CURLOPT_WRITEDATA:
      e->write_data = va_arg(args, void*);
      break;
    case CURLOPT_XFERINFOFUNCTION:
      e->progress = va_arg(args, curl_xferinfo_callback);
      break;
    case CURLOPT_XFERINFODATA:
      e->progress_data = va_arg(args, void*);
      break;
    case CURLOPT_ERRORBUFFER:
      e->error_buffer = va_arg(args, char*);
      if (e->error_buffer) e->error_buffer[0] = '\0';
      break;
    default:  // protocols, redirects, encodings, signals: the browser's own business
      break;
  }
  va_end(args);
  return CURLE_OK;
}

void note_error(Easy* e, const std::string& text) {
  if (e->error_buffer) std::snprintf(e->error_buffer, CURL_ERROR_SIZE, "%s", text.c_str());
}

CURLcode easy_perform(CURL* handle) {
  auto* e = static_cast<Easy*>(handle);
  if (e->progress && e->progress(e->progress_data, 0, 0, 0, 0) != 0)
    return CURLE_ABORTED_BY_CALLBACK;
  emscripten_fetch_attr_t attr;
  emscripten_fetch_attr_init(&attr);
  std::snprintf(attr.requestMethod, sizeof attr.requestMethod, "%s", e->method.c_str());
  attr.attributes = EMSCRIPTEN_FETCH_LOAD_TO_MEMORY | EMSCRIPTEN_FETCH_SYNCHRONOUS;
  attr.timeoutMSecs = e->timeout_ms;
  std::vector<const char*> headers;
  for (const std::string& h : e->headers) headers.push_back(h.c_str());
  headers.push_back(nullptr);
  attr.requestHeaders = headers.data();
  if (e->post) {
    attr.requestData = e->post;
    attr.requestDataSize = e->post_size >= 0 ? size_t(e->post_size) : std::strlen(e->post);
  }
  emscripten_fetch_t* fetch = emscripten_fetch(&attr, e->url.c_str());
  if (!fetch) {
    note_error(e, "the browser refused the request");
    return CURLE_COULDNT_CONNECT;
  }
  e->status = fetch->status;
  CURLcode rc = CURLE_OK;
  if (fetch->status == 0) {
    // No reply at all: the network, the address or the page's origin rules refused it.
    note_error(e, fetch->statusText[0] ? fetch->statusText : "no reply");
    rc = e->timeout_ms && fetch->readyState == 4 ? CURLE_OPERATION_TIMEDOUT : CURLE_COULDNT_CONNECT;
  } else if (e->max_bytes > 0 && curl_off_t(fetch->numBytes) > e->max_bytes) {
    rc = CURLE_FILESIZE_EXCEEDED;
  } else if (e->write && fetch->numBytes > 0) {
    auto* data = const_cast<char*>(fetch->data);
    const size_t bytes = size_t(fetch->numBytes);
    if (e->write(data, 1, bytes, e->write_data) != bytes) rc = CURLE_WRITE_ERROR;
  }
  emscripten_fetch_close(fetch);
  return rc;
}

CURLcode easy_getinfo(CURL* handle, CURLINFO info, ...) {
  auto* e = static_cast<Easy*>(handle);
  va_list args;
  va_start(args, info);
  if (info == CURLINFO_RESPONSE_CODE) *va_arg(args, long*) = e->status;
  va_end(args);
  return CURLE_OK;
}

void easy_cleanup(CURL* handle) {
  delete static_cast<Easy*>(handle);
}

const char* easy_strerror(CURLcode rc) {
  switch (rc) {
    case CURLE_OK:
      return "No error";
    case CURLE_COULDNT_CONNECT:
      return "Could not connect";
    case CURLE_OPERATION_TIMEDOUT:
      return "Timeout was reached";
    case CURLE_FILESIZE_EXCEEDED:
      return "Maximum file size exceeded";
    case CURLE_WRITE_ERROR:
      return "Failed writing received data";
    case CURLE_ABORTED_BY_CALLBACK:
      return "Operation was aborted by an application callback";
    default:
      return "Request failed";
  }
}

curl_slist* slist_append(curl_slist* list, const char* text) {
  auto* item = new curl_slist{strdup(text), nullptr};
  if (!list) return item;
  curl_slist* last = list;
  while (last->next) last = last->next;
  last->next = item;
  return list;
}

void slist_free_all(curl_slist* list) {
  while (list) {
    curl_slist* next = list->next;
    std::free(list->data);
    delete list;
    list = next;
  }
}

}  // namespace

// The browser's fetch runs to its end (or its time-out) once started: the stop flag is seen
// before it begins, and the page's own close ends the rest.
CURLcode perform_until_stopped(const CurlApi& api, CURL* curl, const std::atomic<bool>* stop) {
  if (stop && stop->load(std::memory_order_relaxed)) return CURLE_ABORTED_BY_CALLBACK;
  return api.easy_perform(curl);
}

const CurlApi* curl_api(std::string*) {
  static const CurlApi api = {
      .easy_init = easy_init,
      .easy_setopt = easy_setopt,
      .easy_perform = easy_perform,
      .easy_getinfo = easy_getinfo,
      .easy_cleanup = easy_cleanup,
      .easy_strerror = easy_strerror,
      .slist_append = slist_append,
      .slist_free_all = slist_free_all,
  };
  return &api;
}

}  // namespace engine
