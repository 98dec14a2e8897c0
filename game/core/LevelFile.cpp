/*
 * Turns the raw text of a level file into checked records, dropping bad ones singly instead of
 * losing the whole file. Parse refuses oversized text, cleans the rest and has TopLevelMembers
 * gather the members during parsing; each array element then goes through Record, which finds its
 * fields with Field and reads both color lists with Colors. Failures travel upward as an empty
 * optional plus a reason in `why`, and Parse turns them into log lines.
 */
#include "game/core/LevelFile.h"

#include <algorithm>
#include <cctype>
#include <optional>

#include "engine/core/json.h"
#include "engine/core/log.h"
#include "game/frame/StringUtils.h"

namespace Tintwise::Core {
namespace {

using json = engine::JsonDocument;

bool EqualsIgnoreCase(std::string_view a, std::string_view b) {
  return a.size() == b.size() && std::equal(a.begin(), a.end(), b.begin(), [](char x, char y) {
           // tolower is undefined for negative values other than EOF, and a plain char holding a
           // non-ASCII byte can be negative.
           return std::tolower(static_cast<unsigned char>(x)) ==
                  std::tolower(static_cast<unsigned char>(y));
         });
}

const json* Field(const json& record, std::string_view name) {
  for (auto it = record.begin(); it != record.end(); ++it)
    if (EqualsIgnoreCase(it.key(), name)) return &it.value();
  return nullptr;
}

// The colors of one field, or the reason they are unusable.
std::optional<std::vector<int>> Colors(const json* field, std::string& why) {
  if (!field || !field->is_array()) {
    why = "an array of color indices is missing";
    return std::nullopt;
  }
  std::vector<int> colors;
  for (const json& v : *field) {
    if (!v.is_number_integer()) {
      why = "a color index is not an integer";
      return std::nullopt;
    }
    // Range-checked while still wide: 4294967301 cast to a 32-bit int first would come out as 5
    // and pass.
    long long c = v.get<long long>();
    if (c < LevelFile::kMinColor || c > LevelFile::kMaxColor) {
      why = "color index " + std::to_string(c) + " is outside 1..35";
      return std::nullopt;
    }
    colors.push_back(static_cast<int>(c));
  }
  return colors;
}

std::optional<Pocos::LevelData> Record(const json& record, std::string& why) {
  if (!record.is_object()) {
    why = "it is not an object";
    return std::nullopt;
  }
  const json* frame = Field(record, "Frame");
  if (!frame || !frame->is_string()) {
    why = "\"Frame\" is missing";
    return std::nullopt;
  }
  if (frame->get_ref<const std::string&>().size() > LevelFile::kMaxFrameBytes) {
    why = "\"Frame\" is longer than " + std::to_string(LevelFile::kMaxFrameBytes) + " bytes";
    return std::nullopt;
  }
  std::string colors_why;
  auto result = Colors(Field(record, "ResultColors"), colors_why);
  if (!result) {
    why = "\"ResultColors\": " + colors_why;
    return std::nullopt;
  }
  // Nothing to color: the icon would be won before a single press.
  if (result->empty()) {
    why = "\"ResultColors\" is empty";
    return std::nullopt;
  }
  auto available = Colors(Field(record, "AvailableColors"), colors_why);
  if (!available) {
    why = "\"AvailableColors\": " + colors_why;
    return std::nullopt;
  }
  // Sorted in a copy, since the file's order must survive into the record, where it becomes the
  // order the layers are loaded in. Sorting puts repeats side by side: 3, 5, 3 becomes 3, 3, 5.
  std::vector<int> sorted = *result;
  std::sort(sorted.begin(), sorted.end());
  if (std::adjacent_find(sorted.begin(), sorted.end()) != sorted.end()) {
    why = "a result color is listed twice";
    return std::nullopt;
  }
  // The palette offers only the available colors: a result color missing there cannot be won.
  for (int c : sorted) {
    // Only this direction is checked: the available colors may hold extras and repeats. An empty
    // available list fails here too, as there is at least one result color.
    if (std::find(available->begin(), available->end(), c) == available->end()) {
      why = "icon \"" + engine::log::excerpt(frame->get<std::string>()) + "\" has result color " +
            std::to_string(c) + ", which is not among its available colors (it cannot be won)";
      return std::nullopt;
    }
  }
  Pocos::LevelData data;
  data.Frame = frame->get<std::string>();
  data.ResultColors = std::move(*result);
  // Held by shared pointer so that each icon assembled from the record points at this one array
  // and copies only its pressed colors.
  data.AvailableColors = std::make_shared<const std::vector<int>>(std::move(*available));
  return data;
}

struct Member {
  std::string name;
  json value;
};

// The members of a top-level object in document order, names repeated or not: a JSON object
// keeps only the last of a repeated name, and level files may repeat one. Nothing when the text
// is not a JSON object, with `why` saying so.
std::optional<std::vector<Member>> TopLevelMembers(const std::string& text, std::string& why) {
  std::vector<Member> members;
  bool topIsObject = false;
  std::string name;
  auto collect = [&](int depth, json::parse_event_t event, json& parsed) {
    using Event = json::parse_event_t;
    if (depth == 0 && event == Event::object_start) topIsObject = true;
    // Members sit at depth 1, but so do the elements of a top-level array, hence the flag. Deeper
    // values arrive inside the member that holds them.
    if (depth != 1 || !topIsObject) return;
    // A key is reported before its value, so `name` is the right one when the value is complete:
    // {"a": [1], "a": [2]} gives two members named a.
    if (event == Event::key)
      name = parsed.get<std::string>();
    else if (event == Event::value || event == Event::array_end || event == Event::object_end)
      members.push_back({name, std::move(parsed)});  // leaves null in the document, unused
  };
  std::optional<json> document = engine::parse_json(text, &why, collect);
  if (!document) return std::nullopt;
  if (!document->is_object()) {
    why = "its top level is not an object";
    return std::nullopt;
  }
  return members;
}

}  // namespace

std::vector<Pocos::LevelData> LevelFile::Parse(std::string_view text, const std::string& fileName) {
  std::vector<Pocos::LevelData> out;
  std::string why;
  if (text.size() > kMaxFileBytes) {
    engine::log::error("Level file " + fileName + " is larger than " +
                       std::to_string(kMaxFileBytes) + " bytes; its levels are left out.");
    return out;
  }
  auto members = TopLevelMembers(Utils::StringUtils::CleanStringFromUnicode(text), why);
  if (!members) {
    engine::log::error("Level file " + fileName + " is not a JSON object of level arrays (" + why +
                       "); its levels are left out.");
    return out;
  }
  size_t position = 0;
  engine::log::FileErrors errors("Level file " + fileName);
  for (const Member& member : *members) {
    if (!member.value.is_array()) {
      errors.error("Level file " + fileName + ": member \"" + engine::log::excerpt(member.name) +
                   "\" is not an array of levels; skipped.");
      continue;
    }
    for (const json& record : member.value) {
      // Refused records count too, across all arrays. Exactly 20000 raise no message; one more
      // stops the reading, and the levels gathered so far are returned.
      if (position == kMaxRecords) {
        engine::log::error("Level file " + fileName + " holds more than " +
                           std::to_string(kMaxRecords) + " records; the rest are left out.");
        return out;
      }
      if (auto level = Record(record, why))
        out.push_back(std::move(*level));
      else
        errors.error("Level file " + fileName + ": record " + std::to_string(position) +
                     " skipped: " + why + ".");
      // Moves on for skipped records as well, so the logged position counts from 0 through the
      // whole file, while later levels move up one place in `out` for each skip.
      ++position;
    }
  }
  return out;
}

}  // namespace Tintwise::Core
