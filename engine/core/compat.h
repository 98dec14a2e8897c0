// The few C++20 library parts that one of our toolchains lacks, under one name for both:
// libc++ 13 (emscripten's, the web build) has coroutines only as <experimental/coroutine> and
// no floating-point std::from_chars. With libstdc++ (the desktop) these are the standard ones.
#pragma once

#include <cctype>
#include <cerrno>
#include <charconv>
#include <cstdlib>
#include <string>
#include <system_error>
#include <type_traits>

#if __has_include(<coroutine>)
#include <coroutine>
#define TINTWISE_COROUTINE_NS std
#else
#include <experimental/coroutine>
#define TINTWISE_COROUTINE_NS std::experimental
#endif

namespace engine::compat {

using TINTWISE_COROUTINE_NS::coroutine_handle;
using TINTWISE_COROUTINE_NS::noop_coroutine;
using TINTWISE_COROUTINE_NS::suspend_always;
using TINTWISE_COROUTINE_NS::suspend_never;

// std::from_chars for a float or a double (chars_format::general) by the C library's strtod: what
// libc++ 13 lacks. The same results as the standard one, which tests/engine/core checks.
template <class Number>
std::from_chars_result floating_from_chars(const char* first, const char* last, Number& out) {
  static_assert(std::is_same_v<Number, float> || std::is_same_v<Number, double>);
  // strtod also takes leading blanks, a '+' and hexadecimal, which from_chars does not.
  if (first == last || std::isspace(static_cast<unsigned char>(*first)) || *first == '+')
    return {first, std::errc::invalid_argument};
  std::string text(first, last);  // strtod needs the end marked
  // from_chars reads "0x1" as 0 followed by other text.
  const size_t zero = text[0] == '-' ? 1 : 0;
  if (text.size() > zero + 1 && text[zero] == '0' &&
      (text[zero + 1] == 'x' || text[zero + 1] == 'X'))
    text.resize(zero + 1);
  char* end = nullptr;
  errno = 0;
  const Number value = std::is_same_v<Number, float> ? std::strtof(text.c_str(), &end)
                                                     : std::strtod(text.c_str(), &end);
  if (end == text.c_str()) return {first, std::errc::invalid_argument};
  const char* stop = first + (end - text.c_str());
  if (errno == ERANGE) return {stop, std::errc::result_out_of_range};  // out left as it was
  out = value;
  return {stop, std::errc()};
}

// std::from_chars for integers and floating point (the "C" locale's format either way).
template <class Number>
std::from_chars_result from_chars(const char* first, const char* last, Number& out) {
#if defined(_LIBCPP_VERSION) && _LIBCPP_VERSION < 170000
  if constexpr (std::is_floating_point_v<Number>)
    return floating_from_chars(first, last, out);
  else
#endif
    return std::from_chars(first, last, out);
}

}  // namespace engine::compat
