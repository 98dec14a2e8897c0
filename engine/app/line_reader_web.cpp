// The web's standard input is the page: its script lines arrive through tintwise_script()
// (web/shell/loader.js) on the browser's thread, between frames, and are handed out as a pipe's
// would be. Nothing ends this input; the script's quit ends the run.
#include <emscripten.h>
#include <unistd.h>

#include <string>

#include "engine/app/line_reader.h"

namespace {

std::string g_page_input;  // text the page sent that no reader has taken yet

}  // namespace

extern "C" EMSCRIPTEN_KEEPALIVE void tintwise_script(const char* text) {
  g_page_input += text;
  if (!g_page_input.empty() && g_page_input.back() != '\n') g_page_input += '\n';
}

namespace engine {

void LineReader::fill(int) {
  if (fd_ != STDIN_FILENO || g_page_input.empty()) return;  // other descriptors have no page
  append(g_page_input);
  g_page_input.clear();
}

}  // namespace engine
