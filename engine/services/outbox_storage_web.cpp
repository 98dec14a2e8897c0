// The web's outbox: one entry of the page's local storage per row, keyed by the outbox's name
// and the row's id, so a settled row is one removal and a second tab never overwrites a row of
// the first (both may post it; the ids deduplicate). Local storage belongs to the page's thread,
// which is the game's main thread here. A browser that refuses storage (a private window, a full
// quota) keeps the rows in memory for the run.
#include <emscripten/emscripten.h>

#include <algorithm>
#include <cstdlib>

#include "engine/services/outbox_storage.h"

namespace engine::services {
namespace {

// clang-format off
EM_JS(int, outbox_put, (const char* key, const char* value), {
  try { localStorage.setItem(UTF8ToString(key), UTF8ToString(value)); return 1; }
  catch (e) { return 0; }
});
EM_JS(void, outbox_remove, (const char* key), {
  try { localStorage.removeItem(UTF8ToString(key)); } catch (e) {}
});
// Every value under `prefix`, one a line; null when the storage cannot be read.
EM_JS(char*, outbox_values, (const char* prefix), {
  try {
    const p = UTF8ToString(prefix), out = [];
    for (let i = 0; i < localStorage.length; i++) {
      const k = localStorage.key(i);
      if (k.startsWith(p)) out.push(localStorage.getItem(k));
    }
    const text = out.join("\n"), size = lengthBytesUTF8(text) + 1, at = _malloc(size);
    stringToUTF8(text, at, size);
    return at;
  } catch (e) { return 0; }
});
// clang-format on

std::string key_prefix(const std::filesystem::path& file) {
  return "tintwise:" + file.filename().string() + ":";
}

}  // namespace

OutboxStorage::OutboxStorage(std::filesystem::path file) : file_(std::move(file)) {}

bool OutboxStorage::open(std::vector<OutboxRow>& rows, std::string* error) {
  char* values = outbox_values(key_prefix(file_).c_str());
  if (!values) {
    if (error) *error = "the browser refuses its local storage";
    return false;
  }
  std::string text = values;
  std::free(values);
  std::vector<std::pair<std::pair<int64_t, int64_t>, OutboxRow>> found;
  for (size_t at = 0, end; at < text.size(); at = end + 1) {
    end = std::min(text.find('\n', at), text.size());
    OutboxRow row;
    if (!outbox_row_of_line(text.substr(at, end - at), row)) continue;
    const size_t seq_at = row.line.find("\"seq\":");
    const int64_t seq = seq_at == std::string::npos ? 0 : std::atoll(row.line.c_str() + seq_at + 6);
    found.push_back({{row.utc, seq}, std::move(row)});
  }
  // The storage keeps no order: the rows' own time and number give it back.
  std::stable_sort(found.begin(), found.end(),
                   [](const auto& a, const auto& b) { return a.first < b.first; });
  for (auto& [order, row] : found) rows.push_back(std::move(row));
  out_.close();
  live_bytes_ = 1;  // open
  return true;
}

bool OutboxStorage::add(const OutboxRow& row, std::string* error) {
  if (!live_bytes_) return false;
  if (outbox_put((key_prefix(file_) + row.id).c_str(), row.line.c_str())) return true;
  if (error) *error = "the browser's local storage is full or refused";
  return false;
}

bool OutboxStorage::settle(const std::vector<OutboxRow>& rows, const std::deque<OutboxRow>&,
                           std::string*) {
  if (!live_bytes_) return false;
  for (const OutboxRow& row : rows) outbox_remove((key_prefix(file_) + row.id).c_str());
  return true;
}

bool OutboxStorage::rewrite(const std::deque<OutboxRow>&, std::string*) {
  return true;
}

}  // namespace engine::services
