// check_svg [--out DIR] PATH...
// Lints and rasterises every .svg under the given files/folders through SDL2_image, the reader the
// game uses. With --out, writes each raster as DIR/<folder>_<name>.png for looking at.
// Exit status 1 when any file has a fault.
#include "SvgLint.h"

#include <SDL.h>
#include <SDL_image.h>

#include <algorithm>
#include <cmath>
#include <cstdio>
#include <filesystem>
#include <fstream>
#include <sstream>
#include <string>
#include <vector>

namespace fs = std::filesystem;

namespace {

// An empty file still counts as read; the linter then reports that it has no <svg> element.
bool readFile(const fs::path& path, std::string& out) {
    std::ifstream in(path, std::ios::binary);
    if (!in) return false;
    std::ostringstream text;
    text << in.rdbuf();
    out = text.str();
    return true;
}

// Share of pixels that are not fully transparent, in 0..1.
double coverage(SDL_Surface* surface) {
    // In this format alpha is the fourth byte of a pixel on any byte order, hence the + 3 below.
    // Rows are stepped by pitch because they may be padded.
    SDL_Surface* rgba = SDL_ConvertSurfaceFormat(surface, SDL_PIXELFORMAT_RGBA32, 0);
    if (!rgba) return 0;
    long visible = 0;
    for (int y = 0; y < rgba->h; ++y) {
        const Uint8* row = static_cast<const Uint8*>(rgba->pixels) + y * rgba->pitch;
        for (int x = 0; x < rgba->w; ++x)
            if (row[x * 4 + 3] != 0) ++visible;
    }
    double share = double(visible) / (double(rgba->w) * rgba->h);
    SDL_FreeSurface(rgba);
    return share;
}

// Returns the number of faults found in one file.
int checkOne(const fs::path& path, const fs::path& outDir) {
    std::string text;
    if (!readFile(path, text)) {
        std::printf("FAIL %s: cannot read\n", path.c_str());
        return 1;
    }
    hopspire::SvgHeader header;
    std::vector<std::string> faults = hopspire::SvgLint::check(text, &header);

    // SDL reads straight from this buffer without copying it, so text must stay alive and
    // unchanged while loading. The 1 passed to IMG_Load_RW makes it close the stream, so it is not
    // closed here.
    SDL_RWops* rw = SDL_RWFromConstMem(text.data(), int(text.size()));
    SDL_Surface* surface = rw ? IMG_Load_RW(rw, 1) : nullptr;
    if (!surface) {
        faults.push_back(std::string("does not rasterise: ") + IMG_GetError());
    } else {
        // Sizes are compared only when both were declared properly; otherwise the linter has
        // already reported the problem. Declared sizes are rounded, so 99.5 is expected as 100
        // pixels.
        if (header.hasWidth && header.hasHeight &&
            (surface->w != int(std::lround(header.width)) || surface->h != int(std::lround(header.height))))
            faults.push_back("rasterised as " + std::to_string(surface->w) + "x" + std::to_string(surface->h) +
                             ", declared " + std::to_string(header.width) + "x" + std::to_string(header.height));
        if (coverage(surface) == 0) faults.push_back("rasterises to a fully transparent picture");
        if (!outDir.empty()) {
            // The path is made absolute first, so a bare tree.svg run from a folder named art
            // still becomes art_tree.png.
            std::string name = fs::absolute(path).parent_path().filename().string() + "_" + path.stem().string() + ".png";
            if (IMG_SavePNG(surface, (outDir / name).c_str()) != 0)
                faults.push_back(std::string("cannot write png: ") + IMG_GetError());
        }
    }
    for (const std::string& fault : faults) std::printf("FAIL %s: %s\n", path.c_str(), fault.c_str());
    // The surface is not null here: a failed load adds a fault, so the list would not be empty.
    if (faults.empty()) std::printf("ok   %s %dx%d\n", path.c_str(), surface->w, surface->h);
    if (surface) SDL_FreeSurface(surface);
    return int(faults.size());
}

}  // namespace

int main(int argc, char** argv) {
    fs::path outDir;
    std::vector<fs::path> files;
    for (int i = 1; i < argc; ++i) {
        std::string arg = argv[i];
        if (arg == "--out" && i + 1 < argc) {
            outDir = argv[++i];
            // A failure to create the folder is not reported here; it shows up later as a png that
            // cannot be written.
            std::error_code ec;
            fs::create_directories(outDir, ec);
            continue;
        }
        std::error_code ec;
        // Folders are searched at all depths for names ending in .svg, while a file named directly
        // is taken whatever its extension.
        if (fs::is_directory(arg, ec)) {
            for (const auto& entry : fs::recursive_directory_iterator(arg))
                if (entry.is_regular_file() && entry.path().extension() == ".svg") files.push_back(entry.path());
        } else if (fs::exists(arg, ec)) {
            files.emplace_back(arg);
        } else {
            std::printf("FAIL %s: no such file or folder\n", arg.c_str());
            // A missing path ends the run before any file is linted.
            return 1;
        }
    }
    // Folders without any .svg end here as well, so a run that checked nothing does not count as a
    // success.
    if (files.empty()) {
        std::printf("usage: check_svg [--out DIR] PATH...  (no .svg files given)\n");
        return 1;
    }
    // Directory iteration has no defined order; sorting keeps the report the same between runs.
    std::sort(files.begin(), files.end());
    int faults = 0;
    int badFiles = 0;
    for (const fs::path& file : files) {
        int n = checkOne(file, outDir);
        faults += n;
        // A file with three faults adds 3 to faults but 1 to badFiles.
        badFiles += n > 0;
    }
    std::printf("%zu files, %d with faults\n", files.size(), badFiles);
    return faults > 0 ? 1 : 0;
}
