// make_sounds: synthesises the game's sound effects and music tracks.
//
//   make_sounds OUTPUT_FOLDER
//
// Writes every file of the sound book into OUTPUT_FOLDER/sounds, where the launch's "sounds"
// search path finds it: noise bursts for explosions and bricks, a ping for steel, clicks for
// shots, a rumble for the gate, square-wave tunes for the music. The bytes depend on nothing but
// the recipes, so every build ships the same sounds.
#include <cstdio>
#include <filesystem>
#include <string>

#include "AudioWriter.h"
#include "SoundBook.h"

int main(int argc, char** argv) {
    if (argc != 2) {
        std::fprintf(stderr, "usage: make_sounds OUTPUT_FOLDER\n");
        return 2;
    }
    const std::filesystem::path folder = std::filesystem::path(argv[1]) / "sounds";
    std::error_code failure;
    std::filesystem::create_directories(folder, failure);
    if (failure || !std::filesystem::is_directory(folder)) {
        std::fprintf(stderr, "make_sounds: cannot make the folder %s\n", folder.c_str());
        return 1;
    }
    for (const sounds::SoundRecipe& recipe : sounds::SoundBook::recipes()) {
        const std::string path = (folder / recipe.file).string();
        std::string error;
        if (!sounds::AudioWriter::write(recipe.make(), sounds::Synth::kRate, path, error)) {
            std::fprintf(stderr, "make_sounds: %s: %s\n", path.c_str(), error.c_str());
            return 1;
        }
    }
    return 0;
}
