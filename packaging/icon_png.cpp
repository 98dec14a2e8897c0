// Draws the game's SVG icon as PNGs for the desktop's icon theme, each size from the drawing
// itself (not scaled down from a large picture), so the small ones stay sharp.
//
//   tintwise_icon_png tintwise.svg OUT NAME 16 32 ...   writes OUT/<size>x<size>/apps/NAME.png
#include <SDL.h>
#include <SDL_image.h>

#include <charconv>
#include <cstdio>
#include <filesystem>
#include <string>
#include <string_view>

int main(int argc, char** argv) {
  if (argc < 5) {
    std::fprintf(stderr, "usage: %s ICON.svg OUT_DIR NAME SIZE...\n", argv[0]);
    return 2;
  }
  const std::filesystem::path out = argv[2];
  const std::string name = argv[3];
  for (int i = 4; i < argc; ++i) {
    const std::string_view text = argv[i];
    int size = 0;
    auto [end, ec] = std::from_chars(text.data(), text.data() + text.size(), size);
    if (ec != std::errc() || end != text.data() + text.size() || size < 1 || size > 4096) {
      std::fprintf(stderr, "%s: a size is a number of pixels from 1 to 4096, not '%s'\n", argv[0],
                   argv[i]);
      return 2;
    }
    SDL_RWops* file = SDL_RWFromFile(argv[1], "rb");
    SDL_Surface* picture = file ? IMG_LoadSizedSVG_RW(file, size, size) : nullptr;
    if (file) SDL_RWclose(file);
    if (!picture) {
      std::fprintf(stderr, "%s: cannot draw %s at %d px: %s\n", argv[0], argv[1], size,
                   IMG_GetError());
      return 1;
    }
    const std::string side = std::to_string(size);
    const std::filesystem::path folder = out / (side + "x" + side) / "apps";
    std::error_code error;
    std::filesystem::create_directories(folder, error);
    const std::filesystem::path png = folder / (name + ".png");
    const int written = IMG_SavePNG(picture, png.c_str());
    SDL_FreeSurface(picture);
    if (written != 0) {
      std::fprintf(stderr, "%s: cannot write %s: %s\n", argv[0], png.c_str(), IMG_GetError());
      return 1;
    }
  }
  return 0;
}
