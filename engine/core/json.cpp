#include "engine/core/json.h"

#include <atomic>
#include <memory>
#include <unordered_map>
#include <utility>
#include <vector>

#include "engine/core/main_thread.h"

namespace engine {
namespace {
std::atomic<size_t> main_thread_bytes{0};

// Builds the document from nlohmann's SAX events. nlohmann's own callback parser looks through a
// container's elements each time an object in it ends, and its ordered objects look through
// their keys on each insertion: both quadratic, so a few megabytes of hostile (or merely big)
// JSON would hold the worker for minutes. Here arrays grow at their end and an object of more
// than a few keys keeps an index of them, so the cost is linear in the text. A container deeper
// than the cap stops the parse at once.
class DocumentBuilder {
 public:
  using Event = JsonDocument::parse_event_t;
  using string_t = JsonDocument::string_t;
  using binary_t = JsonDocument::binary_t;
  using Object = JsonDocument::object_t;
  using Slots = Object::Container;  // an ordered object is a vector of its members

  DocumentBuilder(JsonDocument& root, const JsonParseCallback& callback, int max_depth)
      : root_(root), callback_(callback), max_depth_(max_depth) {}

  bool null() { return value(nullptr); }
  bool boolean(bool v) { return value(v); }
  bool number_integer(JsonDocument::number_integer_t v) { return value(v); }
  bool number_unsigned(JsonDocument::number_unsigned_t v) { return value(v); }
  bool number_float(JsonDocument::number_float_t v, const string_t&) { return value(v); }
  bool string(string_t& v) { return value(std::move(v)); }
  bool binary(binary_t& v) { return value(JsonDocument::binary(std::move(v))); }

  bool start_object(std::size_t) { return open(JsonDocument::object(), Event::object_start); }
  bool start_array(std::size_t) { return open(JsonDocument::array(), Event::array_start); }
  bool end_object() { return close(Event::object_end); }
  bool end_array() { return close(Event::array_end); }

  bool key(string_t& name) {
    Open& top = stack_.back();
    auto& slots = static_cast<Slots&>(top.node->get_ref<Object&>());
    size_t at = find(top, slots, name);
    if (at == slots.size()) {
      if (callback_) {
        JsonDocument key(name);
        slots.emplace_back(std::move(name), nullptr);
        callback_(depth(), Event::key, key);
      } else {
        slots.emplace_back(std::move(name), nullptr);
      }
      if (top.keys)
        top.keys->emplace(slots.back().first, at);
      else if (slots.size() > kScannedKeys)
        index(top, slots);
    } else if (callback_) {
      JsonDocument key(name);
      callback_(depth(), Event::key, key);
    }
    slot_ = &slots[at].second;  // a repeated name: its last value wins, in its first place
    return true;
  }

  template <class Exception>
  bool parse_error(std::size_t position, const std::string&, const Exception& e) {
    if (e.id == 406)  // out_of_range: a number too large for a double, 1e400
      error_ = "is not valid JSON (a number is out of range)";
    else
      error_ = "is not valid JSON (at byte " + std::to_string(position) + ")";
    return false;
  }

  const std::string& error() const { return error_; }

 private:
  // Objects of a few keys are searched, bigger ones get an index of their keys.
  static constexpr size_t kScannedKeys = 16;
  struct Open {
    JsonDocument* node;
    std::unique_ptr<std::unordered_map<std::string, size_t>> keys;  // a key's place in the slots
  };

  static size_t find(const Open& top, const Slots& slots, const string_t& name) {
    if (top.keys) {
      auto it = top.keys->find(name);
      return it == top.keys->end() ? slots.size() : it->second;
    }
    for (size_t i = 0; i < slots.size(); ++i)
      if (slots[i].first == name) return i;
    return slots.size();
  }
  static void index(Open& top, const Slots& slots) {
    top.keys = std::make_unique<std::unordered_map<std::string, size_t>>();
    for (size_t i = 0; i < slots.size(); ++i) top.keys->emplace(slots[i].first, i);
  }

  int depth() const { return static_cast<int>(stack_.size()); }

  // Where a new value goes: the root, the end of the open array, or the slot of the last key.
  JsonDocument* place(JsonDocument&& v) {
    if (stack_.empty()) {
      root_ = std::move(v);
      return &root_;
    }
    JsonDocument* parent = stack_.back().node;
    if (parent->is_array()) {
      parent->get_ref<JsonDocument::array_t&>().push_back(std::move(v));
      return &parent->get_ref<JsonDocument::array_t&>().back();
    }
    *slot_ = std::move(v);
    return slot_;
  }

  bool value(JsonDocument&& v) {
    JsonDocument* placed = place(std::move(v));
    if (callback_) callback_(depth(), Event::value, *placed);
    return true;
  }

  bool open(JsonDocument&& container, Event event) {
    if (depth() >= max_depth_) {
      error_ = "nests deeper than " + std::to_string(max_depth_) + " levels";
      return false;
    }
    if (callback_) {
      JsonDocument none;
      callback_(depth(), event, none);
    }
    stack_.push_back({place(std::move(container)), nullptr});
    return true;
  }

  bool close(Event event) {
    JsonDocument* closed = stack_.back().node;
    stack_.pop_back();
    if (callback_) callback_(depth(), event, *closed);
    return true;
  }

  JsonDocument& root_;
  const JsonParseCallback& callback_;
  const int max_depth_;
  std::vector<Open> stack_;
  JsonDocument* slot_ = nullptr;
  std::string error_;
};

}  // namespace

size_t json_bytes_parsed_on_main_thread() {
  return main_thread_bytes.load(std::memory_order_relaxed);
}

std::optional<JsonDocument> parse_json(std::string_view text, std::string* error,
                                       const JsonParseCallback& callback, int max_depth) {
  if (on_main_thread()) main_thread_bytes.fetch_add(text.size(), std::memory_order_relaxed);
  JsonDocument doc;
  DocumentBuilder builder(doc, callback, max_depth);
  if (JsonDocument::sax_parse(text.begin(), text.end(), &builder)) return doc;
  if (error) *error = builder.error().empty() ? "is not valid JSON" : builder.error();
  return std::nullopt;
}

std::string dump_json(const nlohmann::json& value, int indent) {
  return value.dump(indent, ' ', false, nlohmann::json::error_handler_t::replace);
}

std::string dump_json(const JsonDocument& value, int indent) {
  return value.dump(indent, ' ', false, JsonDocument::error_handler_t::replace);
}

}  // namespace engine
