#include "engine/core/json.h"

#include <atomic>

#include "engine/core/main_thread.h"

namespace engine {
namespace {
std::atomic<size_t> main_thread_bytes{0};
}  // namespace

size_t json_bytes_parsed_on_main_thread() {
  return main_thread_bytes.load(std::memory_order_relaxed);
}

std::optional<JsonDocument> parse_json(std::string_view text, std::string* error,
                                       const JsonParseCallback& callback, int max_depth) {
  using Event = JsonDocument::parse_event_t;
  if (on_main_thread()) main_thread_bytes.fetch_add(text.size(), std::memory_order_relaxed);
  bool too_deep = false;
  // The parser still reads past a refused container (without keeping it), so a deep text costs
  // time linear in its length and no stack.
  auto guarded = [&](int depth, Event event, JsonDocument& parsed) {
    if ((event == Event::object_start || event == Event::array_start) && depth >= max_depth) {
      too_deep = true;
      return false;
    }
    if (too_deep) return false;
    return callback ? callback(depth, event, parsed) : true;
  };
  std::string why;
  JsonDocument doc;
  try {
    doc = JsonDocument::parse(text.begin(), text.end(), guarded, /*allow_exceptions=*/true);
  } catch (const JsonDocument::parse_error& e) {
    why = "is not valid JSON (at byte " + std::to_string(e.byte) + ")";
  } catch (const JsonDocument::exception&) {  // a number too large for a double: 1e400
    why = "is not valid JSON (a number is out of range)";
  }
  if (too_deep) why = "nests deeper than " + std::to_string(max_depth) + " levels";
  if (why.empty() && doc.is_discarded()) why = "holds no JSON value";
  if (why.empty()) return doc;
  if (error) *error = std::move(why);
  return std::nullopt;
}

std::string dump_json(const nlohmann::json& value, int indent) {
  return value.dump(indent, ' ', false, nlohmann::json::error_handler_t::replace);
}

std::string dump_json(const JsonDocument& value, int indent) {
  return value.dump(indent, ' ', false, JsonDocument::error_handler_t::replace);
}

}  // namespace engine
