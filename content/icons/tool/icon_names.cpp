/*
 * Reads CLDR annotation files into a map from an emoji's UTF-8 to its spoken name, and finds names
 * in it by hexadecimal code. ReadCldrNames fills one map from several XML files, where a later
 * entry replaces an earlier one, so the file order decides which name stands. FindName turns the
 * code into UTF-8 with EmojiOfCode and tries up to three spellings. UpperCase does not use the map
 * and leaves the case rules to ICU.
 */
#include "icon_names.h"

#include <libxml/parser.h>
#include <libxml/tree.h>
#include <unicode/locid.h>
#include <unicode/unistr.h>

#include <filesystem>
#include <stdexcept>

namespace tintwise::content {
namespace {

// Reads the "tts" annotations of one file into `out`; false when the file is not there.
bool ReadAnnotations(const std::filesystem::path& file, EmojiNames& out) {
  if (!std::filesystem::exists(file)) return false;
  xmlDocPtr doc = xmlReadFile(file.c_str(), nullptr, XML_PARSE_NONET | XML_PARSE_NOENT);
  if (!doc) throw std::runtime_error(file.string() + ": not readable XML");
  auto walk = [&](auto&& self, xmlNodePtr node) -> void {
    // The loop takes the siblings and the recursion the children, so call depth follows the
    // nesting of the XML, not the number of annotations.
    for (; node; node = node->next) {
      if (node->type == XML_ELEMENT_NODE && xmlStrcmp(node->name, BAD_CAST "annotation") == 0) {
        xmlChar* cp = xmlGetProp(node, BAD_CAST "cp");
        xmlChar* type = xmlGetProp(node, BAD_CAST "type");
        xmlChar* text = xmlNodeGetContent(node);
        if (cp && type && text && xmlStrcmp(type, BAD_CAST "tts") == 0) {
          const std::string name = reinterpret_cast<const char*>(text);
          // "↑↑↑" inherits from the parent locale: the parent's file gives it.
          if (!name.empty() && name != "\u2191\u2191\u2191")
            out[reinterpret_cast<const char*>(cp)] = name;
        }
        // libxml2 hands these out as copies the caller owns, so they are freed for skipped
        // annotations too.
        xmlFree(cp);
        xmlFree(type);
        xmlFree(text);
      }
      self(self, node->children);
    }
  };
  walk(walk, xmlDocGetRootElement(doc));
  xmlFreeDoc(doc);
  return true;
}

// Appends one code point as one to four bytes: U+200D becomes E2 80 8D, U+1F468 becomes F0 9F 91
// A8.
void AppendUtf8(std::string& out, char32_t cp) {
  if (cp < 0x80) {
    out += char(cp);
  } else if (cp < 0x800) {
    out += char(0xC0 | (cp >> 6));
    out += char(0x80 | (cp & 0x3F));
  } else if (cp < 0x10000) {
    out += char(0xE0 | (cp >> 12));
    out += char(0x80 | ((cp >> 6) & 0x3F));
    out += char(0x80 | (cp & 0x3F));
  } else {
    out += char(0xF0 | (cp >> 18));
    out += char(0x80 | ((cp >> 12) & 0x3F));
    out += char(0x80 | ((cp >> 6) & 0x3F));
    out += char(0x80 | (cp & 0x3F));
  }
}

}  // namespace

EmojiNames ReadCldrNames(const std::string& cldrCommonDir, const std::string& language) {
  std::string file = language;
  for (char& c : file)
    if (c == '-') c = '_';
  // Without a '_' find gives npos and substr keeps the whole tag, so "de" is read once; "pt-BR"
  // gives pt, then pt_BR.
  const std::string primary = file.substr(0, file.find('_'));
  const std::filesystem::path root(cldrCommonDir);
  EmojiNames names;
  bool found = false;
  // The language's own files first, then the region's, which override them.
  std::vector<std::string> files{primary};
  if (file != primary) files.push_back(file);
  for (const std::string& f : files)
    for (const char* folder : {"annotations", "annotationsDerived"})
      found |= ReadAnnotations(root / folder / (f + ".xml"), names);
  if (!found)
    throw std::runtime_error("CLDR has no emoji annotations for \"" + language + "\" in " +
                             cldrCommonDir + " (install unicode-cldr-core: tools/setup.sh)");
  return names;
}

std::string EmojiOfCode(const std::string& code) {
  std::string out;
  size_t start = 0;
  while (start < code.size()) {
    size_t end = code.find('-', start);
    if (end == std::string::npos) end = code.size();
    // std::stoul throws on a part with no hex digit at its start, such as the empty one between
    // two hyphens.
    AppendUtf8(out, char32_t(std::stoul(code.substr(start, end - start), nullptr, 16)));
    start = end + 1;
  }
  return out;
}

std::string FindName(const EmojiNames& names, const std::string& code) {
  const std::string emoji = EmojiOfCode(code);
  if (auto it = names.find(emoji); it != names.end()) return it->second;
  // CLDR writes most emoji without the variation selector U+FE0F that OpenMoji's codes carry.
  std::string bare;
  for (size_t i = 0; i < emoji.size(); ++i) {
    // EF B8 8F is U+FE0F in UTF-8. The 2 added here and the loop's own step pass over its three
    // bytes.
    if (emoji.compare(i, 3, "\xEF\xB8\x8F") == 0) {
      i += 2;
      continue;
    }
    bare += emoji[i];
  }
  if (auto it = names.find(bare); it != names.end()) return it->second;
  // The reverse case: the code lacks the selector but the CLDR key ends with it.
  if (auto it = names.find(emoji + "\xEF\xB8\x8F"); it != names.end()) return it->second;
  return {};
}

std::string UpperCase(const std::string& text, const std::string& language) {
  std::string locale = language;
  for (char& c : locale)
    if (c == '-') c = '_';
  icu::UnicodeString s = icu::UnicodeString::fromUTF8(text);
  s.toUpper(icu::Locale(locale.c_str()));
  std::string out;
  s.toUTF8String(out);
  return out;
}

}  // namespace tintwise::content
