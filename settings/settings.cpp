#include "settings/settings.h"

#include "diag/api_error.h"
#include "diag/whole_file.h"
#include "text/require.h"

namespace {

constexpr uint64_t settings_file_limit_bytes = 8192;
constexpr rect32 default_window_rect{100, 100, 500, 400};
constexpr uint32_t max_palette_bits = 8;

// A window needs a positive width and height that the window code can compute in 32 bits. An
// inverted rectangle meets no monitor on Windows either; saying so here keeps every platform
// alike.
bool has_usable_area(const rect32& r) {
    const int64_t width = int64_t{r.right} - r.left;
    const int64_t height = int64_t{r.bottom} - r.top;
    return width > 0 && height > 0 && width <= INT32_MAX && height <= INT32_MAX;
}

}  // namespace

rekko_settings::rekko_settings() {
    // The order here is the order of the lines in the file.
    items.add_item("max_fps", new ini_common(&max_fps, ini_form::automatic));
    items.add_item("work_folder", new ini_wstring(&work_folder));
    items.add_item("palette", new ini_common(&palette, ini_form::automatic));
    items.add_item("dither", new ini_common(&dither));
    items.add_item("window_rect", new ini_rect(&window_rect));
    items.add_item("countdown", new ini_common(&countdown, ini_form::automatic));
    items.add_item("lazy_cleanup", new ini_common(&lazy_cleanup));
    items.add_item("compact", new ini_optional(new ini_common(&compact)));
}

void rekko_settings::load_settings() {
    REQUIRE(!ini_path.empty());
    std::string text;
    if (read_whole_file(ini_path, text, settings_file_limit_bytes)) {
        items.parse_text(text);
    }
    if (max_fps < 1) {
        max_fps = 1;
    }
    if (palette < 1) {
        palette = 1;
    } else if (palette > max_palette_bits) {
        palette = max_palette_bits;
    }
    // The platform would read the path only up to the NUL: a folder nobody named.
    if (work_folder.find(L'\0') != std::wstring::npos) {
        work_folder.clear();
    }
    if (!has_usable_area(window_rect) || !meets_a_monitor(window_rect)) {
        window_rect = default_window_rect;
    }
}

void rekko_settings::save_settings() {
    REQUIRE(!ini_path.empty());
    std::string text;
    items.compose_text(text);
    api_error_logger errors(&shared_null_logger());
    write_whole_file(ini_path, text, &errors);
}
