#include "app/cursor_drawing.h"

void cursor_drawing::read() {
    cursor_ = CURSORINFO{};
    cursor_.cbSize = sizeof cursor_;
    GetCursorInfo(&cursor_);
}

void cursor_drawing::draw(HDC target, const RECT& area) {
    if (cursor_.hCursor == nullptr) {
        return;
    }
    const POINT hotspot = hotspot_of(cursor_.hCursor);
    // Width and height 0 without DI_DEFAULTSIZE: the cursor's own size. DrawIcon would squeeze
    // an enlarged or high-resolution pointer into the system's icon size.
    DrawIconEx(target, cursor_.ptScreenPos.x - area.left - hotspot.x,
               cursor_.ptScreenPos.y - area.top - hotspot.y, cursor_.hCursor, 0, 0, 0, nullptr,
               DI_NORMAL);
}

POINT cursor_drawing::hotspot_of(HCURSOR cursor) {
    if (cursor != known_cursor_) {
        ICONINFO icon{};
        if (!GetIconInfo(cursor, &icon)) {
            return POINT{0, 0};
        }
        if (icon.hbmColor != nullptr) {
            DeleteObject(icon.hbmColor);
        }
        if (icon.hbmMask != nullptr) {
            DeleteObject(icon.hbmMask);
        }
        known_cursor_ = cursor;
        known_hotspot_ = POINT{static_cast<LONG>(icon.xHotspot), static_cast<LONG>(icon.yHotspot)};
    }
    return known_hotspot_;
}
