// Writes mono samples as 16-bit PCM ".wav" (through libsndfile) or constant-rate ".mp3"
// (through LAME), each into a side file renamed over the target, so a reader never sees half.
#pragma once

#include <string>
#include <vector>

namespace sounds {

class AudioWriter {
public:
    // The format follows the extension of `path`; false with the reason otherwise.
    static bool write(const std::vector<float>& samples, int rate, const std::string& path, std::string& error);
};

}  // namespace sounds
