// Web requests on a worker thread (libcurl): GET text or an image from http://, https:// or
// file:// addresses. Network errors, HTTP statuses of 400 and up, time-outs and responses over
// the size limit fail the operation with an error text naming the address; the caller decides
// whether to log it. Completion runs on the main thread, like every AsyncOperation:
//
//   auto request = WebRequest::get_text(worker, "https://example.org/config.json");
//   co_await wait_for(request);
//   if (!request->failed()) parse(request->value());
//
// A reply that takes work to read (a JSON document) is decoded on the worker too, so the main
// thread only receives the result:
//
//   auto request = WebRequest::get_decoded<Config>(worker, url,
//       [](std::string body, std::string& error) { return parse_config(body, error); });
//
// Redirects are followed (at most 5, to http(s) only). A request still running when the worker
// stops is abandoned at once and never completes.
#pragma once

#include <atomic>
#include <cstddef>
#include <memory>
#include <string>

#include "engine/core/async.h"
#include "engine/io/worker.h"
#include "engine/media/image.h"
#include "engine/media/texture.h"

namespace engine {

struct WebOptions {
  double timeout_seconds = 30;  // the whole transfer
  double connect_timeout_seconds = 10;
  size_t max_bytes = 8 * 1024 * 1024;  // larger responses are refused
  // get_image: an image whose header declares a wider or taller picture is refused before it
  // is decoded (a small file can claim gigabytes of pixels); 0 takes any size.
  int max_image_side = kMaxImageSide;
};

class WebRequest {
 public:
  using TextResult = AsyncResult<std::string>;
  using ImageResult = AsyncResult<SpriteRef>;

  static std::shared_ptr<TextResult> get_text(Worker& worker, std::string url,
                                              WebOptions options = {});
  // The body is decoded on the worker; the sprite, named after the address, is made on the main
  // thread. With a side limit only PNG, JPEG and WebP are taken, since their headers are read
  // before decoding.
  static std::shared_ptr<ImageResult> get_image(Worker& worker, std::string url,
                                                WebOptions options = {});

  // GET, then `decode(std::string body, std::string& error) -> T` on the worker; an error it
  // sets fails the operation with that text.
  template <class T, class Decode>
  static std::shared_ptr<AsyncResult<T>> get_decoded(Worker& worker, std::string url, Decode decode,
                                                     WebOptions options = {}) {
    auto op = std::make_shared<AsyncResult<T>>();
    struct Decoded {
      T value{};
      std::string error;
    };
    const std::atomic<bool>* stop = &worker.stopping_flag();  // valid while the job runs
    bool queued = worker.run(
        op,
        [url, options, stop, decode = std::move(decode)]() mutable {
          Decoded out;
          std::string body = fetch(url, options, *stop, out.error);
          if (out.error.empty()) out.value = decode(std::move(body), out.error);
          return out;
        },
        [op](Decoded decoded) {
          if (!decoded.error.empty()) return op->fail(std::move(decoded.error));
          op->complete_with(std::move(decoded.value));
        });
    if (!queued) op->fail(loggable(url) + not_sent());
    return op;
  }

 private:
  // On the worker: one blocking GET; the body, or "" with `error` naming the address.
  static std::string fetch(const std::string& url, const WebOptions& options,
                           const std::atomic<bool>& stop, std::string& error);
  static const char* not_sent();
  static std::string loggable(const std::string& url);
};

}  // namespace engine
