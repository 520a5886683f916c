/*
 * Turns float samples into a finished sound file on disk. write() checks the request, converts the
 * samples to 16-bit numbers once and hands them to one of two encoders, picked by the extension.
 * Both encoders write to a side path and report failure through the same error string; write()
 * then renames the side file over the target, or removes it when something failed.
 */
#include "AudioWriter.h"

#include <lame/lame.h>
#include <sndfile.h>

#include <algorithm>
#include <cmath>
#include <cstdint>
#include <cstdio>
#include <filesystem>
#include <fstream>

namespace sounds {

namespace {

// Plenty for effects and square-wave tunes, a small file for a phone.
constexpr int kMp3KilobitsPerSecond = 96;

// The lengths are compared first: the subtraction is unsigned and would wrap for a text shorter
// than the tail. Case counts, so ".WAV" does not match ".wav".
bool endsWith(const std::string& text, const std::string& tail) {
    return text.size() >= tail.size() && text.compare(text.size() - tail.size(), tail.size(), tail) == 0;
}

// Clamping comes before scaling, so a sample a little over 1 lands on 32767 instead of overflowing
// a short; 0.5 becomes 16384.
std::vector<short> toPcm(const std::vector<float>& samples) {
    std::vector<short> pcm;
    pcm.reserve(samples.size());
    for (float v : samples) {
        pcm.push_back(static_cast<short>(std::lround(std::clamp(v, -1.f, 1.f) * 32767.f)));
    }
    return pcm;
}

bool writeWav(const std::vector<short>& pcm, int rate, const std::string& path, std::string& error) {
    SF_INFO info{};
    info.samplerate = rate;
    info.channels = 1;
    info.format = SF_FORMAT_WAV | SF_FORMAT_PCM_16;
    SNDFILE* file = sf_open(path.c_str(), SFM_WRITE, &info);
    if (!file) {
        error = sf_strerror(nullptr);
        return false;
    }
    // No PEAK chunk: it carries a time stamp, and the same recipe must give the same bytes.
    sf_command(file, SFC_SET_ADD_PEAK_CHUNK, nullptr, SF_FALSE);
    const sf_count_t written = sf_write_short(file, pcm.data(), static_cast<sf_count_t>(pcm.size()));
    const bool ok = written == static_cast<sf_count_t>(pcm.size());
    if (!ok) {
        error = sf_strerror(file);
    }
    // The close stands first in the test, so the handle is released even after a short write.
    return sf_close(file) == 0 && ok;
}

bool writeMp3(std::vector<short> pcm, int rate, const std::string& path, std::string& error) {
    lame_global_flags* lame = lame_init();
    if (!lame) {
        error = "LAME did not start";
        return false;
    }
    lame_set_in_samplerate(lame, rate);
    lame_set_out_samplerate(lame, rate);
    lame_set_num_channels(lame, 1);
    lame_set_mode(lame, MONO);
    lame_set_brate(lame, kMp3KilobitsPerSecond);
    lame_set_quality(lame, 5);
    // LAME's tag frame would have to be filled in after encoding; without it the bytes are
    // complete as they come.
    lame_set_bWriteVbrTag(lame, 0);
    std::vector<unsigned char> mp3;
    bool ok = lame_init_params(lame) >= 0;
    if (ok) {
        // LAME's own rule for the worst case of one call.
        std::vector<unsigned char> buffer(pcm.size() * 5 / 4 + 7200);
        const int encoded = lame_encode_buffer(lame, pcm.data(), nullptr, static_cast<int>(pcm.size()), buffer.data(),
                                               static_cast<int>(buffer.size()));
        // A negative count is an error code and must not be used as an offset. The flush puts the
        // frames LAME still holds right behind the encoded ones, in the room that is left.
        const int flushed = encoded < 0 ? -1
                                        : lame_encode_flush(lame, buffer.data() + encoded,
                                                            static_cast<int>(buffer.size()) - encoded);
        ok = encoded >= 0 && flushed >= 0;
        if (ok) {
            mp3.assign(buffer.begin(), buffer.begin() + encoded + flushed);
        }
    }
    lame_close(lame);
    if (!ok) {
        error = "LAME could not encode";
        return false;
    }
    std::ofstream out(path, std::ios::binary | std::ios::trunc);
    out.write(reinterpret_cast<const char*>(mp3.data()), static_cast<std::streamsize>(mp3.size()));
    out.close();
    // Closing flushes the stream, so this one check catches a failed open, a failed write and a
    // full disk.
    if (!out) {
        error = "cannot write";
        return false;
    }
    return true;
}

}  // namespace

bool AudioWriter::write(const std::vector<float>& samples, int rate, const std::string& path, std::string& error) {
    const bool wav = endsWith(path, ".wav");
    if (!wav && !endsWith(path, ".mp3")) {
        error = "only \".wav\" and \".mp3\" are written";
        return false;
    }
    if (samples.empty()) {
        error = "no samples";
        return false;
    }
    const std::string partial = path + ".part";
    const std::vector<short> pcm = toPcm(samples);
    if (!(wav ? writeWav(pcm, rate, partial, error) : writeMp3(pcm, rate, partial, error))) {
        std::remove(partial.c_str());
        return false;
    }
    std::error_code failure;
    std::filesystem::rename(partial, path, failure);
    if (failure) {
        error = failure.message();
        std::remove(partial.c_str());
        return false;
    }
    return true;
}

}  // namespace sounds
