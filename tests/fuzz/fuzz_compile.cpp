// A capture folder made from the input, compiled by the whole rekko-gif command (the index,
// the first frame's header for the size, the compilation). The command must end cleanly: exit
// 0 with a GIF that giflib reads, with one image per frame the delays show, their delays, and,
// where the palette holds every colour, the very pixels of each frame file; or exit 1 with one
// line naming what was wrong and the folder as it was (an index without lines is such a
// failure).
//
// Input:
//   byte 0, 1   width, height: 1 + byte mod 12
//   byte 2      palette depth (bits 0-2, plus 1), dither (bit 3), "--size WxH" given (bit 4)
//   byte 3      frame files to write: byte mod 8; each then takes
//                 a name length n (mod 16; 0 gives frame-000i.bmp) and n name bytes ("/" and
//                 NUL become "_"),
//                 a kind (mod 8, below) and a parameter byte p
//   the rest    index.txt as it stands
// Frame file kinds: 0 the grabber's file; 1 a header of another size (p: width, height - 1 in
// its nibbles) with as many pixels; 2 the grabber's file short by p + 1 bytes; 3 empty; 4 the
// 54 header bytes alone; 5 a header claiming 2^31 - 1 squared pixels; 6 the grabber's file p
// bytes longer; 7 a header of junk (p repeated). Pixels are two colours chosen by p, one
// shifted diagonal stripe each.
#include <unistd.h>

#include <cstdint>
#include <cstring>
#include <filesystem>
#include <fstream>
#include <iterator>
#include <map>
#include <string>
#include <vector>

#include "gif/capture_format.h"
#include "gif/frame_delays.h"
#include "tests/fuzz/fuzz_check.h"
#include "tests/fuzz/palette_fit.h"
#include "tests/gif/encoding.h"
#include "tests/support/giflib_reader.h"
#include "text/text.h"
#include "tools/rekko-gif/rekko_gif.h"

namespace {

class byte_reader {
  public:
    byte_reader(const uint8_t* data, size_t size) : data_(data), size_(size) {}
    uint8_t next() { return at_ < size_ ? data_[at_++] : 0; }
    std::string rest() const {
        return std::string(reinterpret_cast<const char*>(data_) + at_, size_ - at_);
    }

  private:
    const uint8_t* data_;
    size_t size_;
    size_t at_ = 0;
};

class captured_host final : public rekko_gif_host {
  public:
    void out(const std::string& text) override { out_text += text; }
    void err(const std::string& text) override { err_text += text; }
    std::wstring folder_path(const std::wstring& folder) const override {
        return folder.empty() || folder.back() == L'/' ? folder : folder + L'/';
    }

    std::string out_text, err_text;
};

// A fresh folder in memory (/dev/shm where there is one), removed with everything in it;
// left behind only by an input that breaks a property, to look at.
class scratch_folder {
  public:
    scratch_folder() {
        const char* base = access("/dev/shm", W_OK) == 0 ? "/dev/shm" : "/tmp";
        std::string pattern = std::string(base) + "/rekko-fuzz-compile-XXXXXX";
        FUZZ_CHECK(mkdtemp(pattern.data()) != nullptr);
        path = pattern + "/";
    }
    ~scratch_folder() {
        std::error_code ignored;
        std::filesystem::remove_all(path, ignored);
    }
    void write(const std::string& name, const std::string& bytes) const {
        std::ofstream(path + name, std::ios::binary | std::ios::trunc) << bytes;
    }

    std::string path;
};

void put_u32(std::string& image, size_t at, uint32_t value) {
    for (size_t i = 0; i < 4; ++i) {
        image[at + i] = static_cast<char>(value >> (8 * i));
    }
}

std::string frame_bytes(uint8_t kind, uint8_t p, int32_t width, int32_t height) {
    std::string image;
    if (kind == 1) {
        width = 1 + (p & 15);
        height = 1 + (p >> 4);
    }
    prepare_frame_image(image, width, height);
    const uint8_t a[3] = {static_cast<uint8_t>(p * 37), static_cast<uint8_t>(p ^ 0x5A), 0x10};
    const uint8_t b[3] = {0xF0, static_cast<uint8_t>(p), static_cast<uint8_t>(255 - p)};
    for (int32_t i = 0; i < width * height; ++i) {
        const uint8_t* c = (i % width + i / width + p) % 3 == 0 ? a : b;
        char* px = image.data() + bmp_header_bytes + static_cast<size_t>(i) * 4;
        px[0] = static_cast<char>(c[2]);  // blue, green, red, x
        px[1] = static_cast<char>(c[1]);
        px[2] = static_cast<char>(c[0]);
        px[3] = static_cast<char>(p);
    }
    switch (kind) {
        case 2:
            image.resize(image.size() - std::min<size_t>(image.size(), p + 1u));
            break;
        case 3:
            image.clear();
            break;
        case 4:
            image.resize(bmp_header_bytes);
            break;
        case 5:
            put_u32(image, 18, 0x7FFFFFFF);
            put_u32(image, 22, 0x7FFFFFFF);
            break;
        case 6:
            image.append(p, '\x77');
            break;
        case 7:
            std::memset(image.data(), p, bmp_header_bytes);
            break;
        default:
            break;
    }
    return image;
}

// The picture of a frame file as red, green, blue, top row first, when it holds the frame.
bool picture_of(const std::string& file, uint32_t width, uint32_t height,
                std::vector<uint8_t>& rgb) {
    const size_t pixel_bytes = static_cast<size_t>(width) * height * 4;
    if (file.size() < bmp_header_bytes + pixel_bytes) {
        return false;
    }
    std::vector<uint8_t> pixels(pixel_bytes);
    std::memcpy(pixels.data(), file.data() + bmp_header_bytes, pixel_bytes);
    for (size_t i = 0; i < pixel_bytes; i += 4) {
        std::swap(pixels[i], pixels[i + 2]);
    }
    rgb = top_down_rgb(pixels.data(), width, height);
    return true;
}

}  // namespace

