/*
 * Decodes GIF bytes with giflib, feeding it from an in-memory vector through a read callback.
 * read_with_giflib reads the whole stream at once. It copies the screen size, the loop flag and,
 * for each image, its placement, pixel indices, local colour table and graphics control values
 * into a decoded_gif. check_code_streams instead walks the records one by one, pulling each
 * image's LZW codes without building pixels, and stops at the first giflib error. composite_frames
 * paints a decoded_gif's images in order onto one RGB screen and keeps a copy after each image.
 */
#include "tests/support/giflib_reader.h"

#include <gif_lib.h>

#include <algorithm>
#include <cstring>

namespace {

// bytes is not owned; the vector must outlive the GifFileType, because read_memory reads from it
// until DGifCloseFile.
struct memory_input {
    const std::vector<uint8_t>* bytes;
    size_t position = 0;
};

// Copies at most count bytes from position and advances it, so reading never passes the end. With
// 3 bytes left and 10 asked, 3 are returned; once all are consumed, 0 are.
int read_memory(GifFileType* gif, GifByteType* out, int count) {
    memory_input& input = *static_cast<memory_input*>(gif->UserData);
    const size_t left = input.bytes->size() - input.position;
    const size_t taken = std::min(left, static_cast<size_t>(count));
    std::memcpy(out, input.bytes->data() + input.position, taken);
    input.position += taken;
    return static_cast<int>(taken);
}

// GifErrorString gives null for a code it does not know, so a fixed text stands in.
std::string message(int error) {
    const char* text = GifErrorString(error);
    return text != nullptr ? text : "unknown giflib error";
}

// A NETSCAPE2.0 application extension whose loop sub-block says 0: for ever.
bool loops_for_ever(const ExtensionBlock* blocks, int count) {
    // Looks at each block together with the one after it. The first NETSCAPE2.0 application block
    // decides the result: the next sub-block must be the 3 bytes 1, 0, 0, a loop count of 0. If
    // that block is the last one, the loop never reaches it and the result is false.
    for (int e = 0; e + 1 < count; ++e) {
        const ExtensionBlock& block = blocks[e];
        const ExtensionBlock& loop = blocks[e + 1];
        if (block.Function == APPLICATION_EXT_FUNC_CODE && block.ByteCount == 11 &&
            std::memcmp(block.Bytes, "NETSCAPE2.0", 11) == 0) {
            return loop.ByteCount == 3 && loop.Bytes[0] == 1 && loop.Bytes[1] == 0 &&
                   loop.Bytes[2] == 0;
        }
    }
    return false;
}

}  // namespace

decoded_gif read_with_giflib(const std::vector<uint8_t>& bytes) {
    decoded_gif result;
    memory_input input{&bytes};
    int error = 0;
    // On failure gif is null and error holds giflib's code.
    GifFileType* gif = DGifOpen(&input, read_memory, &error);
    if (gif == nullptr) {
        result.error = message(error);
        return result;
    }
    // The handle is closed before returning so the failed read does not leak it.
    if (DGifSlurp(gif) != GIF_OK) {
        result.error = message(gif->Error);
        DGifCloseFile(gif, &error);
        return result;
    }
    result.width = gif->SWidth;
    result.height = gif->SHeight;
    // giflib hands the blocks before an image to that image.
    if (gif->ImageCount > 0) {
        // Only the first image's blocks are searched.
        result.loops_for_ever = loops_for_ever(gif->SavedImages[0].ExtensionBlocks,
                                               gif->SavedImages[0].ExtensionBlockCount);
    }
    for (int i = 0; i < gif->ImageCount; ++i) {
        const SavedImage& saved = gif->SavedImages[i];
        decoded_image image;
        image.left = saved.ImageDesc.Left;
        image.top = saved.ImageDesc.Top;
        image.width = saved.ImageDesc.Width;
        image.height = saved.ImageDesc.Height;
        image.interlaced = saved.ImageDesc.Interlace;
        // width * height indices are copied from the decoded raster, one byte per pixel.
        image.indices.assign(saved.RasterBits,
                             saved.RasterBits + static_cast<size_t>(image.width) * image.height);
        // Only a local colour table is copied; an image without one gets an empty colour_map.
        if (const ColorMapObject* map = saved.ImageDesc.ColorMap) {
            for (int k = 0; k < map->ColorCount; ++k) {
                image.colour_map.push_back(map->Colors[k].Red);
                image.colour_map.push_back(map->Colors[k].Green);
                image.colour_map.push_back(map->Colors[k].Blue);
            }
        }
        GraphicsControlBlock control;
        // Without a graphics control block, disposal, transparent_index and delay_cs stay -1.
        if (DGifSavedExtensionToGCB(gif, i, &control) == GIF_OK) {
            image.disposal = control.DisposalMode;
            image.transparent_index = control.TransparentColor;
            image.delay_cs = control.DelayTime;
        }
        result.images.push_back(std::move(image));
    }
    // ok is set only once every image has been copied.
    result.ok = true;
    DGifCloseFile(gif, &error);
    return result;
}

