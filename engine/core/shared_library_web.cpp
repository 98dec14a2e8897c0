// The web build has no loader for libraries at run time: what the desktop opens when first needed
// (core/shared_library.h) is linked into the page, and its symbols are found in this table, which
// names what media/audio.cpp binds (keep the two alike). A library none of whose names is here
// (libcurl: the web's requests are the browser's fetch, see io/curl_api_web.cpp) is reported as
// not found, as a machine without it would be.
#include <SDL_mixer.h>

#include <cstring>
#include <string>

#include "engine/core/shared_library.h"

namespace engine {
namespace {

struct Linked {
  const char* name;
  void* symbol;
};

#define TINTWISE_LINKED(f) \
  { #f, reinterpret_cast < void*>(&::f) }
const Linked kMixer[] = {
    TINTWISE_LINKED(Mix_OpenAudio),   TINTWISE_LINKED(Mix_CloseAudio),
    TINTWISE_LINKED(Mix_Init),        TINTWISE_LINKED(Mix_Quit),
    TINTWISE_LINKED(Mix_QuerySpec),   TINTWISE_LINKED(Mix_AllocateChannels),
    TINTWISE_LINKED(Mix_LoadWAV_RW),  TINTWISE_LINKED(Mix_FreeChunk),
    TINTWISE_LINKED(Mix_PlayChannel), TINTWISE_LINKED(Mix_HaltChannel),
    TINTWISE_LINKED(Mix_Pause),       TINTWISE_LINKED(Mix_Resume),
    TINTWISE_LINKED(Mix_Playing),     TINTWISE_LINKED(Mix_GetChunk),
    TINTWISE_LINKED(Mix_Volume),
};
#undef TINTWISE_LINKED

}  // namespace

SharedLibrary::SharedLibrary(std::initializer_list<const char*> names) {
  std::string tried;
  for (const char* name : names) {
    if (std::strstr(name, "SDL2_mixer")) {
      handle_ = const_cast<Linked*>(kMixer);
      return;
    }
    tried += (tried.empty() ? "" : ", ") + std::string(name);
  }
  error_ = "not linked into the web build: " + tried;
}

void* SharedLibrary::symbol(const char* name) {
  if (!handle_) return nullptr;
  for (const Linked& linked : kMixer)
    if (std::strcmp(linked.name, name) == 0) return linked.symbol;
  error_ += (error_.empty() ? "missing symbols: " : ", ") + std::string(name);
  return nullptr;
}

}  // namespace engine
