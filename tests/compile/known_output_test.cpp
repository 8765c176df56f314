// The compilation's bytes are a contract: for the same folder and settings it must write what it
// always wrote, however its insides change. The folders below are made afresh from the encoder
// tests' pictures, compiled at every depth with and without dithering and --compact, and each
// GIF is compared by its size and hash with the output stored in the table at the bottom.
//
// A case whose bytes differ fails and prints its row as the code now makes it; a case missing
// from the table fails the same way, so a new folder's rows are made by running the test once.
#include <gtest/gtest.h>

#include <cstdint>
#include <string>
#include <vector>

#include "gif/capture_format.h"
#include "gif/compile.h"
#include "tests/compile/capture_fixture.h"
#include "tests/gif/encoding.h"
#include "tests/gif/test_frames.h"
#include "text/text.h"

namespace {

// One line of the index to write: the number of a frame file among the kind's files, and the time
// that line lasts in microseconds, which index_tail turns into the line's tail.
struct listed_frame {
    uint32_t file;  // frame-%04u.bmp
    uint64_t duration_us;
};

struct capture_kind {
    // Names both the folder, as known- plus this name, and the kind's rows in the table.
    // find_known compares it with the folder column exactly, so renaming a kind leaves its 32 rows
    // (2 compact × 2 dither × 8 depths) unmatched and fails the count check at the end of the
    // test.
    const char* name;
    // Used both for the frame files and as the compile's frame size, so the two agree in every
    // folder here.
    uint32_t width_px, height_px;
    // Entry k is saved under frame_file_name(k), the name the index lines use for file k.
    std::vector<frame_pixels> files;
    // Lines in order. Each file number must be below files.size(): an index naming a frame file
    // that does not exist fails the compile, and with it this whole test.
    std::vector<listed_frame> index;
};

// Makes count frames from screen_frame with w, h and t = 0, 1, ... count - 1. The stored hashes
// hold only while screen_frame gives the same pixels for the same w, h and t.
std::vector<frame_pixels> screens(uint32_t w, uint32_t h, uint32_t count) {
    std::vector<frame_pixels> frames;
    for (uint32_t t = 0; t < count; ++t) {
        frames.push_back(screen_frame(w, h, t));
    }
    return frames;
}

// The same for photo_frame. Most kinds are built from these two, so a change to either generator
// changes many stored rows at once.
std::vector<frame_pixels> photos(uint32_t w, uint32_t h, uint32_t count) {
    std::vector<frame_pixels> frames;
    for (uint32_t t = 0; t < count; ++t) {
        frames.push_back(photo_frame(w, h, t));
    }
    return frames;
}

// Lists files 0 to count - 1 once each, in order, all with one duration: each_once(3, 30000) gives
// {0, 30000}, {1, 30000}, {2, 30000}.
std::vector<listed_frame> each_once(size_t count, uint64_t duration_us) {
    std::vector<listed_frame> index;
    // k is both the file number and the line's position, so here file numbers follow line order,
    // unlike in text, mixed and large.
    for (uint32_t k = 0; k < count; ++k) {
        index.push_back({k, duration_us});
    }
    return index;
}

// Builds the folders in a fixed order. Everything set here reaches the stored bytes: frame sizes,
// pictures, the order of lines and each duration. In mixed, 700000000 µs is 70000 hundredths, past
// the 16-bit field's 65535.
std::vector<capture_kind> capture_kinds() {
    std::vector<capture_kind> kinds;
    // Text and UI, a little typed per frame; frames listed again (unchanged and after a
    // change), and durations that leave frames out (below 2 hundredths) or stretch one.
    kinds.push_back({"text",
                     61,
                     47,
                     screens(61, 47, 10),
                     {{0, 33400},
                      {1, 15000},
                      {2, 33300},
                      {2, 100100},
                      {3, 9999},
                      {4, 1},
                      {5, 250000},
                      {3, 40000},
                      {6, 40000},
                      {7, 16000},
                      {8, 40000},
                      {9, 40000},
                      {9, 2000000}}});
    // Noise in every pixel: several dictionary restarts per frame; the last frame again.
    std::vector<listed_frame> photo_index = each_once(4, 40000);
    // Five lines for four files: file 3 is listed a second time, for 60000 µs.
    photo_index.push_back({3, 60000});
    kinds.push_back({"photo", 160, 120, photos(160, 120, 4), photo_index});
    // Whole, unchanged, partly changed frames; unchanged ones long enough to pass the 16-bit
    // delay (the compact stream's blank image).
    kinds.push_back({"mixed",
                     37,
                     23,
                     mixed_sequence(37, 23),
                     {{0, 400000000},
                      {1, 400000000},
                      {2, 40000},
                      {3, 30000},
                      {4, 700000000},
                      {5, 20000},
                      {6, 50000}}});
    // One pixel wide: a dithering share meant for the row's left neighbour lands on the pixel
    // itself; and one row: shares below fall off the frame.
    kinds.push_back({"column", 1, 31, photos(1, 31, 3), each_once(3, 30000)});
    kinds.push_back({"row", 33, 1, photos(33, 1, 3), each_once(3, 30000)});
    // Two pixels wide, few colours: the error ring at its smallest useful size.
    kinds.push_back(
        {"narrow",
         2,
         19,
         {few_colour_frame(2, 19, 3, 1), photo_frame(2, 19, 5), few_colour_frame(2, 19, 9, 2)},
         each_once(3, 30000)});
    // Palettes that fit exactly, just do not, and far exceed 2^depth.
    kinds.push_back({"palette",
                     53,
                     31,
                     {few_colour_frame(53, 31, 7, 3), few_colour_frame(53, 31, 255, 4),
                      few_colour_frame(53, 31, 256, 5), few_colour_frame(53, 31, 400, 6)},
                     each_once(4, 50000)});
    // Large enough that the palette's first splits and the mapping's rows are shared among
    // threads.
    kinds.push_back(
        {"large",
         360,
         240,
         {photo_frame(360, 240, 2), screen_frame(360, 240, 5), photo_frame(360, 240, 3)},
         {{0, 40000}, {1, 40000}, {2, 40000}, {1, 40000}}});
    // Eight kinds, each adding 32 rows to the table, 256 in all, which is what known_output_count
    // must come to.
    return kinds;
}

// A frame file as the grabber writes it: blue, green, red and a byte nothing reads.
std::string frame_file_bytes(const frame_pixels& pixels, uint32_t w, uint32_t h) {
    // Starts from prepare_frame_image for a w × h frame; the loop then fills the pixel area after
    // bmp_header_bytes, four bytes per pixel.
    std::string image;
    prepare_frame_image(image, static_cast<int32_t>(w), static_cast<int32_t>(h));
    // Runs over pixels.size() / 4 pixels, so pixels must hold no more than the w × h pixels the
    // image was prepared for.
    for (size_t i = 0; i < pixels.size() / 4; ++i) {
        char* p = image.data() + bmp_header_bytes + i * 4;
        // Red and blue trade places: frame_pixels holds red, green, blue, and the file holds blue,
        // green, red.
        p[0] = static_cast<char>(pixels[i * 4 + 2]);
        p[1] = static_cast<char>(pixels[i * 4 + 1]);
        p[2] = static_cast<char>(pixels[i * 4]);
        // The unread byte changes from pixel to pixel (0xA5, 0xA4, 0xA7 for i = 0, 1, 2, with only
        // the low 8 bits kept by the cast). If the compile ever took it into account, the output,
        // and so the hash, would change.
        p[3] = static_cast<char>(0xA5 ^ i);
    }
    return image;
}

// 64-bit FNV-1a over the GIF's bytes: starting from the offset basis, each byte is xored in and
// the result is multiplied by the prime, wrapping modulo 2^64. An empty string hashes to the basis
// itself.
uint64_t fnv1a(const std::string& bytes) {
    uint64_t hash = 0xCBF29CE484222325u;
    for (const char c : bytes) {
        // The byte goes through uint8_t so that a char above 0x7F adds the same value whether char
        // is signed or not; sign extension would otherwise change the hash between platforms.
        hash = (hash ^ static_cast<uint8_t>(c)) * 0x100000001B3u;
    }
    return hash;
}

// One stored result, keyed by folder, depth, dither and compact. A GIF matches only when both its
// size and its hash agree.
struct known_output {
    const char* folder;
    uint32_t depth;
    bool dither;
    bool compact;
    uint64_t bytes;
    uint64_t fnv1a;
};

// Declared here and defined at the end of the file inside the same unnamed namespace, so the long
// table can follow the code that reads it.
extern const known_output known_outputs[];
extern const size_t known_output_count;

// Linear search that returns the first row whose four keys are all equal, or null. A second row
// with the same keys is never returned, so it goes uncompared and the count check at the end of
// the test fails.
const known_output* find_known(const std::string& folder, uint32_t depth, bool dither,
                               bool compact) {
    for (size_t i = 0; i < known_output_count; ++i) {
        const known_output& k = known_outputs[i];
        if (folder == k.folder && depth == k.depth && dither == k.dither && compact == k.compact) {
            return &k;
        }
    }
    // Null sends the case to the failure that prints its row.
    return nullptr;
}

}  // namespace

