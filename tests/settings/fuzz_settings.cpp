// Any bytes as a settings file: reading never fails, and the text written afterwards reads back
// to the very same settings, so a second write gives the same bytes.
#include <cstdint>
#include <cstdlib>
#include <string>

#include "settings/settings.h"

namespace {

std::string composed_after_reading(const std::string& text) {
    rekko_settings settings;
    settings.items.parse_text(text);
    std::string out;
    settings.items.compose_text(out);
    return out;
}

}  // namespace

extern "C" int LLVMFuzzerTestOneInput(const uint8_t* data, size_t size) {
    const std::string first =
        composed_after_reading(std::string(reinterpret_cast<const char*>(data), size));
    if (composed_after_reading(first) != first) {
        std::abort();
    }
    return 0;
}
