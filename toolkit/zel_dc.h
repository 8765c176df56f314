// Holders that give GDI device contexts and bitmaps an owner, so each is given back exactly once.
#pragma once

#include <windows.h>

#include <atomic>
#include <cstdint>

// A device context; the base holder releases nothing (a plain view of a context handed in).
class zel_hdc {
  public:
    zel_hdc() = default;
    explicit zel_hdc(HDC dc) : handle(dc) {}
    zel_hdc(const zel_hdc&) = delete;
    zel_hdc& operator=(const zel_hdc&) = delete;
    virtual ~zel_hdc() = default;

    HDC handle = nullptr;
};

// A context borrowed with GetDC/GetDCEx from a window, or from the screen when window is null.
class zel_window_dc : public zel_hdc {
  public:
    ~zel_window_dc() override { release(); }
    void release();  // ReleaseDC(window, handle) once; then both are cleared

    HWND window = nullptr;
};

// A memory context with the bitmap selected into it; both owned.
class zel_memory_dc : public zel_hdc {
  public:
    ~zel_memory_dc() override { release(); }
    // The holder must be empty. Without a reference the screen's context is borrowed for the
    // call. use_dib asks for a 32-bit bottom-up DIB section; a refused compatible bitmap
    // falls back to one too.
    // A failure leaves the holder empty and returns false; with must_succeed it also writes a
    // diagnostic line to the debug trace (OutputDebugStringA) first.
    bool create(int32_t width, int32_t height, HDC reference, bool use_dib, bool must_succeed);
    void release();  // DeleteDC, then DeleteObject of the bitmap; extent stays

    RECT extent{};
    HBITMAP bitmap = nullptr;
};

// A view of a bitmap with its description (GetObjectW); owns nothing.
class zel_hbitmap {
  public:
    explicit zel_hbitmap(HBITMAP bitmap);
    HBITMAP handle;
    BITMAP bits{};
};

// Process-wide diagnostic counters of zel_memory_dc::create, in this order.
struct gdi_counters {
    std::atomic<int32_t> desktop_found{0}, desktop_missing{0};
    std::atomic<int32_t> screen_dc_taken{0}, screen_dc_refused{0};
    std::atomic<int32_t> compatible_made{0}, compatible_refused{0};
    std::atomic<int32_t> dib_sections_made{0};
};
gdi_counters& shared_gdi_counters();
