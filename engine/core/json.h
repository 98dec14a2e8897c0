// JSON the game did not write itself: level files, remote configuration, service settings, the
// catalogue. nlohmann's parser is iterative but serialising, comparing and walking a document
// recurse, so a hostile document nested 100,000 deep would overflow the stack well after it
// parsed. Every such text goes through parse_json(), which refuses containers nested deeper than
// a cap (and, unlike nlohmann's callback parser, takes linear time on long arrays of objects and
// objects of many keys); every document written for people or scripts goes through dump_json(),
// which replaces bytes that are not UTF-8 instead of throwing.
//
//   std::string why;
//   auto doc = engine::parse_json(text, &why);
//   if (!doc) log::error("settings.json " + why + "; the defaults are kept");
#pragma once

#include <functional>
#include <optional>
#include <string>
#include <string_view>

#include <nlohmann/json.hpp>

namespace engine {

using JsonDocument = nlohmann::ordered_json;  // objects keep the order of the text

// Containers nested deeper than this are refused: the game's own documents need four levels.
constexpr int kMaxJsonDepth = 64;

// Sees every parse event with the depth of its container, as nlohmann's parser callback does:
// a key (as a string value), the start of a container (with a null), a value or a container once
// it is complete (in its place in the document, so a reader may move it out and leave null).
using JsonParseCallback =
    std::function<void(int depth, JsonDocument::parse_event_t event, JsonDocument& parsed)>;

// The document of `text`, or nothing with `error` set to a short reason that quotes none of the
// text ("is not valid JSON (at byte 17)", "nests deeper than 64 levels"). The time taken is
// linear in the length of the text, whatever its shape.
std::optional<JsonDocument> parse_json(std::string_view text, std::string* error,
                                       const JsonParseCallback& callback = {},
                                       int max_depth = kMaxJsonDepth);

// Bytes of JSON text parse_json() has read on the main thread since start-up. Documents from the
// network or from big files belong on the worker, where parsing them cannot stall a frame; tests
// and benchmarks read this to check that they stay there.
size_t json_bytes_parsed_on_main_thread();

// The text of a value; strings that are not valid UTF-8 have their bad bytes replaced by U+FFFD.
std::string dump_json(const nlohmann::json& value, int indent = -1);
std::string dump_json(const JsonDocument& value, int indent = -1);

}  // namespace engine
