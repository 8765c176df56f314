// The one-pixel green line around the see-through client area. WM_NCCALCSIZE leaves a band of
// one pixel between the system frame and the client area; this paints it, after the default
// processing has drawn the frame and caption.
#include "app/paint.h"
#include "app/rekko.h"

void rekko::paint_frame_line(WPARAM region) {
    zel_window_dc dc;
    // wParam 1 means the whole frame; anything above is an update region to clip to.
    const bool has_region = region >= 2;
    dc.handle = GetDCEx(handle, has_region ? reinterpret_cast<HRGN>(region) : nullptr,
                        DCX_WINDOW | DCX_CACHE | (has_region ? DCX_INTERSECTRGN : 0));
    dc.window = handle;
    if (dc.handle == nullptr) {
        return;
    }
    // The window's top-left corner relative to the client origin turns client coordinates
    // into window coordinates.
    RECT outer{};
    GetWindowRect(handle, &outer);
    POINT corner{outer.left, outer.top};
    ScreenToClient(handle, &corner);
    RECT client{};
    GetClientRect(handle, &client);
    const LONG left = client.left - 1 - corner.x;
    const LONG top = client.top - 1 - corner.y;
    const LONG right = client.right + 1 - corner.x;
    const LONG bottom = client.bottom + 1 - corner.y;
    const LONG width = right - left;
    const LONG height = bottom - top;
    if (width < 1 || height < 1) {
        return;
    }
    fill_rect(dc, RECT{left, bottom - 1, right, bottom}, frame_line_green);
    if (height >= 2) {
        fill_rect(dc, RECT{left, top, right, top + 1}, frame_line_green);
    }
    if (height >= 3) {
        fill_rect(dc, RECT{left, top + 1, left + 1, bottom - 1}, frame_line_green);
        if (width >= 2) {
            fill_rect(dc, RECT{right - 1, top + 1, right, bottom - 1}, frame_line_green);
        }
    }
}
