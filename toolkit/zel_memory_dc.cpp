// Making a memory device context with a bitmap selected into it. Without a reference context
// the screen's is borrowed for the call and always given back. A caller that asks for a
// compatible bitmap still gets a 32-bit DIB section when the compatible bitmap is refused.
//
// With must_succeed a failure first writes a diagnostic line to the debug trace; then, as
// without it, the holder is left empty and create returns false: the caller (a translucent
// fill) skips what it wanted to paint, which costs one rectangle of one frame and nothing else.
#include <optional>
#include <string>

#include "text/require.h"
#include "text/text.h"
#include "toolkit/zel_dc.h"

namespace {

// The diagnostic line of a refused surface: the error code(s), the size, the reference as given,
// the desktop window, the reference used and the seven counters in their declared order.
void trace_refusal(const std::string& codes, int32_t width, int32_t height, HDC given, HWND desktop,
                   HDC used) {
    const gdi_counters& c = shared_gdi_counters();
    const std::string line =
        codes + format_string(", %ld x %ld, %p %p %p, %ld %ld %ld %ld %ld %ld %ld\n", width, height,
                              given, desktop, used, c.desktop_found.load(),
                              c.desktop_missing.load(), c.screen_dc_taken.load(),
                              c.screen_dc_refused.load(), c.compatible_made.load(),
                              c.compatible_refused.load(), c.dib_sections_made.load());
    OutputDebugStringA(line.c_str());
}

// The screen context borrowed when the caller gives no reference; given back when this ends.
struct borrowed_screen_dc {
    borrowed_screen_dc() {
        gdi_counters& counters = shared_gdi_counters();
        desktop = GetDesktopWindow();
        (desktop ? counters.desktop_found : counters.desktop_missing)++;
        dc = GetDC(desktop);
        (dc ? counters.screen_dc_taken : counters.screen_dc_refused)++;
    }
    ~borrowed_screen_dc() {
        if (dc) {
            ReleaseDC(desktop, dc);
        }
    }
    borrowed_screen_dc(const borrowed_screen_dc&) = delete;
    borrowed_screen_dc& operator=(const borrowed_screen_dc&) = delete;

    HWND desktop = nullptr;
    HDC dc = nullptr;
};

}  // namespace

bool zel_memory_dc::create(int32_t width, int32_t height, HDC reference, bool use_dib,
                           bool must_succeed) {
    REQUIRE(!handle && !bitmap);
    gdi_counters& counters = shared_gdi_counters();
    const HDC given = reference;
    HWND desktop = nullptr;
    std::optional<borrowed_screen_dc> screen;
    if (!given) {
        screen.emplace();
        desktop = screen->desktop;
        reference = screen->dc;
    }

    handle = CreateCompatibleDC(reference);
    if (!handle) {
        if (must_succeed) {
            trace_refusal(format_string("%lu", GetLastError()), width, height, given, desktop,
                          reference);
        }
        return false;
    }

    DWORD compatible_error = 0;
    if (!use_dib) {
        bitmap = CreateCompatibleBitmap(reference, width, height);
        if (bitmap) {
            counters.compatible_made++;
        } else {
            compatible_error = GetLastError();
            counters.compatible_refused++;
        }
    }
    if (!bitmap) {
        // 32 bits per pixel, rows bottom-up, bytes B G R A in memory.
        static_assert(sizeof(BITMAPV5HEADER) == 124);
        BITMAPV5HEADER header{};
        header.bV5Size = sizeof(header);
        header.bV5Width = width;
        header.bV5Height = height;
        header.bV5Planes = 1;
        header.bV5BitCount = 32;
        header.bV5Compression = BI_BITFIELDS;
        header.bV5RedMask = 0x00FF0000;
        header.bV5GreenMask = 0x0000FF00;
        header.bV5BlueMask = 0x000000FF;
        header.bV5AlphaMask = 0xFF000000;
        void* pixels = nullptr;  // read back through GetDIBits, never through this address
        bitmap = CreateDIBSection(handle, reinterpret_cast<const BITMAPINFO*>(&header),
                                  DIB_RGB_COLORS, &pixels, nullptr, 0);
        if (!bitmap) {
            if (must_succeed) {
                trace_refusal(format_string("%lu %lu", GetLastError(), compatible_error), width,
                              height, given, desktop, reference);
            }
            release();
            return false;
        }
        counters.dib_sections_made++;
    }

    SelectObject(handle, bitmap);
    extent = RECT{0, 0, width, height};
    return true;
}
