// Releasing what the device-context holders own, the bitmap view, and the process-wide
// counters of memory-context creation.
#include "toolkit/zel_dc.h"
#include "text/require.h"

void zel_window_dc::release() {
    if (handle) {
        ReleaseDC(window, handle);
    }
    handle = nullptr;
    window = nullptr;
}

// The context goes first, so the bitmap is no longer selected anywhere when it is deleted.
void zel_memory_dc::release() {
    if (handle) {
        DeleteDC(handle);
        handle = nullptr;
    }
    if (bitmap) {
        DeleteObject(bitmap);
        bitmap = nullptr;
    }
}

zel_hbitmap::zel_hbitmap(HBITMAP bitmap) : handle(bitmap) {
    REQUIRE(handle);
    GetObjectW(handle, sizeof(bits), &bits);
}

gdi_counters& shared_gdi_counters() {
    static gdi_counters counters;
    return counters;
}
