/*
 * Edits an SVG as a libxml2 tree and draws it with librsvg and cairo. Load parses the file,
 * insists on line art and fills, and normalizes the fill groups; the editing methods then pick
 * top-level nodes through TopLevel and unlink, move or repaint them in place. Render turns the
 * current tree back into text for librsvg, so it shows the edits made up to that call. Removals
 * are final for that object, so a caller needing several variants copies the document before
 * editing.
 */
#include "svg.h"

#include <cairo.h>
#include <librsvg/rsvg.h>
#include <libxml/parser.h>
#include <libxml/tree.h>

#include <algorithm>
#include <cstdlib>
#include <cstring>
#include <initializer_list>
#include <stdexcept>
#include <vector>

namespace tintwise::content {

// Owns the tree: nodes found in it are borrowed and die with it. Defining the struct here keeps
// libxml2 out of the header. xmlFreeDoc accepts the null left by a failed parse.
struct SvgDocument::Doc {
  xmlDocPtr xml = nullptr;
  std::string path;
  ~Doc() { xmlFreeDoc(xml); }
};

namespace {

bool IsElement(xmlNodePtr node, const char* name) {
  return node->type == XML_ELEMENT_NODE &&
         std::strcmp(reinterpret_cast<const char*>(node->name), name) == 0;
}

bool HasId(xmlNodePtr node, const char* id) {
  // xmlGetProp returns an allocated copy, or null when the attribute is absent, so the value must
  // be freed on both outcomes.
  xmlChar* value = xmlGetProp(node, BAD_CAST "id");
  bool match = value && std::strcmp(reinterpret_cast<char*>(value), id) == 0;
  xmlFree(value);
  return match;
}

enum class Part { LINES, SUPPLEMENT, FILLS, FOREGROUND };

// OpenMoji's "line-supplement" is black line art drawn under the fills: it shows only where no
// fill covers it, so it belongs to the picture and is never repainted. "color-foreground" is fill
// drawn over the line art (a lamp's glow, a stripe across a door).
Part PartOf(xmlNodePtr node) {
  // Whatever matches none of the three ids counts as fill, even a bare top-level path outside a
  // group.
  if (IsElement(node, "g") && HasId(node, "line")) return Part::LINES;
  if (IsElement(node, "g") && HasId(node, "line-supplement")) return Part::SUPPLEMENT;
  if (IsElement(node, "g") && HasId(node, "color-foreground")) return Part::FOREGROUND;
  return Part::FILLS;
}

// The drawing's top-level parts of the given kinds (defs are none of them).
std::vector<xmlNodePtr> TopLevel(xmlDocPtr doc, std::initializer_list<Part> parts) {
  // The matches are collected before a caller changes anything, so unlinking or moving them cannot
  // upset this walk. The order is document order, which is also painting order.
  std::vector<xmlNodePtr> out;
  for (xmlNodePtr node = xmlDocGetRootElement(doc)->children; node; node = node->next) {
    if (node->type != XML_ELEMENT_NODE || IsElement(node, "defs")) continue;
    if (std::find(parts.begin(), parts.end(), PartOf(node)) != parts.end()) out.push_back(node);
  }
  return out;
}

bool IsTranslucent(xmlNodePtr node) {
  for (const char* name : {"opacity", "fill-opacity"}) {
    xmlChar* value = xmlGetProp(node, BAD_CAST name);
    bool translucent = value && std::atof(reinterpret_cast<char*>(value)) < 1.0;
    xmlFree(value);
    if (translucent) return true;
  }
  return false;
}

// A few drawings shade with translucent fills; a layer is one flat ink, so those shades go.
void DropTranslucent(xmlNodePtr node) {
  while (node) {
    // Taken before the node may be freed, since its next pointer is gone afterwards.
    xmlNodePtr next = node->next;
    if (node->type == XML_ELEMENT_NODE) {
      if (IsTranslucent(node)) {
        xmlUnlinkNode(node);
        xmlFreeNode(node);
      } else {
        DropTranslucent(node->children);
      }
    }
    node = next;
  }
}

// The nodes must be siblings, as TopLevel returns them: with a parent and its child in the list,
// freeing the parent would leave the child dangling. Unlinking comes first because xmlFreeNode
// does not mend the neighbors' pointers.
void Unlink(const std::vector<xmlNodePtr>& nodes) {
  for (xmlNodePtr node : nodes) {
    xmlUnlinkNode(node);
    xmlFreeNode(node);
  }
}

void RepaintAttribute(xmlNodePtr node, const char* name,
                      const std::function<std::optional<Rgb>(Rgb)>& paint) {
  xmlChar* value = xmlGetProp(node, BAD_CAST name);
  if (!value) return;
  std::optional<Rgb> color = ParseSvgColor(reinterpret_cast<char*>(value));
  xmlFree(value);
  if (!color) return;  // "none" stays none
  std::optional<Rgb> painted = paint(*color);
  // The temporary string from ToHex lives to the end of this statement, and xmlSetProp stores its
  // own copy.
  xmlSetProp(node, BAD_CAST name, BAD_CAST(painted ? ToHex(*painted).c_str() : "none"));
}

// Covers the node, its following siblings and everything below them. A top-level group must
// therefore not be passed itself, or the repainting would run on into the line art after it;
// RepaintFills passes its children.
void RepaintTree(xmlNodePtr node, const std::function<std::optional<Rgb>(Rgb)>& paint) {
  for (; node; node = node->next) {
    if (node->type != XML_ELEMENT_NODE) continue;
    RepaintAttribute(node, "fill", paint);
    RepaintAttribute(node, "stroke", paint);
    RepaintTree(node->children, paint);
  }
}

}  // namespace

SvgDocument::SvgDocument(std::unique_ptr<Doc> doc) : doc_(std::move(doc)) {}
// Defaulted here rather than in the header because unique_ptr can destroy a Doc only where its
// definition is complete.
SvgDocument::SvgDocument(SvgDocument&&) noexcept = default;
SvgDocument::~SvgDocument() = default;

SvgDocument::SvgDocument(const SvgDocument& other) : doc_(std::make_unique<Doc>()) {
  // The 1 asks for a recursive copy, so edits to one document never reach the other.
  doc_->xml = xmlCopyDoc(other.doc_->xml, 1);
  doc_->path = other.doc_->path;
}

SvgDocument SvgDocument::Load(const std::string& path) {
  auto doc = std::make_unique<Doc>();
  doc->path = path;
  doc->xml =
      xmlReadFile(path.c_str(), nullptr, XML_PARSE_NONET | XML_PARSE_NOERROR | XML_PARSE_NOWARNING);
  if (!doc->xml) throw std::runtime_error(path + ": not a readable SVG file");
  // MoveForegroundUnderLines relies on this check when it takes the first line group.
  if (TopLevel(doc->xml, {Part::LINES}).empty())
    throw std::runtime_error(path + ": has no <g id=\"line\"> line art");
  std::vector<xmlNodePtr> fills = TopLevel(doc->xml, {Part::FILLS, Part::FOREGROUND});
  if (fills.empty()) throw std::runtime_error(path + ": has no fills");
  // SVG's initial fill is black; making it explicit lets RepaintFills see it.
  for (xmlNodePtr group : fills) {
    DropTranslucent(group->children);
    if (!xmlHasProp(group, BAD_CAST "fill")) xmlSetProp(group, BAD_CAST "fill", BAD_CAST "#000000");
  }
  return SvgDocument(std::move(doc));
}

void SvgDocument::RemoveLines() {
  Unlink(TopLevel(doc_->xml, {Part::LINES, Part::SUPPLEMENT}));
}

void SvgDocument::RemoveFills() {
  Unlink(TopLevel(doc_->xml, {Part::FILLS, Part::FOREGROUND, Part::SUPPLEMENT}));
}

// Defs stay, so references from the foreground into them still resolve. Without a foreground group
// nothing is left to draw; HasForeground tells beforehand.
void SvgDocument::KeepOnlyForeground() {
  Unlink(TopLevel(doc_->xml, {Part::FILLS, Part::LINES, Part::SUPPLEMENT}));
}

bool SvgDocument::HasForeground() const {
  return !TopLevel(doc_->xml, {Part::FOREGROUND}).empty();
}

// Call this before RemoveLines: with a foreground present, lines.front() needs a line group. The
// moved groups keep their id and still count as foreground.
void SvgDocument::MoveForegroundUnderLines() {
  std::vector<xmlNodePtr> lines = TopLevel(doc_->xml, {Part::LINES});
  for (xmlNodePtr group : TopLevel(doc_->xml, {Part::FOREGROUND})) {
    xmlUnlinkNode(group);
    // Each group lands directly before the line art, so groups A and B end up as A, B, lines and
    // keep their painting order.
    xmlAddPrevSibling(lines.front(), group);
  }
}

void SvgDocument::RepaintFills(const std::function<std::optional<Rgb>(Rgb)>& paint) {
  for (xmlNodePtr group : TopLevel(doc_->xml, {Part::FILLS, Part::FOREGROUND})) {
    // The group's own paint is handled apart from its children, which inherit it where they set
    // none.
    RepaintAttribute(group, "fill", paint);
    RepaintAttribute(group, "stroke", paint);
    RepaintTree(group->children, paint);
  }
}

void SvgDocument::SetCrispEdges() {
  // Set on the root, the property is inherited by shapes that do not set their own.
  xmlSetProp(xmlDocGetRootElement(doc_->xml), BAD_CAST "shape-rendering", BAD_CAST "crispEdges");
}

Image SvgDocument::Render(int size) const {
  xmlChar* text = nullptr;
  int length = 0;
  xmlDocDumpMemory(doc_->xml, &text, &length);
  GError* error = nullptr;
  RsvgHandle* handle = rsvg_handle_new_from_data(text, gsize(length), &error);
  // librsvg has parsed the whole text by the time it returns the handle, so the buffer can go now.
  xmlFree(text);
  if (!handle) {
    std::string message = error ? error->message : "unknown error";
    g_clear_error(&error);
    throw std::runtime_error(doc_->path + ": librsvg cannot read it: " + message);
  }
  Image image(size, size);
  // Cairo draws straight into the image's pixels, 4 bytes each with no row padding, so the image
  // must outlive the surface.
  cairo_surface_t* surface =
      cairo_image_surface_create_for_data(reinterpret_cast<unsigned char*>(image.pixels.data()),
                                          CAIRO_FORMAT_ARGB32, size, size, size * 4);
  cairo_t* cr = cairo_create(surface);
  RsvgRectangle viewport{0, 0, double(size), double(size)};
  bool ok = rsvg_handle_render_document(handle, cr, &viewport, &error);
  cairo_destroy(cr);
  // The flush finishes pending drawing before the pixels are read. All three objects are released
  // before the result is tested, so the throw below leaks none of them.
  cairo_surface_flush(surface);
  cairo_surface_destroy(surface);
  g_object_unref(handle);
  if (!ok) {
    std::string message = error ? error->message : "unknown error";
    g_clear_error(&error);
    throw std::runtime_error(doc_->path + ": librsvg cannot render it: " + message);
  }
  return image;
}

}  // namespace tintwise::content
