// A system library opened when first needed (dlopen) rather than by the program loader: a run
// that never makes a web request never loads the web library and its thirty dependencies, and
// one that does pays for them then, off the way to the first frame.
//
//   SharedLibrary lib({"libcurl.so.4", "libcurl-gnutls.so.4"});
//   lib.bind(api.easy_init, "curl_easy_init");       // every symbol the caller needs
//   if (!lib.ok()) log::error(lib.error());          // not found, or a symbol missing
#pragma once

#include <initializer_list>
#include <string>

namespace engine {

class SharedLibrary {
 public:
  // Opens the first of `names` that loads; the library stays loaded for the whole run.
  explicit SharedLibrary(std::initializer_list<const char*> names);
  SharedLibrary(const SharedLibrary&) = delete;
  SharedLibrary& operator=(const SharedLibrary&) = delete;

  // Points `function` at the library's `name`; a missing one makes the library not ok().
  template <class F>
  void bind(F& function, const char* name) {
    function = reinterpret_cast<F>(symbol(name));
  }

  bool ok() const { return handle_ && error_.empty(); }
  // Why it is not ok(): the names tried and the loader's reason, or the missing symbols.
  const std::string& error() const { return error_; }

 private:
  void* symbol(const char* name);
  void* handle_ = nullptr;
  std::string error_;
};

}  // namespace engine
