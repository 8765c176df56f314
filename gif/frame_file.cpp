#include "gif/frame_file.h"

#include "gif/capture_format.h"
#include "gif/failure_reason.h"
#include "text/text.h"

bool frame_file::open(const std::wstring& path, std::string* reason) {
    if (!file_.open(path, file_access::generic_read, file_access::share_read,
                    file_access::open_existing, 0)) {
        set_reason(reason, path, open_failure(file_.last_error));
        return false;
    }
    if (!file_.size(file_bytes_)) {
        set_reason(reason, path, "size unknown (" + file_.last_error.to_text() + ")");
        return false;
    }
    if (file_bytes_ <= bmp_header_bytes) {
        set_reason(reason, path, format_string("%I64u bytes, no pixel data", file_bytes_));
        return false;
    }
    return true;
}

bool frame_file::read_header(std::string& header, std::string* reason) {
    header.resize(bmp_header_bytes);
    return read_at(0, header.data(), static_cast<uint32_t>(header.size()), reason);
}

bool frame_file::holds_pixels(uint64_t pixel_bytes, std::string* reason) const {
    const uint64_t held = file_bytes_ - bmp_header_bytes;
    if (held < pixel_bytes) {
        set_reason(reason, file_.path,
                   format_string("%I64u bytes of pixel data, the frame size needs %I64u", held,
                                 pixel_bytes));
        return false;
    }
    return true;
}

bool frame_file::read_pixels(uint8_t* pixels, uint32_t byte_count, std::string* reason) {
    return holds_pixels(byte_count, reason) &&
           read_at(bmp_header_bytes, pixels, byte_count, reason);
}

bool frame_file::read_at(uint64_t offset, void* buffer, uint32_t count, std::string* reason) {
    if (!file_.seek(static_cast<int64_t>(offset), file_access::from_begin)) {
        set_reason(reason, file_.path, "seek failed (" + file_.last_error.to_text() + ")");
        return false;
    }
    if (!file_.read(buffer, count)) {
        // A short read leaves no record: the file shrank while it was read.
        set_reason(reason, file_.path,
                   file_.last_error.operation.empty()
                       ? std::string("ended early")
                       : "read failed (" + file_.last_error.to_text() + ")");
        return false;
    }
    return true;
}
