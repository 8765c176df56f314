// Rectangles in checks: a rect32 compares with == and shows its four sides when a check fails;
// a Win32 RECT is checked as the rect32 of its sides.
#pragma once

#include <ostream>

#include "settings/ini_item.h"
#ifdef _WIN32
#include <windows.h>
#endif

inline void PrintTo(const rect32& r, std::ostream* out) {
    *out << "{" << r.left << ", " << r.top << ", " << r.right << ", " << r.bottom << "}";
}

#ifdef _WIN32
inline rect32 as_rect32(const RECT& r) {
    return {r.left, r.top, r.right, r.bottom};
}
#endif