TEST(known_output, every_folder_and_setting_compiles_to_the_stored_bytes) {
    // Counts the cases that found a row, whether or not their bytes matched; it is checked against
    // the table's size at the end.
    size_t compared = 0;
    for (const capture_kind& kind : capture_kinds()) {
        // A fresh folder for each kind, named known- plus the kind's name.
        capture_fixture capture(std::string("known-") + kind.name);
        for (uint32_t k = 0; k < kind.files.size(); ++k) {
            // Each distinct picture is written once; lines that list a file again all read this
            // one file.
            capture.dir.write(frame_file_name(k),
                              frame_file_bytes(kind.files[k], kind.width_px, kind.height_px));
        }
        std::string index;
        for (const listed_frame& line : kind.index) {
            // The index is each line's file name followed by index_tail of its duration; text, for
            // one, has 13 lines over 10 files.
            index += frame_file_name(line.file) + index_tail(line.duration_us);
        }
        capture.index(index);

        // 32 settings per folder: compact outermost, then dither, then depth 1 to 8. Each compile
        // writes out.gif in the same folder, replacing the previous setting's GIF before it is
        // read.
        for (const bool compact : {false, true}) {
            for (const bool dither : {false, true}) {
                for (uint32_t depth = 1; depth <= 8; ++depth) {
                    // Built from defaults each time, so only the six fields set here vary between
                    // cases.
                    compile_options options;
                    options.folder = capture.folder();
                    options.width = kind.width_px;
                    options.height = kind.height_px;
                    options.depth = depth;
                    // In every folder the table's depth-1 rows are the same with and without
                    // dither.
                    options.dither = dither;
                    options.compact = compact;
                    std::string reason;
                    // An ASSERT: a compile that fails ends the whole test, leaving later settings
                    // and folders unchecked.
                    ASSERT_TRUE(compile_capture(options, nullptr, &reason)) << reason;
                    // Read once; size and hash are both taken from this same copy.
                    const std::string gif = capture.read("out.gif");
                    // Laid out as a table row, in its column order, so a missing or changed case
                    // prints a line that can be pasted into known_outputs.
                    const std::string row =
                        format_string("{\"%s\", %lu, %s, %s, %I64u, 0x%016I64Xu},", kind.name,
                                      depth, dither ? "true" : "false", compact ? "true" : "false",
                                      static_cast<uint64_t>(gif.size()), fnv1a(gif));
                    // Looked up by the kind's name, the same text the folder was named after.
                    const known_output* known = find_known(kind.name, depth, dither, compact);
                    // No row for this folder and setting: the failure shows the row to add, and
                    // the case is not counted.
                    if (known == nullptr) {
                        ADD_FAILURE() << "no stored output; now:\n" << row;
                        // Moves on to the next depth, so a folder without rows reports each of its
                        // 32 settings.
                        continue;
                    }
                    // Size and hash are compared together; if either differs, the case fails and
                    // prints its row as now made.
                    EXPECT_TRUE(gif.size() == known->bytes && fnv1a(gif) == known->fnv1a)
                        << "other bytes than stored; now:\n"
                        << row;
                    // Counts the case whether it matched or not; a mismatch is already recorded
                    // above.
                    ++compared;
                }
            }
        }
    }
    // Each case has a distinct key, so equality means every row in the table was reached. A row
    // for a folder or setting no longer built, or a duplicate shadowed by an earlier row, leaves
    // compared short: one stale row added to the 256 makes known_output_count 257 against 256
    // compared.
    EXPECT_EQ(compared, known_output_count);  // no stored row left unchecked
}

