#include "engine/core/shared_library.h"

#include <dlfcn.h>

namespace engine {

SharedLibrary::SharedLibrary(std::initializer_list<const char*> names) {
  std::string tried;
  for (const char* name : names) {
    // Never unloaded: handles, callbacks and threads of the library may outlive any owner.
    handle_ = ::dlopen(name, RTLD_NOW | RTLD_LOCAL | RTLD_NODELETE);
    if (handle_) return;
    const char* why = ::dlerror();
    tried += std::string(tried.empty() ? "" : "; ") + (why ? why : name);
  }
  error_ = "cannot load " + tried;
}

void* SharedLibrary::symbol(const char* name) {
  if (!handle_) return nullptr;
  void* found = ::dlsym(handle_, name);
  if (!found) error_ += std::string(error_.empty() ? "missing symbols: " : ", ") + name;
  return found;
}

}  // namespace engine
