// The icons' names as the win screen shows them, in the player's language: the content
// pipeline writes one file per language (Resources/IconNames/<language>.json, from the CLDR
// emoji annotations, English where a language has no name); the files are read once each.
#pragma once

#include <string>

namespace engine {
class World;
}

namespace Tintwise::Texts {

// The name of the icon `frame` in the world's language; the English one when that language's
// file lacks it; the frame's words in capitals (blue_whale: BLUE WHALE) when no file names it,
// with one error line per file.
std::string IconName(engine::World& world, const std::string& frame);

}  // namespace Tintwise::Texts
