// Fuzz target of the frame decoder. Under clang it is a libFuzzer target; otherwise a small
// driver runs the corpus and deterministic mutations of it. Besides not crashing, a frame that
// decodes must encode again, and that encoding must decode and re-encode to the same bytes.
#include <cstddef>
#include <cstdint>
#include <cstdio>
#include <cstdlib>
#include <filesystem>
#include <fstream>
#include <iterator>
#include <random>
#include <string>
#include <vector>

#include "sfs2x/protocol/FrameCodec.h"
#include "sfs2x/protocol/FrameReader.h"

namespace {

void checkReencoding(const Sfs2X::Protocol::Message& message) {
    using Sfs2X::Protocol::FrameCodec;
    std::vector<std::uint8_t> first;
    std::string reason;
    if (!FrameCodec::Encode(message, first, reason)) {
        std::fprintf(stderr, "a decoded frame does not encode: %s\n", reason.c_str());
        std::abort();
    }
    Sfs2X::Protocol::Message again;
    std::vector<std::uint8_t> second;
    if (!FrameCodec::Decode(first.data(), first.size(), again, reason) ||
        !FrameCodec::Encode(again, second, reason) || second != first) {
        std::fprintf(stderr, "re-encoding is not stable: %s\n", reason.c_str());
        std::abort();
    }
}

}  // namespace

extern "C" int LLVMFuzzerTestOneInput(const std::uint8_t* data, std::size_t size) {
    using namespace Sfs2X::Protocol;
    Message message;
    std::string reason;
    if (FrameCodec::Decode(data, size, message, reason)) {
        checkReencoding(message);
    }
    // The same bytes as a stream in two halves, as they may come off a socket.
    FrameReader reader;
    const std::size_t split = size / 2;
    reader.Append(data, split);
    while (reader.Next(message, reason) == FrameReader::Status::Ready) {
    }
    reader.Append(data + split, size - split);
    while (reader.Next(message, reason) == FrameReader::Status::Ready) {
    }
    return 0;
}

#ifdef FRAME_FUZZ_DRIVER
int main(int argc, char** argv) {
    if (argc < 3) {
        std::fprintf(stderr, "usage: %s <corpus folder> <runs>\n", argv[0]);
        return 2;
    }
    std::vector<std::string> corpus;
    for (const auto& entry : std::filesystem::directory_iterator(argv[1])) {
        std::ifstream in(entry.path(), std::ios::binary);
        corpus.emplace_back(std::istreambuf_iterator<char>(in), std::istreambuf_iterator<char>());
    }
    if (corpus.empty()) {
        return 2;
    }
    const long runs = std::strtol(argv[2], nullptr, 10);
    std::mt19937 random(1);
    // Bytes that matter to the decoder: type tags, Bool values, UTF-8 lead and continuation
    // bytes, and the high bytes of huge lengths.
    const std::uint8_t interesting[] = {0, 1, 2, 3, 5, 8, 9, 10, 0x7f, 0x80, 0xbf, 0xc0, 0xe0, 0xed, 0xf4, 0xff};
    for (long run = 0; run < runs; ++run) {
        std::string input = corpus[static_cast<std::size_t>(run) % corpus.size()];
        const int edits = 1 + static_cast<int>(random() % 6);
        for (int e = 0; e < edits && !input.empty(); ++e) {
            const std::size_t at = random() % input.size();
            const char byte = static_cast<char>(interesting[random() % sizeof interesting]);
            switch (random() % 4) {
                case 0: input[at] = byte; break;
                case 1: input.erase(at, 1 + random() % 4); break;
                case 2: input.insert(at, 1, byte); break;
                // Keep the frame length in step with the body now and then, so the mutations
                // reach the body's own checks instead of stopping at the frame length.
                default:
                    if (input.size() >= 4) {
                        const std::size_t body = input.size() - 4;
                        for (int i = 0; i < 4; ++i) {
                            input[static_cast<std::size_t>(i)] = static_cast<char>(body >> (24 - 8 * i));
                        }
                    }
                    break;
            }
        }
        LLVMFuzzerTestOneInput(reinterpret_cast<const std::uint8_t*>(input.data()), input.size());
    }
    return 0;
}
#endif
