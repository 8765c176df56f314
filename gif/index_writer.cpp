/*
 * Appends each frame's name and later its tail, counting only bytes that were written whole, so
 * that after a failed write cut_back can truncate the file to what matches the frames.
 */
#include "gif/index_writer.h"

#include "gif/capture_format.h"
#include "text/require.h"

bool index_writer::open(const std::wstring& path) {
    complete_bytes_ = 0;
    named_bytes_ = 0;
    return file.open(path, file_access::generic_write, file_access::share_none,
                     file_access::create_always, file_access::attribute_normal);
}

bool index_writer::add_name(const std::string& name) {
    REQUIRE(!line_open());
    if (!file.write(name.data(), static_cast<uint32_t>(name.size()))) {
        return false;
    }
    // Counted only after the write succeeds, so a partial write lies beyond named_bytes_ and
    // cut_back removes it.
    named_bytes_ += name.size();
    return true;
}

bool index_writer::close_line(uint64_t duration_us) {
    REQUIRE(line_open());
    const std::string tail = index_tail(duration_us);
    if (!file.write(tail.data(), static_cast<uint32_t>(tail.size()))) {
        return false;
    }
    named_bytes_ += tail.size();
    complete_bytes_ = named_bytes_;
    return true;
}

bool index_writer::cut_back() {
    return file.set_size(named_bytes_);
}
