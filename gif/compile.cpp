#include "gif/compile.h"

#include <new>

#include "diag/whole_file.h"
#include "gif/capture_format.h"
#include "gif/compact_encoder.h"
#include "gif/failure_reason.h"
#include "gif/frame_pipeline.h"
#include "gif/gif_encoder.h"
#include "gif/gif_file_writer.h"
#include "gif/staged_file.h"
#include "text/require.h"
#include "text/text.h"

namespace {

constexpr int64_t max_side_px = 65535;  // the GIF screen and image sizes are 16-bit fields

// Why the index cannot be read, in the words used for a frame file where they apply.
std::string read_failure(const api_error& failure) {
    if (failure.operation == "CreateFile") {
        return open_failure(failure);
    }
    if (failure.operation == "CheckFileSize") {
        return failure.details;  // "File [path] is too big, N bytes"
    }
    if (failure.operation == "CheckFileRead") {
        return "cannot be read";
    }
    return failure.to_text();
}

}  // namespace

bool read_capture_index(const std::wstring& folder, std::string& text, std::string* reason) {
    const std::wstring path = folder + index_file_name;
    api_error failure;
    if (read_whole_file(path, text, index_size_limit, &failure)) {
        return true;
    }
    set_reason(reason, path, read_failure(failure));
    return false;
}

namespace {

// The compilation once the index is read and the frame size checked: the GIF goes to a staged
// file, moved over the output only once every frame was encoded and written.
bool encode_capture(const compile_options& options, const std::string& index_text,
                    const std::wstring& output, compile_progress* progress, std::string* reason) {
    // The writer goes before the encoder: the encoder gives its buffers back through it.
    writer sink;
    staged_file staged(sink.file);
    if (!staged.create(output, reason)) {
        return false;
    }
    const auto write_failed = [&] {
        set_reason(reason, output, "write failed (" + sink.file.last_error.to_text() + ")");
        return false;
    };
    gif_encoder encoder;
    compact_encoder compact;
    const uint64_t width = static_cast<uint64_t>(options.width);
    const uint64_t height = static_cast<uint64_t>(options.height);
    const bool started = options.compact ? start_compact_stream(compact, sink, width, height)
                                         : start_stream(encoder, sink, width, height);
    REQUIRE(started);  // the size was checked before
    if (!sink.ok) {
        return write_failed();
    }

    if (!encode_frames(options, index_text, encoder, compact, sink, progress, reason)) {
        return sink.ok ? false : write_failed();
    }
    if (options.compact) {
        finish_compact_stream(compact);
    } else {
        finish_stream(encoder);
    }
    return (sink.ok || write_failed()) && staged.commit(reason);
}

}  // namespace

bool compile_capture(const compile_options& options, compile_progress* progress,
                     std::string* reason) {
    REQUIRE(options.depth >= 1 && options.depth <= 8);
    std::string index_text;
    if (!read_capture_index(options.folder, index_text, reason)) {
        return false;
    }
    // A GIF without an image is no recording; giflib refuses to read one.
    index_line first;
    if (!index_reader(index_text).next(first)) {
        set_reason(reason, options.folder + index_file_name, "lists no frames");
        return false;
    }
    const std::wstring output =
        options.output.empty() ? options.folder + default_output_name : options.output;
    if (options.width < 1 || options.width > max_side_px || options.height < 1 ||
        options.height > max_side_px) {
        set_reason(reason, output,
                   format_string("frame size %I64dx%I64d is outside 1 to 65535", options.width,
                                 options.height));
        return false;
    }
    const uint64_t pixel_bytes =
        static_cast<uint64_t>(options.width) * static_cast<uint64_t>(options.height) * 4;
    if (bmp_header_bytes + pixel_bytes > UINT32_MAX) {
        set_reason(reason, output,
                   format_string("frame size %I64dx%I64d is larger than a frame file holds",
                                 options.width, options.height));
        return false;
    }
    // Memory runs out in the sink, which lends every large buffer of the compilation and
    // throws std::bad_alloc when it has none (the encoder has no way on without its blocks),
    // or in a standard container, which throws it too. Checking every allocation up front
    // would need the encoder's sizes here; instead this is the one place where an exception
    // is caught: everything the compilation holds has an owner that gives it back, and the
    // staged file is removed, as the exception passes.
    try {
        return encode_capture(options, index_text, output, progress, reason);
    } catch (const std::bad_alloc&) {
        set_reason(reason, output,
                   format_string("out of memory for frames of %I64dx%I64d", options.width,
                                 options.height));
        return false;
    }
}