extern "C" int LLVMFuzzerTestOneInput(const uint8_t* data, size_t size) {
    byte_reader in(data, size);
    const int32_t width = 1 + in.next() % 12;
    const int32_t height = 1 + in.next() % 12;
    const uint8_t flags = in.next();
    const uint32_t depth = 1 + (flags & 7);
    const bool dither = (flags & 8) != 0;
    const bool size_given = (flags & 16) != 0;

    scratch_folder folder;
    std::map<std::string, std::string> files;  // what the folder holds, by name
    const int file_count = in.next() % 8;
    for (int i = 0; i < file_count; ++i) {
        std::string name;
        for (int n = in.next() % 16; n > 0; --n) {
            const char c = static_cast<char>(in.next());
            name.push_back(c == '/' || c == '\0' ? '_' : c);
        }
        if (name.empty() || name == "." || name == "..") {
            name = frame_file_name(static_cast<uint64_t>(i));
        }
        const uint8_t kind = in.next() % 8;
        files[name] = frame_bytes(kind, in.next(), width, height);
        folder.write(name, files[name]);
    }
    const std::string index = in.rest();
    files["index.txt"] = index;
    folder.write("index.txt", index);

    std::vector<std::wstring> args = {L"--palette", std::to_wstring(depth)};
    if (dither) {
        args.push_back(L"--dither");
    }
    if (size_given) {
        args.insert(args.end(),
                    {L"--size", std::to_wstring(width) + L"x" + std::to_wstring(height)});
    }
    args.push_back(utf8_to_wide(folder.path));
    captured_host host;
    const int exit_code = run_rekko_gif(args, host);
    FUZZ_CHECK(host.out_text.empty());

    // A failure leaves the folder as it was; a success adds or replaces out.gif, nothing else.
    std::map<std::string, std::string> held;
    for (const auto& entry : std::filesystem::directory_iterator(folder.path)) {
        std::ifstream in(entry.path(), std::ios::binary);
        held[entry.path().filename().string()].assign(std::istreambuf_iterator<char>(in),
                                                      std::istreambuf_iterator<char>());
    }
    std::map<std::string, std::string> expected_files = files;
    if (exit_code == rekko_gif_ok) {
        FUZZ_CHECK(held.erase("out.gif") == 1);
        expected_files.erase("out.gif");
    }
    FUZZ_CHECK(held == expected_files);

    if (exit_code != rekko_gif_ok) {
        FUZZ_CHECK(exit_code == rekko_gif_failed && host.err_text.size() >= 2);
        // A progress line may stand before the reason, which is one line of its own.
        const size_t start = host.err_text.rfind('\n', host.err_text.size() - 2);
        const std::string last = host.err_text.substr(start == std::string::npos ? 0 : start + 1);
        FUZZ_CHECK(last.rfind("rekko-gif: ", 0) == 0 && last.back() == '\n');
        FUZZ_CHECK(last.find_first_of("\r\n") == last.size() - 1);
        return 0;
    }

    std::ifstream gif_file(folder.path + "out.gif", std::ios::binary);
    const std::vector<uint8_t> gif_bytes((std::istreambuf_iterator<char>(gif_file)),
                                         std::istreambuf_iterator<char>());

    // Which lines the delays show, and the frame each of them shows.
    index_reader lines(index);
    index_line line;
    frame_delays delays;
    std::vector<uint16_t> expected_delays;
    std::vector<std::string> shown_names;
    while (lines.next(line)) {
        uint16_t delay_cs = 0;
        if (delays.take(line.duration_us, lines.at_end(), delay_cs)) {
            expected_delays.push_back(delay_cs);
            shown_names.push_back(line.name);
        }
    }
    // An index without lines gives no GIF.
    FUZZ_CHECK(!expected_delays.empty());
    const decoded_gif gif = read_with_giflib(gif_bytes);
    FUZZ_CHECK(gif.ok && gif.loops_for_ever && gif.width > 0 && gif.height > 0);
    const uint32_t w = static_cast<uint32_t>(gif.width), h = static_cast<uint32_t>(gif.height);
    if (size_given) {
        FUZZ_CHECK(w == static_cast<uint32_t>(width) && h == static_cast<uint32_t>(height));
    }
    FUZZ_CHECK(gif.images.size() == expected_delays.size());
    const std::vector<std::vector<uint8_t>> shown = composite_frames(gif);
    for (size_t k = 0; k < gif.images.size(); ++k) {
        FUZZ_CHECK(gif.images[k].delay_cs == expected_delays[k]);
        std::vector<uint8_t> picture;
        const auto file = files.find(shown_names[k]);
        FUZZ_CHECK(file != files.end() && picture_of(file->second, w, h, picture));
        // The frame files hold two colours, but an index may name itself as a frame.
        if (!dither && changed_colours_fit(picture, k == 0 ? nullptr : &shown[k - 1], depth)) {
            FUZZ_CHECK(shown[k] == picture);
        }
    }
    return 0;
}