namespace {

// folder, depth, dither, compact, GIF size in bytes, FNV-1a 64 of the GIF.
const known_output known_outputs[] = {
    {"text", 1, false, false, 786, 0xCA27A2D5899108C4u},
    {"text", 2, false, false, 2647, 0x8146C3AF857F7197u},
    {"text", 3, false, false, 1660, 0xD8B438A7B3BECAAFu},
    {"text", 4, false, false, 1881, 0xB10B9C5310D1ADC5u},
    {"text", 5, false, false, 2366, 0x665D67C4D66E920Du},
    {"text", 6, false, false, 3302, 0xA79820F93BAC6646u},
    {"text", 7, false, false, 5133, 0xEE0B3F7D6EC9DB99u},
    {"text", 8, false, false, 8727, 0x42C3523BB1C0EFE5u},
    {"text", 1, true, false, 786, 0xCA27A2D5899108C4u},
    {"text", 2, true, false, 2800, 0xA44C269C73F424CDu},
    {"text", 3, true, false, 3619, 0xB67DBFB23BE9AB9Au},
    {"text", 4, true, false, 1881, 0x4086D0A5705F1628u},
    {"text", 5, true, false, 2366, 0x0E87D7518C3ED9F9u},
    {"text", 6, true, false, 3302, 0x583FAC5F8A5C40D8u},
    {"text", 7, true, false, 5133, 0x1FC8CF3DB3C5F193u},
    {"text", 8, true, false, 8727, 0x135A7B2019BDAEE7u},
    {"text", 1, false, true, 694, 0x2CFDF2BCE70A7D67u},
    {"text", 2, false, true, 1002, 0x17EA4D7A3B3BAF8Du},
    {"text", 3, false, true, 1167, 0xB2AC1DB3BB961235u},
    {"text", 4, false, true, 1220, 0xD88D8AC14A25DA32u},
    {"text", 5, false, true, 1220, 0xD88D8AC14A25DA32u},
    {"text", 6, false, true, 1220, 0xD88D8AC14A25DA32u},
    {"text", 7, false, true, 1220, 0xD88D8AC14A25DA32u},
    {"text", 8, false, true, 1220, 0xD88D8AC14A25DA32u},
    {"text", 1, true, true, 694, 0x2CFDF2BCE70A7D67u},
    {"text", 2, true, true, 1040, 0x740953697E1CD3C4u},
    {"text", 3, true, true, 1188, 0x2FEC46B37647462Eu},
    {"text", 4, true, true, 1220, 0xD88D8AC14A25DA32u},
    {"text", 5, true, true, 1220, 0xD88D8AC14A25DA32u},
    {"text", 6, true, true, 1220, 0xD88D8AC14A25DA32u},
    {"text", 7, true, true, 1220, 0xD88D8AC14A25DA32u},
    {"text", 8, true, true, 1220, 0xD88D8AC14A25DA32u},
    {"photo", 1, false, false, 1024, 0x0A9E2C7A63703CC0u},
    {"photo", 2, false, false, 5892, 0x98BF90F1D724D88Eu},
    {"photo", 3, false, false, 13025, 0x412D08420D4CD042u},
    {"photo", 4, false, false, 22397, 0x3C51EA14DA8BC4CBu},
    {"photo", 5, false, false, 34468, 0x5CF32E36BB305A8Au},
    {"photo", 6, false, false, 48865, 0x17179D61434FBE15u},
    {"photo", 7, false, false, 65694, 0x90056D25AD2ABC68u},
    {"photo", 8, false, false, 87007, 0x9BD5702B26E1D8F2u},
    {"photo", 1, true, false, 1024, 0x0A9E2C7A63703CC0u},
    {"photo", 2, true, false, 11042, 0x7425C3EBB37FBDFDu},
    {"photo", 3, true, false, 20541, 0x4FF99E5788411FD6u},
    {"photo", 4, true, false, 29521, 0x59CB5A4F0433EE56u},
    {"photo", 5, true, false, 39275, 0x327722A52A02D887u},
    {"photo", 6, true, false, 52722, 0xC84B820DFE6FA899u},
    {"photo", 7, true, false, 67393, 0x60EA1F3D853F1AAFu},
    {"photo", 8, true, false, 88292, 0x89F432EE01AE4DAFu},
    {"photo", 1, false, true, 829, 0x36E85D99A3964149u},
    {"photo", 2, false, true, 4735, 0x9E75A2774E8CFBBBu},
    {"photo", 3, false, true, 10472, 0x576816340E80C36Du},
    {"photo", 4, false, true, 17957, 0x2581C149E3F4CBE8u},
    {"photo", 5, false, true, 27533, 0x09F85AEA77FDDADAu},
    {"photo", 6, false, true, 39077, 0x5B9639DE19752C14u},
    {"photo", 7, false, true, 52556, 0xE35066EB9802B482u},
    {"photo", 8, false, true, 69609, 0xBAB6464D752067ABu},
    {"photo", 1, true, true, 829, 0x36E85D99A3964149u},
    {"photo", 2, true, true, 8880, 0x624C0C989A3A24E2u},
    {"photo", 3, true, true, 16394, 0x5A91B20963FF6B86u},
    {"photo", 4, true, true, 23559, 0xB2B993EAB05825D6u},
    {"photo", 5, true, true, 31265, 0xBEC3BD3B53B24D84u},
    {"photo", 6, true, true, 42067, 0x337CC8AFE9E0536Cu},
    {"photo", 7, true, true, 53817, 0xF97012B806C7F959u},
    {"photo", 8, true, true, 70660, 0xB03A249162C43B26u},
    {"mixed", 1, false, false, 424, 0xABE436F028048D8Au},
    {"mixed", 2, false, false, 968, 0x7DEFCB3304ED2226u},
    {"mixed", 3, false, false, 1234, 0x60D612508D159FDDu},
    {"mixed", 4, false, false, 1735, 0x2F374972BB7C56EDu},
    {"mixed", 5, false, false, 2554, 0xC6449E8D593906F4u},
    {"mixed", 6, false, false, 3779, 0xE6B61B073B23D197u},
    {"mixed", 7, false, false, 5730, 0x469A1959A2E6734Cu},
    {"mixed", 8, false, false, 8959, 0x5723E17498E85555u},
    {"mixed", 1, true, false, 424, 0xABE436F028048D8Au},
    {"mixed", 2, true, false, 1135, 0xCAA40DB8A8142B98u},
    {"mixed", 3, true, false, 1732, 0x0D23FB3C4D5624D2u},
    {"mixed", 4, true, false, 1914, 0xC8CABB6F88D2ED37u},
    {"mixed", 5, true, false, 2689, 0xE0F0A25462E34330u},
    {"mixed", 6, true, false, 3885, 0xDCF1CED58C361F9Du},
    {"mixed", 7, true, false, 5742, 0xB3F3DBB6872383D9u},
    {"mixed", 8, true, false, 8960, 0x10EE39798123434Fu},
    {"mixed", 1, false, true, 390, 0x06E2F1CCC09AFF0Au},
    {"mixed", 2, false, true, 646, 0xF1A36F29C6B312C8u},
    {"mixed", 3, false, true, 930, 0xC033C32C835E7BBAu},
    {"mixed", 4, false, true, 1232, 0x5764B7020211B5C7u},
    {"mixed", 5, false, true, 1639, 0xA3A3A4789E527693u},
    {"mixed", 6, false, true, 2189, 0x8D73608B611856EBu},
    {"mixed", 7, false, true, 2955, 0x42331EF58D6176CAu},
    {"mixed", 8, false, true, 4050, 0x79084217007F4318u},
    {"mixed", 1, true, true, 390, 0x06E2F1CCC09AFF0Au},
    {"mixed", 2, true, true, 741, 0x566466C01891D3BFu},
    {"mixed", 3, true, true, 1046, 0x26C0F5FA147A5128u},
    {"mixed", 4, true, true, 1359, 0x698201C6DA915D9Cu},
    {"mixed", 5, true, true, 1742, 0x434A160059D9E20Bu},
    {"mixed", 6, true, true, 2247, 0x216ABEB98EB1DF40u},
    {"mixed", 7, true, true, 2961, 0xA16C7106B27AD2ABu},
    {"mixed", 8, true, true, 4060, 0x79E55DA4E5B61618u},
    {"column", 1, false, false, 135, 0x4AD058EBFE2B04B3u},
    {"column", 2, false, false, 163, 0x78D3A952CC731207u},
    {"column", 3, false, false, 217, 0x278F2D320AFF1BFAu},
    {"column", 4, false, false, 314, 0x85DB7DAA656E9AB9u},
    {"column", 5, false, false, 468, 0x509FFEEA524B2581u},
    {"column", 6, false, false, 768, 0x27191BD0A2479374u},
    {"column", 7, false, false, 1356, 0x328BB174769C3113u},
    {"column", 8, false, false, 2523, 0xB8CE63C990013889u},
    {"column", 1, true, false, 135, 0x4AD058EBFE2B04B3u},
    {"column", 2, true, false, 171, 0x72636C622D218A2Du},
    {"column", 3, true, false, 219, 0x245A3328169FF4C6u},
    {"column", 4, true, false, 314, 0x03C4B0B156F750CFu},
    {"column", 5, true, false, 468, 0x509FFEEA524B2581u},
    {"column", 6, true, false, 768, 0x27191BD0A2479374u},
    {"column", 7, true, false, 1356, 0x328BB174769C3113u},
    {"column", 8, true, false, 2523, 0xB8CE63C990013889u},
    {"column", 1, false, true, 135, 0x4AD058EBFE2B04B3u},
    {"column", 2, false, true, 163, 0x78D3A952CC731207u},
    {"column", 3, false, true, 217, 0x278F2D320AFF1BFAu},
    {"column", 4, false, true, 314, 0x85DB7DAA656E9AB9u},
    {"column", 5, false, true, 468, 0x509FFEEA524B2581u},
    {"column", 6, false, true, 468, 0x509FFEEA524B2581u},
    {"column", 7, false, true, 468, 0x509FFEEA524B2581u},
    {"column", 8, false, true, 468, 0x509FFEEA524B2581u},
    {"column", 1, true, true, 135, 0x4AD058EBFE2B04B3u},
    {"column", 2, true, true, 166, 0xD9BCBF6D584B1EA3u},
    {"column", 3, true, true, 220, 0xFF0DE43373AB1DE1u},
    {"column", 4, true, true, 314, 0x1BA6A4CD80EFEF08u},
    {"column", 5, true, true, 468, 0x509FFEEA524B2581u},
    {"column", 6, true, true, 468, 0x509FFEEA524B2581u},
    {"column", 7, true, true, 468, 0x509FFEEA524B2581u},
    {"column", 8, true, true, 468, 0x509FFEEA524B2581u},
    {"row", 1, false, false, 135, 0x2F2D83E0511CFBD6u},
    {"row", 2, false, false, 167, 0x64006BE122247434u},
    {"row", 3, false, false, 218, 0x3E305A0C36DACA8Bu},
    {"row", 4, false, false, 314, 0x52216989DAC8A0A3u},
    {"row", 5, false, false, 474, 0xD0AA4A024A52FB89u},
    {"row", 6, false, false, 774, 0x5722D50B26CCF01Au},
    {"row", 7, false, false, 1362, 0xB19E4E3995B00ED7u},
    {"row", 8, false, false, 2529, 0x613CAAF665C33F3Bu},
    {"row", 1, true, false, 135, 0x2F2D83E0511CFBD6u},
    {"row", 2, true, false, 171, 0x3B6FB6CBC78CBB09u},
    {"row", 3, true, false, 219, 0x8FAF7FDEFD368858u},
    {"row", 4, true, false, 312, 0xFFCBC6D17FF16079u},
    {"row", 5, true, false, 474, 0xD0AA4A024A52FB89u},
    {"row", 6, true, false, 774, 0x5722D50B26CCF01Au},
    {"row", 7, true, false, 1362, 0xB19E4E3995B00ED7u},
    {"row", 8, true, false, 2529, 0x613CAAF665C33F3Bu},
    {"row", 1, false, true, 135, 0x2F2D83E0511CFBD6u},
    {"row", 2, false, true, 167, 0x64006BE122247434u},
    {"row", 3, false, true, 218, 0x3E305A0C36DACA8Bu},
    {"row", 4, false, true, 314, 0x52216989DAC8A0A3u},
    {"row", 5, false, true, 474, 0xD0AA4A024A52FB89u},
    {"row", 6, false, true, 774, 0x5722D50B26CCF01Au},
    {"row", 7, false, true, 774, 0x5722D50B26CCF01Au},
    {"row", 8, false, true, 774, 0x5722D50B26CCF01Au},
    {"row", 1, true, true, 135, 0x2F2D83E0511CFBD6u},
    {"row", 2, true, true, 171, 0x3B6FB6CBC78CBB09u},
    {"row", 3, true, true, 219, 0x8FAF7FDEFD368858u},
    {"row", 4, true, true, 312, 0xFFCBC6D17FF16079u},
    {"row", 5, true, true, 474, 0xD0AA4A024A52FB89u},
    {"row", 6, true, true, 774, 0x5722D50B26CCF01Au},
    {"row", 7, true, true, 774, 0x5722D50B26CCF01Au},
    {"row", 8, true, true, 774, 0x5722D50B26CCF01Au},
    {"narrow", 1, false, false, 138, 0x73E9FAEEDA40A030u},
    {"narrow", 2, false, false, 168, 0xB9421A0E1086E5A4u},
    {"narrow", 3, false, false, 217, 0x3F149BE5980AD5D6u},
    {"narrow", 4, false, false, 299, 0x4B0AE188E818F854u},
    {"narrow", 5, false, false, 457, 0xF6E68389503972C6u},
    {"narrow", 6, false, false, 755, 0xC738DAC1D370A68Du},
    {"narrow", 7, false, false, 1341, 0xDF65ACD71D8A22CDu},
    {"narrow", 8, false, false, 2506, 0x5A176D71B5228ACBu},
    {"narrow", 1, true, false, 138, 0x73E9FAEEDA40A030u},
    {"narrow", 2, true, false, 172, 0x32CB47542EE76E36u},
    {"narrow", 3, true, false, 218, 0xA8694C29BB3C7CC9u},
    {"narrow", 4, true, false, 299, 0xC882F8C4652CA3B2u},
    {"narrow", 5, true, false, 457, 0xF6E68389503972C6u},
    {"narrow", 6, true, false, 755, 0xC738DAC1D370A68Du},
    {"narrow", 7, true, false, 1341, 0xDF65ACD71D8A22CDu},
    {"narrow", 8, true, false, 2506, 0x5A176D71B5228ACBu},
    {"narrow", 1, false, true, 138, 0x73E9FAEEDA40A030u},
    {"narrow", 2, false, true, 168, 0xB9421A0E1086E5A4u},
    {"narrow", 3, false, true, 203, 0xDE35F224B5C6BF73u},
    {"narrow", 4, false, true, 234, 0x5418D7F4BD93E53Fu},
    {"narrow", 5, false, true, 292, 0x8E3D328C22FAC4D5u},
    {"narrow", 6, false, true, 392, 0x83A23FA460C5A2B6u},
    {"narrow", 7, false, true, 392, 0x83A23FA460C5A2B6u},
    {"narrow", 8, false, true, 392, 0x83A23FA460C5A2B6u},
    {"narrow", 1, true, true, 138, 0x73E9FAEEDA40A030u},
    {"narrow", 2, true, true, 171, 0x982F3EEFF164CFCDu},
    {"narrow", 3, true, true, 204, 0x0669053206FDE9BCu},
    {"narrow", 4, true, true, 234, 0x4FFAFE7AAB3555A2u},
    {"narrow", 5, true, true, 292, 0x8E3D328C22FAC4D5u},
    {"narrow", 6, true, true, 392, 0x83A23FA460C5A2B6u},
    {"narrow", 7, true, true, 392, 0x83A23FA460C5A2B6u},
    {"narrow", 8, true, true, 392, 0x83A23FA460C5A2B6u},
    {"palette", 1, false, false, 307, 0x996C5AC059935A15u},
    {"palette", 2, false, false, 1189, 0xA42E35FA33265390u},
    {"palette", 3, false, false, 1944, 0x4DB5165FB21DB65Au},
    {"palette", 4, false, false, 2460, 0xB696A4BC449D3A6Eu},
    {"palette", 5, false, false, 2943, 0xBAEB3EC0E363BD81u},
    {"palette", 6, false, false, 3656, 0x7227A754361A8D5Fu},
    {"palette", 7, false, false, 4931, 0x63BB8C006B2C440Cu},
    {"palette", 8, false, false, 6979, 0xED919BE1AD15142Au},
    {"palette", 1, true, false, 307, 0x996C5AC059935A15u},
    {"palette", 2, true, false, 1457, 0x6C3C90A911451FBEu},
    {"palette", 3, true, false, 2434, 0x49E445BFDFA2C585u},
    {"palette", 4, true, false, 3202, 0xAE977C4FAF0F14B6u},
    {"palette", 5, true, false, 4050, 0xE29E75C9CF411858u},
    {"palette", 6, true, false, 4861, 0x744EEDE34044F8B5u},
    {"palette", 7, true, false, 5554, 0xED938CC7D5EC453Eu},
    {"palette", 8, true, false, 6979, 0xED919BE1AD15142Au},
    {"palette", 1, false, true, 307, 0x996C5AC059935A15u},
    {"palette", 2, false, true, 1189, 0xA42E35FA33265390u},
    {"palette", 3, false, true, 1944, 0x4DB5165FB21DB65Au},
    {"palette", 4, false, true, 2431, 0xC30F0F13512A0A92u},
    {"palette", 5, false, true, 2858, 0x9C9D7AC68350469Eu},
    {"palette", 6, false, true, 3463, 0x4BA3519F413AC905u},
    {"palette", 7, false, true, 4523, 0xCDE20CF2B5AAFDF6u},
    {"palette", 8, false, true, 6154, 0x809345F650B01C7Au},
    {"palette", 1, true, true, 307, 0x996C5AC059935A15u},
    {"palette", 2, true, true, 1451, 0x48321F3D465ECD4Du},
    {"palette", 3, true, true, 2451, 0x0FDC6C06156316AFu},
    {"palette", 4, true, true, 3179, 0x02454E7A3A718981u},
    {"palette", 5, true, true, 3958, 0x581CC795CF5212A8u},
    {"palette", 6, true, true, 4670, 0xAAE3FB1E09A97063u},
    {"palette", 7, true, true, 5141, 0x35D90DBB329C7138u},
    {"palette", 8, true, true, 6154, 0x809345F650B01C7Au},
    {"large", 1, false, false, 1795, 0xC9A45B5CC5A619E5u},
    {"large", 2, false, false, 16201, 0xF8A5BD40FF853B9Cu},
    {"large", 3, false, false, 29975, 0xE39ECB3CC924DF45u},
    {"large", 4, false, false, 42584, 0x709B7A2ACF51156Bu},
    {"large", 5, false, false, 60026, 0x96B84B671A0E6384u},
    {"large", 6, false, false, 82500, 0xAED89B1E68C83F77u},
    {"large", 7, false, false, 109621, 0x3F2A919E3FF8FB25u},
    {"large", 8, false, false, 142573, 0x9CBF0E69D6EDAB29u},
    {"large", 1, true, false, 1795, 0xC9A45B5CC5A619E5u},
    {"large", 2, true, false, 35851, 0xB29BBD212A7C5A17u},
    {"large", 3, true, false, 42079, 0x0A07A73FB327FF66u},
    {"large", 4, true, false, 52880, 0x914C418989379992u},
    {"large", 5, true, false, 68561, 0x43F3D2A88B59173Au},
    {"large", 6, true, false, 88018, 0x6F8E030A6A177592u},
    {"large", 7, true, false, 112850, 0x2A2F91CA25309ED2u},
    {"large", 8, true, false, 144671, 0x3D8E0F1468982A7Eu},
    {"large", 1, false, true, 1795, 0xC9A45B5CC5A619E5u},
    {"large", 2, false, true, 16201, 0xF8A5BD40FF853B9Cu},
    {"large", 3, false, true, 29975, 0xE39ECB3CC924DF45u},
    {"large", 4, false, true, 42584, 0x709B7A2ACF51156Bu},
    {"large", 5, false, true, 59902, 0x785F3EF03C74AD80u},
    {"large", 6, false, true, 82136, 0xFDCEA4D69B41980Du},
    {"large", 7, false, true, 108793, 0xA3116D6B05009671u},
    {"large", 8, false, true, 140531, 0x94F73104B74A544Du},
    {"large", 1, true, true, 1795, 0xC9A45B5CC5A619E5u},
    {"large", 2, true, true, 35884, 0x4AA3143720208BAAu},
    {"large", 3, true, true, 42021, 0xD610B80BCE2C1B61u},
    {"large", 4, true, true, 52833, 0x97CD82AC6DB40E6Eu},
    {"large", 5, true, true, 68333, 0xAF09FEEFBC09F6F7u},
    {"large", 6, true, true, 87483, 0xEFF558C210AFFA72u},
    {"large", 7, true, true, 111934, 0xDAE84BC93D1186A7u},
    {"large", 8, true, true, 142545, 0xF6BC43307D369B58u},
};
// Number of rows, taken from the array so adding rows needs no other change. Many rows share a
// size and hash, such as text with --compact at depths 4 to 8 (1220 bytes each); each still needs
// its own row, since find_known matches on all four keys.
const size_t known_output_count = sizeof known_outputs / sizeof known_outputs[0];

}  // namespace
