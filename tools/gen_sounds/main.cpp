// Writes the game's sound clips as <tag>.wav into the given folder (default assets/sounds).
#include "SoundSynth.h"

#include <cstdio>
#include <filesystem>
#include <fstream>
#include <iostream>

// Clips go to disk one at a time, and the first one that fails ends the run with exit code 1, so
// files already written stay in the folder.
int main(int argc, char** argv) {
    namespace fs = std::filesystem;
    const fs::path out = argc > 1 ? fs::path(argv[1]) : fs::path("assets/sounds");
    if (argc > 2 || (argc == 2 && (std::string(argv[1]) == "-h" || std::string(argv[1]) == "--help"))) {
        std::cout << "usage: gen_sounds [output-folder]   (default assets/sounds)\n";
        return argc > 2 ? 2 : 0;
    }
    std::error_code ec;
    // The error_code form reports failure through ec instead of throwing. A folder that already
    // exists leaves ec clear, so repeated runs pass.
    fs::create_directories(out, ec);
    if (ec) {
        std::cerr << "gen_sounds: cannot create " << out << ": " << ec.message() << "\n";
        return 1;
    }
    for (const auto& clip : hopspire::sounds::generateAll()) {
        const fs::path file = out / (clip.tag + ".wav");
        const std::string bytes = hopspire::sounds::toWav(clip);
        std::ofstream f(file, std::ios::binary | std::ios::trunc);
        f.write(bytes.data(), static_cast<std::streamsize>(bytes.size()));
        f.close();
        // A failed open, write or closing flush leaves the stream in a failed state, so this one
        // test after close() covers all three.
        if (!f) {
            std::cerr << "gen_sounds: cannot write " << file << "\n";
            return 1;
        }
        std::printf("%-12s %7.3f s %8zu bytes%s\n", clip.tag.c_str(), clip.seconds(), bytes.size(),
                    clip.loops ? "  (loop)" : "");
    }
    return 0;
}
