// capture-from-raw WIDTH HEIGHT FPS FOLDER < frames
//
// Makes a capture folder, as the recorder's grabber would, from raw screen grabs: W x H
// pixels of blue, green, red, x, top row first, at a constant FPS (what ffmpeg's x11grab gives
// with "-f rawvideo -pix_fmt bgra"). A grab equal to the one before stores nothing; each frame
// file's index line gets the time until the next stored frame. Used to make the bench folders.
#include <cstdio>
#include <cstdlib>
#include <string>

#include "diag/file_handle.h"
#include "gif/capture_format.h"
#include "text/text.h"

namespace {

bool write_file(const std::wstring& path, const std::string& bytes) {
    file_handle file;
    return file.open(path, file_access::generic_write, file_access::share_none,
                     file_access::create_always, file_access::attribute_normal) &&
           file.write(bytes.data(), static_cast<uint32_t>(bytes.size()));
}

}  // namespace

int main(int argc, char** argv) {
    if (argc != 5) {
        std::fputs("usage: capture-from-raw WIDTH HEIGHT FPS FOLDER < frames\n", stderr);
        return 2;
    }
    const int32_t width = std::atoi(argv[1]);
    const int32_t height = std::atoi(argv[2]);
    const uint64_t fps = std::strtoull(argv[3], nullptr, 10);
    const std::wstring folder = utf8_to_wide(argv[4]) + L"/";
    if (width <= 0 || height <= 0 || fps == 0) {
        std::fputs("capture-from-raw: bad size or rate\n", stderr);
        return 2;
    }
    const size_t row_bytes = static_cast<size_t>(width) * 4;
    std::string grab(row_bytes * height, '\0');
    std::string images[2];  // the last grab of each tick parity, as the grabber keeps them
    std::string index;
    uint64_t tick = 0;
    uint64_t last_frame_tick = 0;
    uint64_t frames = 0;
    while (std::fread(grab.data(), 1, grab.size(), stdin) == grab.size()) {
        std::string& image = images[tick % 2];
        prepare_frame_image(image, width, height);
        for (int32_t row = 0; row < height; ++row) {  // bottom-up, as GetDIBits delivers
            image.replace(bmp_header_bytes + row * row_bytes, row_bytes, grab,
                          (height - 1 - row) * row_bytes, row_bytes);
        }
        if (tick > 0 && image == images[(tick + 1) % 2]) {
            ++tick;
            continue;
        }
        if (frames > 0) {
            index += index_tail((tick - last_frame_tick) * 1000000 / fps);
        }
        const std::string name = frame_file_name(tick);
        if (!write_file(folder + utf8_to_wide(name), image)) {
            std::fprintf(stderr, "capture-from-raw: cannot write %s\n", name.c_str());
            return 1;
        }
        index += name;
        last_frame_tick = tick;
        ++frames;
        ++tick;
    }
    if (frames > 0) {
        index += index_tail((tick - last_frame_tick) * 1000000 / fps);
    }
    if (!write_file(folder + index_file_name, index)) {
        std::fputs("capture-from-raw: cannot write index.txt\n", stderr);
        return 1;
    }
    std::fprintf(stderr, "capture-from-raw: %llu grabs, %llu frames\n",
                 static_cast<unsigned long long>(tick), static_cast<unsigned long long>(frames));
    return 0;
}
