// Opens web addresses in the system's browser or store app (SDL_OpenURL). Only http:// and
// https:// addresses with a host are accepted; anything else (file:, javascript:, intent:,
// custom schemes, empty text, control characters) is refused with an error line, because the
// addresses come from remote configuration and must not launch arbitrary handlers.
//
// Headless runs and tests install a handler that records the address instead of launching.
#pragma once

#include <functional>
#include <string>
#include <string_view>

namespace engine {

class UrlOpener {
 public:
  using Handler = std::function<void(const std::string& url)>;

  static bool is_web_address(std::string_view url);
  // An accepted address that is https:// (for pages that must not travel in the clear).
  static bool is_secure_web_address(std::string_view url);
  // `value` percent-encoded for a query string: everything but A-Z a-z 0-9 - . _ ~ becomes %XX,
  // so a value cannot add keys, a fragment or a path to the address it goes into.
  static std::string encode_query_value(std::string_view value);

  // `url` as it may be logged: without the user info of its authority (user:password@), with
  // each query value and the fragment replaced by "...", and no longer than a log line should
  // quote. Text that is not an address (a file path) is only shortened. The log may be read by
  // others; a token in an address must not reach it.
  static std::string for_log(std::string_view url);

  // True when the address was accepted and handed to the handler (or the system).
  bool open(const std::string& url);
  // Replaces SDL_OpenURL; an empty handler restores it.
  void set_handler(Handler handler) { handler_ = std::move(handler); }

 private:
  Handler handler_;
};

}  // namespace engine
