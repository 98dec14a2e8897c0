/*
 * Asks the browser for its preferred languages through one comma-joined string and splits that
 * into a list in the same order, dropping empty entries.
 */
#include <emscripten.h>

#include <cstdlib>
#include <string>
#include <vector>

#include "engine/text/language.h"

namespace {

// navigator.languages joined by commas (tags never hold one), or navigator.language alone.
EM_JS(char*, tintwise_navigator_languages, (), {
  const list = (navigator.languages && navigator.languages.length) ? navigator.languages
                                                                   : [navigator.language || ""];
  return stringToNewUTF8(list.join(","));
});

}  // namespace

namespace engine::text {

std::vector<std::string> system_languages() {
  std::vector<std::string> out;
  char* joined = tintwise_navigator_languages();
  const std::string all = joined ? joined : "";
  // The script side allocated this buffer on the C heap, so it is freed here, after the copy into
  // a string; freeing null does nothing.
  std::free(joined);
  for (size_t start = 0; start <= all.size();) {
    const size_t end = std::min(all.find(',', start), all.size());
    if (end > start) out.push_back(all.substr(start, end - start));
    start = end + 1;
  }
  return out;
}

}  // namespace engine::text