std::string check_code_streams(const std::vector<uint8_t>& bytes) {
    memory_input input{&bytes};
    int error = 0;
    GifFileType* gif = DGifOpen(&input, read_memory, &error);
    if (gif == nullptr) {
        return message(error);
    }
    std::string problem;
    GifRecordType record = UNDEFINED_RECORD_TYPE;
    // The inner loops break only themselves; a non-empty problem then ends this loop, as does the
    // terminator record.
    do {
        if (DGifGetRecordType(gif, &record) == GIF_ERROR) {
            problem = message(gif->Error);
            break;
        }
        if (record == IMAGE_DESC_RECORD_TYPE) {
            if (DGifGetImageDesc(gif) == GIF_ERROR) {
                problem = message(gif->Error);
                break;
            }
            int code = 0;
            do {
                // Pulls code blocks until giflib gives -1 for the end of the image's codes.
                if (DGifGetLZCodes(gif, &code) == GIF_ERROR) {
                    problem = message(gif->Error);
                    break;
                }
            } while (code != -1);
        } else if (record == EXTENSION_RECORD_TYPE) {
            int function = 0;
            GifByteType* data = nullptr;
            if (DGifGetExtension(gif, &function, &data) == GIF_ERROR) {
                problem = message(gif->Error);
                break;
            }
            // Skips each extension's sub-blocks until giflib returns null data.
            while (data != nullptr) {
                if (DGifGetExtensionNext(gif, &data) == GIF_ERROR) {
                    problem = message(gif->Error);
                    break;
                }
            }
        }
    } while (problem.empty() && record != TERMINATE_RECORD_TYPE);
    DGifCloseFile(gif, &error);
    return problem;
}

std::vector<std::vector<uint8_t>> composite_frames(const decoded_gif& gif) {
    std::vector<std::vector<uint8_t>> shown_after;
    // Black to start: width * height pixels of 3 bytes each.
    std::vector<uint8_t> screen(static_cast<size_t>(gif.width) * gif.height * 3, 0);
    for (const decoded_image& image : gif.images) {
        for (int y = 0; y < image.height; ++y) {
            for (int x = 0; x < image.width; ++x) {
                const int index = image.indices[static_cast<size_t>(y) * image.width + x];
                // A transparent pixel keeps what earlier images left there. transparent_index -1
                // equals no index, so then every pixel is drawn.
                if (index == image.transparent_index) {
                    continue;
                }
                // For a 10-pixel-wide screen and an image at left 2, top 1, pixel x 3, y 0 lands
                // at (1 * 10 + 2 + 3) * 3 = 45.
                const size_t at =
                    (static_cast<size_t>(image.top + y) * gif.width + image.left + x) * 3;
                std::memcpy(&screen[at], &image.colour_map[static_cast<size_t>(index) * 3], 3);
            }
        }
        // Disposal is not applied: each image is drawn over the previous result, and a copy of the
        // screen is kept.
        shown_after.push_back(screen);
    }
    return shown_after;
}
