// Any bytes: utf8_to_wide either refuses them or gives units that survive wide_to_utf8 and back.
// The same bytes read as 16-bit units always survive the round trip.
#include <cstdint>
#include <cstdlib>
#include <string>

#include "text/text.h"

extern "C" int LLVMFuzzerTestOneInput(const uint8_t* data, size_t size) {
    const std::string bytes(reinterpret_cast<const char*>(data), size);
    const std::wstring wide = utf8_to_wide(bytes);
    if (!wide.empty() && utf8_to_wide(wide_to_utf8(wide)) != wide) {
        std::abort();
    }
    std::wstring units;
    for (size_t i = 0; i + 1 < size; i += 2) {
        units.push_back(static_cast<wchar_t>(data[i] | data[i + 1] << 8));
    }
    if (utf8_to_wide(wide_to_utf8(units)) != units) {
        std::abort();
    }
    return 0;
}
