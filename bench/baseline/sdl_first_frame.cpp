// The yardstick for start-up: the least a windowed SDL2 program does to show something. It opens
// a window of the given size with an accelerated renderer, draws one line of text with SDL2_ttf
// in the game's font, presents once and exits. bench_startup times it beside the game in the
// same run, so the game's figures are ratios to it.
//
//   sdl_first_frame WIDTHxHEIGHT FONT.ttf [--wait-ms N]
//
// --wait-ms keeps the window up for N ms after the present (for memory and CPU comparisons).
#include <SDL.h>
#include <SDL_ttf.h>

#include <cstdio>
#include <cstdlib>
#include <cstring>

int main(int argc, char** argv) {
  int width = 0, height = 0, wait_ms = 0;
  if (argc < 3 || std::sscanf(argv[1], "%dx%d", &width, &height) != 2 || width <= 0 ||
      height <= 0) {
    std::fprintf(stderr, "usage: %s WIDTHxHEIGHT FONT.ttf [--wait-ms N]\n", argv[0]);
    return 2;
  }
  if (argc >= 5 && std::strcmp(argv[3], "--wait-ms") == 0) wait_ms = std::atoi(argv[4]);
  if (SDL_Init(SDL_INIT_VIDEO | SDL_INIT_EVENTS) != 0 || TTF_Init() != 0) {
    std::fprintf(stderr, "SDL: %s\n", SDL_GetError());
    return 1;
  }
  SDL_Window* window =
      SDL_CreateWindow("baseline", SDL_WINDOWPOS_CENTERED, SDL_WINDOWPOS_CENTERED, width, height,
                       SDL_WINDOW_RESIZABLE | SDL_WINDOW_ALLOW_HIGHDPI);
  SDL_Renderer* renderer =
      window ? SDL_CreateRenderer(window, -1, SDL_RENDERER_ACCELERATED | SDL_RENDERER_TARGETTEXTURE)
             : nullptr;
  TTF_Font* font = TTF_OpenFont(argv[2], 48);
  if (!renderer || !font) {
    std::fprintf(stderr, "SDL: %s\n", SDL_GetError());
    return 1;
  }
  SDL_Surface* text = TTF_RenderUTF8_Blended(font, "Tintwise", SDL_Color{255, 255, 255, 255});
  SDL_Texture* texture = text ? SDL_CreateTextureFromSurface(renderer, text) : nullptr;
  SDL_SetRenderDrawColor(renderer, 40, 44, 90, 255);
  SDL_RenderClear(renderer);
  if (texture) {
    SDL_Rect where{(width - text->w) / 2, (height - text->h) / 2, text->w, text->h};
    SDL_RenderCopy(renderer, texture, nullptr, &where);
  }
  SDL_RenderPresent(renderer);
  SDL_PumpEvents();
  std::puts("presented");  // bench_startup times the present by this line
  std::fflush(stdout);
  if (wait_ms > 0) SDL_Delay(Uint32(wait_ms));
  if (texture) SDL_DestroyTexture(texture);
  if (text) SDL_FreeSurface(text);
  TTF_CloseFont(font);
  SDL_DestroyRenderer(renderer);
  SDL_DestroyWindow(window);
  TTF_Quit();
  SDL_Quit();
  return 0;
}
