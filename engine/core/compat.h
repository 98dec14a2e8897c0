// The few C++20 library parts that one of our toolchains lacks, under one name for both:
// libc++ 13 (emscripten's, the web build) has coroutines only as <experimental/coroutine> and
// no floating-point std::from_chars. With libstdc++ (the desktop) these are the standard ones.
#pragma once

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

// std::from_chars for integers and floating point (the "C" locale's format either way).
template <class Number>
std::from_chars_result from_chars(const char* first, const char* last, Number& out) {
#if defined(_LIBCPP_VERSION) && _LIBCPP_VERSION < 170000
  if constexpr (std::is_floating_point_v<Number>) {
    // strtod reads the same forms, plus leading blanks, hex and a sign '+' that from_chars
    // refuses: those are refused here too, as from_chars would.
    if (first == last || *first == ' ' || *first == '\t' || *first == '\n' || *first == '+' ||
        (last - first > 1 && first[0] == '0' && (first[1] == 'x' || first[1] == 'X')) ||
        (last - first > 2 && first[0] == '-' && first[1] == '0' &&
         (first[2] == 'x' || first[2] == 'X')))
      return {first, std::errc::invalid_argument};
    const std::string text(first, last);  // strtod needs the end marked
    char* end = nullptr;
    errno = 0;
    const long double value = std::strtold(text.c_str(), &end);
    if (end == text.c_str()) return {first, std::errc::invalid_argument};
    const char* stop = first + (end - text.c_str());
    if (errno == ERANGE) return {stop, std::errc::result_out_of_range};
    out = Number(value);
    return {stop, std::errc()};
  } else {
    return std::from_chars(first, last, out);
  }
#else
  return std::from_chars(first, last, out);
#endif
}

}  // namespace engine::compat
