// What a viewer shows of each frame of a GIF, as one line per frame: its delay in hundredths
// and a hash (32-bit FNV-1a) of its red, green and blue bytes, top row first. Other decoders'
// frames are hashed the same way, so check-decoders.sh compares them line by line.
//
//   frame_hashes GIF               first line "width height frames", then "delay hash" per frame
//   frame_hashes --raw W H FILE    "hash" per W x H frame of raw red, green, blue bytes
#include <cstdint>
#include <cstdio>
#include <cstdlib>
#include <fstream>
#include <iterator>
#include <string_view>
#include <vector>

#include "tests/support/giflib_reader.h"

namespace {

uint32_t fnv1a(const uint8_t* bytes, size_t count) {
    uint32_t hash = 2166136261u;
    for (size_t i = 0; i < count; ++i) {
        hash = (hash ^ bytes[i]) * 16777619u;
    }
    return hash;
}

int hash_gif(const char* path) {
    std::ifstream in(path, std::ios::binary);
    const std::vector<uint8_t> bytes((std::istreambuf_iterator<char>(in)), {});
    const decoded_gif gif = read_with_giflib(bytes);
    if (!gif.ok) {
        std::fprintf(stderr, "frame_hashes: %s: %s\n", path, gif.error.c_str());
        return 1;
    }
    const std::vector<std::vector<uint8_t>> frames = composite_frames(gif);
    std::printf("%d %d %zu\n", gif.width, gif.height, frames.size());
    for (size_t i = 0; i < frames.size(); ++i) {
        std::printf("%d %u\n", gif.images[i].delay_cs, fnv1a(frames[i].data(), frames[i].size()));
    }
    return 0;
}

int hash_raw(long width, long height, const char* path) {
    if (width <= 0 || height <= 0) {
        std::fprintf(stderr, "frame_hashes: --raw takes a width and a height above 0\n");
        return 2;
    }
    std::ifstream in(path, std::ios::binary);
    std::vector<uint8_t> frame(static_cast<size_t>(width) * static_cast<size_t>(height) * 3);
    while (in.read(reinterpret_cast<char*>(frame.data()),
                   static_cast<std::streamsize>(frame.size()))) {
        std::printf("%u\n", fnv1a(frame.data(), frame.size()));
    }
    return 0;
}

}  // namespace

int main(int argc, char** argv) {
    if (argc == 2) {
        return hash_gif(argv[1]);
    }
    if (argc == 5 && std::string_view(argv[1]) == "--raw") {
        return hash_raw(std::strtol(argv[2], nullptr, 10), std::strtol(argv[3], nullptr, 10),
                        argv[4]);
    }
    std::fprintf(stderr, "usage: frame_hashes GIF | frame_hashes --raw WIDTH HEIGHT FILE\n");
    return 2;
}
