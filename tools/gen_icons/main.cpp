// gen_icons SVG OUTDIR SIZE...
// Rasterises the game's icon through SDL2_image (the reader the game uses) at each size, as
// OUTDIR/<size>x<size>/apps/hopspire.png: the PNG sizes of the desktop icon theme.
#include <SDL.h>
#include <SDL_image.h>

#include <cstdio>
#include <cstdlib>
#include <filesystem>
#include <string>

namespace fs = std::filesystem;

// Exit status 2 means bad arguments and 1 means a picture could not be made or written. Sizes are
// handled in turn, so icons written before a failure stay on disk.
int main(int argc, char** argv) {
    if (argc < 4) {
        std::fprintf(stderr, "usage: gen_icons SVG OUTDIR SIZE...\n");
        return 2;
    }
    const std::string svg = argv[1];
    const fs::path out = argv[2];
    for (int i = 3; i < argc; ++i) {
        const int size = std::atoi(argv[i]);
        // Text that does not start with a number becomes 0 in atoi and is refused here.
        if (size <= 0 || size > 1024) {
            std::fprintf(stderr, "gen_icons: \"%s\" is not an icon size in pixels\n", argv[i]);
            return 2;
        }
        SDL_RWops* in = SDL_RWFromFile(svg.c_str(), "rb");
        SDL_Surface* picture = in ? IMG_LoadSizedSVG_RW(in, size, size) : nullptr;
        // Unlike IMG_Load_RW with its close flag, the sized loader leaves the stream open, so it
        // is closed here whether or not loading worked.
        if (in) SDL_RWclose(in);
        // A drawing that does not come out exactly square is refused too.
        if (!picture || picture->w != size || picture->h != size) {
            std::fprintf(stderr, "gen_icons: %s: cannot rasterise at %d px: %s\n", svg.c_str(), size, IMG_GetError());
            return 1;
        }
        const fs::path dir = out / (std::to_string(size) + "x" + std::to_string(size)) / "apps";
        std::error_code ec;
        fs::create_directories(dir, ec);
        const fs::path png = dir / "hopspire.png";
        const int saved = IMG_SavePNG(picture, png.string().c_str());
        // Freed before the result is tested, so both outcomes release it.
        SDL_FreeSurface(picture);
        if (saved != 0) {
            std::fprintf(stderr, "gen_icons: cannot write %s: %s\n", png.string().c_str(), IMG_GetError());
            return 1;
        }
    }
    return 0;
}
