/*
 * Checks, encodes, redacts and opens web addresses. open() puts the address through
 * is_web_address() first; only an accepted one reaches the installed handler or, when none is set,
 * SDL. The log lines written here quote the address through for_log(). The other public functions
 * defined here are static and share no state, so they work without an opener.
 */
#include "engine/io/url_opener.h"

#include <SDL.h>

#include <algorithm>
#include <cctype>

#include "engine/core/log.h"

namespace engine {
namespace {

// Only `text` is lowered, so `prefix` must be given in lower case.
bool starts_with_nocase(std::string_view text, std::string_view prefix) {
  return text.size() >= prefix.size() &&
         std::equal(prefix.begin(), prefix.end(), text.begin(), [](char expected, char actual) {
           return std::tolower(static_cast<unsigned char>(actual)) == expected;
         });
}

}  // namespace

bool UrlOpener::is_web_address(std::string_view url) {
  // Spaces and control characters have no place in an address and could confuse the launcher.
  if (std::any_of(url.begin(), url.end(),
                  [](char c) { return static_cast<unsigned char>(c) <= ' ' || c == 0x7f; }))
    return false;
  std::string_view rest;
  if (starts_with_nocase(url, "https://")) {
    rest = url.substr(8);
  } else if (starts_with_nocase(url, "http://")) {
    rest = url.substr(7);
  } else {
    return false;
  }
  // Without a path, query or fragment, find_first_of gives npos and substr takes all the rest.
  std::string_view authority = rest.substr(0, rest.find_first_of("/?#"));
  // The last '@' ends the user info, so "a@b@host" leaves "host".
  if (size_t at = authority.rfind('@'); at != std::string_view::npos)
    authority = authority.substr(at + 1);
  if (authority.empty()) return false;
  // A bracketed IPv6 host has colons of its own, so it is not cut at the first one. Otherwise the
  // port is dropped: ":80" leaves an empty host and is refused.
  std::string_view host =
      authority.front() == '[' ? authority : authority.substr(0, authority.find(':'));
  return !host.empty() && host != "[]";
}

bool UrlOpener::is_secure_web_address(std::string_view url) {
  return is_web_address(url) && starts_with_nocase(url, "https://");
}

std::string UrlOpener::for_log(std::string_view url) {
  const size_t scheme_end = url.find("://");
  if (scheme_end == std::string_view::npos) return log::excerpt(url, 200);
  std::string out(url.substr(0, scheme_end + 3));
  std::string_view rest = url.substr(scheme_end + 3);
  const size_t authority_end = std::min(rest.find_first_of("/?#"), rest.size());
  std::string_view authority = rest.substr(0, authority_end);
  if (size_t at = authority.rfind('@'); at != std::string_view::npos)
    authority.remove_prefix(at + 1);
  out += authority;
  rest.remove_prefix(authority_end);
  // The fragment is cut off before the query is looked for, since a '?' after '#' belongs to the
  // fragment.
  const size_t fragment = rest.find('#');
  std::string_view before_fragment = rest.substr(0, fragment);
  const size_t query = before_fragment.find('?');
  out += before_fragment.substr(0, query);
  if (query != std::string_view::npos) {
    out += '?';
    std::string_view pairs = before_fragment.substr(query + 1);
    // Goes item by item: "id=7&tok&&b=" becomes "id=...&...&&b=...". Empty items stay empty, and
    // the last item, with no '&' after it, ends the loop.
    for (bool first = true;; first = false) {
      const size_t amp = pairs.find('&');
      const std::string_view pair = pairs.substr(0, amp);
      const size_t eq = pair.find('=');
      if (!first) out += '&';
      // A key is kept; a value, or an item without a key (a bare token), is not.
      out += eq == std::string_view::npos ? std::string_view(pair.empty() ? "" : "...")
                                          : pair.substr(0, eq);
      if (eq != std::string_view::npos) out += "=...";
      if (amp == std::string_view::npos) break;
      pairs.remove_prefix(amp + 1);
    }
  }
  if (fragment != std::string_view::npos) out += "#...";
  return log::excerpt(out, 200);
}

std::string UrlOpener::encode_query_value(std::string_view value) {
  static constexpr char kHex[] = "0123456789ABCDEF";
  std::string out;
  for (char c : value) {
    // Unsigned, so that bytes above 0x7f give table indexes 0 to 15 below. UTF-8 text is encoded
    // byte by byte: C3 A9 becomes "%C3%A9".
    const auto byte = static_cast<unsigned char>(c);
    const bool unreserved = (c >= 'A' && c <= 'Z') || (c >= 'a' && c <= 'z') ||
                            (c >= '0' && c <= '9') || c == '-' || c == '.' || c == '_' || c == '~';
    if (unreserved) {
      out += c;
    } else {
      out += '%';
      out += kHex[byte >> 4];
      out += kHex[byte & 0x0f];
    }
  }
  return out;
}

bool UrlOpener::open(const std::string& url) {
  if (!is_web_address(url)) {
    log::error("refused to open \"" + for_log(url) +
               "\": only http:// and https:// addresses are opened");
    return false;
  }
  if (handler_) {
    handler_(url);
    return true;
  }
  // c_str() passes the whole address, since the check above refuses an embedded NUL. Zero means
  // the request was handed over, not that a page loaded.
  if (SDL_OpenURL(url.c_str()) != 0) {
    log::error("cannot open " + for_log(url) + ": " + SDL_GetError());
    return false;
  }
  log::info("opened " + for_log(url));
  return true;
}

}  // namespace engine
