#include "tests/compile/capture_fixture.h"

#include <gtest/gtest.h>

#include <filesystem>

#include "gif/capture_format.h"

uint32_t red_f_on_blue(int32_t x, int32_t y, int32_t shift) {
    // ###..
    // #....
    // ##...
    // #....
    // #....
    const int32_t fx = x - 1 - shift;
    const bool stem = fx == 0 && y >= 0 && y < 5;
    const bool top = y == 0 && fx >= 0 && fx < 3;
    const bool middle = y == 2 && fx >= 0 && fx < 2;
    return stem || top || middle ? 0xFF0000u : 0x0000FFu;
}

void capture_fixture::frame(const std::string& name, int32_t width, int32_t height, int32_t shift,
                            int64_t extra_bytes) const {
    std::string image;
    prepare_frame_image(image, width, height);
    for (int32_t row = 0; row < height; ++row) {
        const int32_t y = height - 1 - row;  // the first row in the file is the bottom one
        for (int32_t x = 0; x < width; ++x) {
            const uint32_t rgb = red_f_on_blue(x, y, shift);
            char* p = image.data() + bmp_header_bytes + (static_cast<size_t>(row) * width + x) * 4;
            p[0] = static_cast<char>(rgb & 0xFF);
            p[1] = static_cast<char>(rgb >> 8 & 0xFF);
            p[2] = static_cast<char>(rgb >> 16 & 0xFF);
            p[3] = static_cast<char>(0x5A);  // whatever the platform left there
        }
    }
    image.resize(static_cast<size_t>(static_cast<int64_t>(image.size()) + extra_bytes), '\x77');
    dir.write(name, image);
}

void capture_fixture::frames(int count) const {
    for (int i = 0; i < count; ++i) {
        frame(frame_file_name(static_cast<uint64_t>(i)), 7, 5, i % 3);
    }
}

std::string capture_fixture::read(const std::string& name) const {
    file_handle file;
    uint64_t size = 0;
    std::string bytes;
    if (!file.open(dir.path_of(name), file_access::generic_read, file_access::share_read,
                   file_access::open_existing, 0) ||
        !file.size(size)) {
        ADD_FAILURE() << "cannot read " << name;
        return bytes;
    }
    bytes.resize(static_cast<size_t>(size));
    EXPECT_TRUE(size == 0 || file.read(bytes.data(), static_cast<uint32_t>(size)));
    return bytes;
}

bool capture_fixture::exists(const std::string& name) const {
    file_handle file;
    return file.open(dir.path_of(name), file_access::generic_read, file_access::share_read,
                     file_access::open_existing, 0);
}

uint64_t capture_fixture::size_of(const std::string& name) const {
    const std::string path = wide_to_utf8(dir.path_of(name));
    std::error_code error;
    const uint64_t size =
        std::filesystem::file_size(std::u8string(path.begin(), path.end()), error);
    return error ? 0 : size;
}

std::set<std::string> capture_fixture::names() const {
    const std::string path = wide_to_utf8(dir.folder());
    std::set<std::string> found;
    for (const auto& entry :
         std::filesystem::directory_iterator(std::u8string(path.begin(), path.end()))) {
        const std::u8string name = entry.path().filename().u8string();
        found.emplace(name.begin(), name.end());
    }
    return found;
}

namespace {

// Walks the blocks of a GIF stream; every read is checked against the end of the data.
class gif_walker {
  public:
    explicit gif_walker(const std::string& bytes) : bytes_(bytes) {}

    bool has(size_t count) const { return at_ + count <= bytes_.size(); }
    bool done() const { return at_ == bytes_.size(); }
    uint8_t byte() { return static_cast<uint8_t>(bytes_[at_++]); }
    uint16_t word() {
        const uint8_t low = byte();
        return static_cast<uint16_t>(low | byte() << 8);
    }
    bool skip(size_t count) {
        if (!has(count)) {
            return false;
        }
        at_ += count;
        return true;
    }
    // Data sub-blocks up to and including the block terminator.
    bool skip_sub_blocks() {
        while (has(1)) {
            const uint8_t length = byte();
            if (length == 0) {
                return true;
            }
            if (!skip(length)) {
                return false;
            }
        }
        return false;
    }

  private:
    const std::string& bytes_;
    size_t at_ = 0;
};

}  // namespace

gif_summary read_gif_summary(const std::string& bytes) {
    gif_summary gif;
    gif_walker in(bytes);
    if (!in.has(13) || bytes.compare(0, 6, "GIF89a") != 0) {
        return gif;
    }
    in.skip(6);
    gif.width = in.word();
    gif.height = in.word();
    const uint8_t screen_flags = in.byte();
    in.skip(2);
    if ((screen_flags & 0x80) && !in.skip(3u << ((screen_flags & 7) + 1))) {
        return gif;
    }
    uint16_t pending_delay = 0;
    while (!in.done()) {
        const uint8_t introducer = in.byte();
        if (introducer == 0x3B) {
            gif.trailer = in.done();
            gif.well_formed = gif.trailer;
            return gif;
        }
        if (introducer == 0x21 && in.has(1)) {
            const uint8_t label = in.byte();
            if (label == 0xF9 && in.has(6)) {
                in.skip(2);  // block size 4, packed fields
                pending_delay = in.word();
                in.skip(1);  // transparent index
            }
            if (!in.skip_sub_blocks()) {
                return gif;
            }
        } else if (introducer == 0x2C && in.has(9)) {
            in.skip(8);
            const uint8_t image_flags = in.byte();
            const uint32_t colours = image_flags & 0x80 ? 2u << (image_flags & 7) : 0;
            if (!in.skip(colours * 3 + 1) || !in.skip_sub_blocks()) {
                return gif;
            }
            gif.delays.push_back(pending_delay);
            gif.colour_counts.push_back(colours);
        } else {
            return gif;
        }
    }
    gif.well_formed = true;  // complete blocks, cut before the trailer
    return gif;
}
