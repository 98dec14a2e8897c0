#include <cstdlib>
#include <string>
#include <vector>

#include "engine/text/language.h"

namespace engine::text {

std::vector<std::string> system_languages() {
  std::vector<std::string> out;
  // GNU's LANGUAGE is a list ("de:en"); the locale categories name one each.
  if (const char* list = std::getenv("LANGUAGE"); list && *list) {
    std::string all(list);
    for (size_t start = 0; start <= all.size();) {
      const size_t end = std::min(all.find(':', start), all.size());
      if (end > start) out.push_back(all.substr(start, end - start));
      start = end + 1;
    }
  }
  for (const char* variable : {"LC_ALL", "LC_MESSAGES", "LANG"})
    if (const char* value = std::getenv(variable); value && *value) out.emplace_back(value);
  return out;
}

}  // namespace engine::text
