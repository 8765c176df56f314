/*
 * Runs frame sequences through the stream encoder, the compact encoder and the reference writer,
 * collecting the bytes each writes. Every run starts a stream on a memory sink, adds the frames in
 * order and finishes, then reads the sink's bytes and ok flag, so the trailer is included. If
 * starting fails, the run comes back with no bytes and ok false. The displayed image after each
 * frame is converted by top_down_rgb so results from both encoders compare directly.
 */
#include "tests/gif/encoding.h"

#include "gif/compact_encoder.h"
#include "gif/gif_encoder.h"
#include "tests/gif/memory_sink.h"
#include "tests/gif/reference_gif.h"

std::vector<uint8_t> top_down_rgb(const uint8_t* pixels, uint32_t width_px, uint32_t height_px) {
    std::vector<uint8_t> rgb;
    rgb.reserve(static_cast<size_t>(width_px) * height_px * 3);
    for (uint32_t y = 0; y < height_px; ++y) {
        // Output row y comes from memory row height - 1 - y; with height 2, y = 0 reads row 1, the
        // last in memory.
        const uint8_t* row = pixels + static_cast<size_t>(height_px - 1 - y) * width_px * 4;
        for (uint32_t x = 0; x < width_px; ++x) {
            // Takes the first three bytes of each four-byte pixel and drops the fourth.
            rgb.insert(rgb.end(), row + x * 4, row + x * 4 + 3);
        }
    }
    return rgb;
}

encoded_run encode_frames(const std::vector<frame_pixels>& frames, uint32_t width_px,
                          uint32_t height_px, uint32_t depth, bool dither) {
    memory_sink sink;
    return encode_frames(frames, width_px, height_px, depth, dither, sink);
}

encoded_run encode_frames(const std::vector<frame_pixels>& frames, uint32_t width_px,
                          uint32_t height_px, uint32_t depth, bool dither, memory_sink& sink) {
    // Only these fields are reset, so written and ok describe this run alone; byte_limit and the
    // block settings stay as the caller set them.
    sink.bytes.clear();
    sink.written = 0;
    sink.ok = true;
    encoded_run run;
    gif_encoder encoder;
    if (!start_stream(encoder, sink, width_px, height_px)) {
        return run;
    }
    for (size_t k = 0; k < frames.size(); ++k) {
        add_frame(encoder, frames[k].data(), static_cast<uint32_t>(k + 1), depth, dither);
        // The snapshot is taken right after each frame, before the next one changes the displayed
        // image.
        run.shown_after.push_back(top_down_rgb(encoder.displayed.get(), width_px, height_px));
    }
    finish_stream(encoder);
    run.bytes = sink.bytes;
    run.ok = sink.ok;
    return run;
}

encoded_run encode_compact(const std::vector<frame_pixels>& frames,
                           const std::vector<uint32_t>& delays, uint32_t width_px,
                           uint32_t height_px, uint32_t depth, bool dither) {
    encoded_run run;
    memory_sink sink;
    compact_encoder encoder;
    if (!start_compact_stream(encoder, sink, width_px, height_px)) {
        return run;
    }
    for (size_t k = 0; k < frames.size(); ++k) {
        // delays is indexed without a check, so it needs at least one entry per frame.
        add_compact_frame(encoder, frames[k].data(), delays[k], depth, dither);
        run.shown_after.push_back(top_down_rgb(encoder.work.displayed.get(), width_px, height_px));
    }
    finish_compact_stream(encoder);
    run.bytes = sink.bytes;
    run.ok = sink.ok;
    return run;
}

std::vector<uint8_t> encode_with_reference(const std::vector<frame_pixels>& frames,
                                           uint32_t width_px, uint32_t height_px, uint32_t depth,
                                           bool dither) {
    reference_gif gif(width_px, height_px);
    for (size_t k = 0; k < frames.size(); ++k) {
        // Passing k + 1 matches the delays encode_frames uses, so the two byte streams can be
        // compared.
        gif.add_frame(frames[k].data(), static_cast<uint32_t>(k + 1), depth, dither);
    }
    gif.finish();
    return gif.bytes;
}

std::vector<frame_pixels> mixed_sequence(uint32_t width_px, uint32_t height_px) {
    const frame_pixels photo = photo_frame(width_px, height_px, 0);
    const frame_pixels screen = screen_frame(width_px, height_px, 3);
    const frame_pixels typed = screen_frame(width_px, height_px, 4);
    // The reused photo and typed copies make the repeated frames identical to the ones before
    // them.
    return {photo,
            photo,
            screen,
            typed,
            typed,
            screen_frame(width_px, height_px, 6),
            photo_frame(width_px, height_px, 1)};
}
