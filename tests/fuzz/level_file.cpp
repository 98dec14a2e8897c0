// Fuzz target: a level file as the catalogue reads it (cleaning, JSON, records).
#include <cstddef>
#include <cstdint>
#include <string_view>

#include "engine/core/log.h"
#include "game/core/LevelFile.h"

extern "C" int LLVMFuzzerTestOneInput(const uint8_t* data, size_t size) {
  static engine::log::Capture quiet;  // error lines are expected: keep them off the terminal
  quiet.clear();
  std::string_view text(reinterpret_cast<const char*>(data), size);
  for (const auto& level : Tintwise::Core::LevelFile::Parse(text, "fuzz.json"))
    if (level.Frame.size() > Tintwise::Core::LevelFile::kMaxFrameBytes) __builtin_trap();
  return 0;
}
