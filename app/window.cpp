// Behaviour of the recorder window: the state machine driven by keys, commands and timer 16,
// keyboard moving and sizing, the frame that keeps its one-pixel line, and the two moments the
// settings are saved (end of a mouse move or size, and WM_DESTROY).
//
//   Idle --F1--> Countdown --timer 16 at the deadline--> Recording --F1--> Saving --> Idle
//   Idle --Ctrl+F1, or F1 with no countdown--> Recording;  Idle --F2--> Profiling
//   Countdown --minimized--> Idle
//   any capture state --Esc, WM_DESTROY--> Idle (nothing kept)
//   Recording --failed grab--> Saving (what was recorded) --> Idle, then the failure told
//
// Saving compiles the GIF on a thread of its own while this window keeps answering; keys and
// commands that would start, stop or throw away a capture do nothing meanwhile, and closing
// the window waits for the GIF.
#include <cstdint>

#include "app/paint.h"
#include "app/rekko.h"
#include "app/ticks.h"

namespace {

bool key_down(int virtual_key) {
    return (GetKeyState(virtual_key) & 0x8000) != 0;
}

// The countdown in milliseconds. A deadline more than half the tick counter's range ahead
// (24.8 days) would read as passed, so a longer setting waits that long.
uint32_t countdown_ms(uint32_t seconds) {
    constexpr uint32_t longest_ms = INT32_MAX;
    return seconds > longest_ms / 1000 ? longest_ms : seconds * 1000;
}

}  // namespace

bool rekko::capturing() const {
    return state == recorder_state::countdown || state == recorder_state::recording ||
           state == recorder_state::profiling;
}

// What was recorded up to the failure is kept: it becomes the GIF, and the failure is told
// once the save is over. A capture that stored nothing has nothing to keep.
void rekko::end_failed_capture() {
    if (state == recorder_state::recording && frames_written > 0) {
        tell_capture_failed = true;
        stop_capture(false);
        return;
    }
    stop_capture(true);
    show_error_message(text_capture_failed);
}

bool rekko::on_message(msg_record& m) {
    switch (m.message) {
        case WM_ERASEBKGND: {
            // The colour key: the client area shows, and lets clicks through to, what is below.
            zel_hdc dc(reinterpret_cast<HDC>(m.wParam));
            RECT client{};
            GetClientRect(handle, &client);
            fill_rect(dc, client, colour_key_red);
            m.result = 1;
            return true;
        }
        case WM_NCCALCSIZE: {
            default_process(m);
            // The band of one pixel around the client area takes the green frame line.
            RECT* proposed = reinterpret_cast<RECT*>(m.lParam);
            proposed->left += 1;
            proposed->top += 1;
            proposed->right -= 1;
            proposed->bottom -= 1;
            return true;
        }
        case WM_NCPAINT:
            default_process(m);
            paint_frame_line(m.wParam);
            return true;
        case WM_GETMINMAXINFO:
            default_process(m);
            // Room for the frame line on both sides and at least one row of client area.
            reinterpret_cast<MINMAXINFO*>(m.lParam)->ptMinTrackSize.y += 3;
            break;
        case WM_COMMAND:
        case WM_SYSCOMMAND:
            if (on_command(LOWORD(m.wParam))) {
                m.result = 0;
                return true;
            }
            break;
        case WM_TIMER:
            if (m.wParam == timer_capture) {
                // Only a running capture can have failed: the flag of an earlier failed
                // capture must not cancel the countdown of the next one.
                if ((state == recorder_state::recording || state == recorder_state::profiling) &&
                    capture_failed) {
                    end_failed_capture();
                }
                if (state == recorder_state::saving && save.done()) {
                    finish_save(true);
                }
                if (state == recorder_state::countdown &&
                    ms_until(countdown_end_ms, GetTickCount()) <= 0) {
                    KillTimer(handle, timer_capture);
                    start_capture(recorder_state::recording);
                }
            } else if (m.wParam == timer_show_size) {
                KillTimer(handle, timer_show_size);
                show_size = false;
            }
            update_status();
            m.result = 0;
            return true;
        default:
            break;
    }

    switch (m.message) {
        case WM_DISPLAYCHANGE:
            coverage.monitors_changed();
            break;
        case WM_MOVE:
            track_capture_rect();
            break;
        case WM_SIZE:
            // Minimized, the window frames no area: the countdown ends quietly rather than in
            // a capture of nothing.
            if (m.wParam == SIZE_MINIMIZED && state == recorder_state::countdown) {
                stop_capture(true);
            }
            track_capture_rect();
            InvalidateRect(handle, nullptr, TRUE);
            update_status();
            break;
        case WM_ENTERSIZEMOVE:
            in_size_move = true;
            update_status();
            break;
        case WM_EXITSIZEMOVE:
            in_size_move = false;
            update_status();
            if (!IsIconic(handle) && !IsZoomed(handle)) {
                const rect32 before = settings.window_rect;
                RECT outer{};
                GetWindowRect(handle, &outer);
                // A capture has taken the border away; the window gets it back afterwards,
                // around the same client area, and that is the window the next start shows.
                if (border_removed) {
                    outer.left -= border_while_capturing.left;
                    outer.top -= border_while_capturing.top;
                    outer.right += border_while_capturing.right;
                    outer.bottom += border_while_capturing.bottom;
                }
                settings.window_rect = rect32{outer.left, outer.top, outer.right, outer.bottom};
                if (before != settings.window_rect) {
                    settings.save_settings();
                }
            }
            break;
        case WM_NCLBUTTONDBLCLK:
            if (capturing()) {
                stop_capture(false);
            } else if (state == recorder_state::idle) {
                on_command(command_record);
            }
            break;
        case WM_KEYDOWN:
            switch (m.wParam) {
                case VK_ESCAPE:
                    if (state == recorder_state::idle) {
                        minimize_and_flash();
                    } else if (capturing()) {
                        stop_capture(true);
                    }
                    break;
                case VK_F1:
                    on_command(key_down(VK_CONTROL) ? command_record_now : command_record);
                    break;
                case VK_F2:
                    if (state == recorder_state::idle) {
                        start_capture(recorder_state::profiling);
                    } else if (capturing()) {
                        stop_capture(false);
                    }
                    break;
                case VK_LEFT:
                case VK_UP:
                case VK_RIGHT:
                case VK_DOWN:
                    move_or_size_by_keys();
                    break;
                default:
                    break;
            }
            break;
        case WM_NCHITTEST:
            if (capturing()) {
                // Dragging by the caption still works; the borders no longer size the frame.
                default_process(m);
                if (m.result >= HTLEFT && m.result <= HTBOTTOMRIGHT) {
                    m.result = HTBORDER;
                }
                return true;
            }
            break;
        case WM_CLOSE:
            if (state == recorder_state::saving) {
                close_after_save = true;
                return true;
            }
            break;
        case WM_QUERYENDSESSION:
            // Ending the session now would lose the GIF: Windows is asked to wait, and tells
            // the user why.
            if (state == recorder_state::saving) {
                ShutdownBlockReasonCreate(handle, text_saving_blocks_shutdown);
                m.result = FALSE;
                return true;
            }
            break;
        case WM_ENDSESSION:
            // The session ends anyway: the process may be ended once this returns, so the
            // save is finished here, with nobody left to show the GIF or a message to.
            if (m.wParam != FALSE && state == recorder_state::saving) {
                close_after_save = false;
                finish_save(false);
            }
            break;
        case WM_DESTROY:
            if (state == recorder_state::saving) {
                // The window is going already; the GIF is made first.
                close_after_save = false;
                finish_save(true);
            } else if (state != recorder_state::idle) {
                stop_capture(true);
            }
            settings.save_settings();
            break;
        default:
            break;
    }
    return zel_window::on_message(m);
}

bool rekko::on_command(uint16_t id) {
    switch (id) {
        case command_record:
            if (state == recorder_state::saving) {
                return true;
            }
            if (state != recorder_state::idle) {
                stop_capture(false);
            } else if (settings.countdown != 0) {
                state = recorder_state::countdown;
                countdown_end_ms = GetTickCount() + countdown_ms(settings.countdown);
                // Minimized at the countdown's end, the window would frame nothing.
                enable_minimize(handle, false);
                SetTimer(handle, timer_capture, 10, nullptr);
            } else {
                start_capture(recorder_state::recording);
            }
            return true;
        case command_record_now:
        case command_profile:
            if (state == recorder_state::saving) {
                return true;
            }
            if (state != recorder_state::idle) {
                stop_capture(false);
            } else {
                start_capture(id == command_profile ? recorder_state::profiling
                                                    : recorder_state::recording);
            }
            return true;
        case command_about:
            show_about();
            return true;
        case command_minimize:
            minimize_and_flash();
            return true;
        default:
            return false;
    }
}

void rekko::minimize_and_flash() {
    WINDOWPLACEMENT placement{};
    placement.length = sizeof placement;
    GetWindowPlacement(handle, &placement);
    placement.showCmd = SW_SHOWMINIMIZED;
    SetWindowPlacement(handle, &placement);
    FLASHWINFO flash{};
    flash.cbSize = sizeof flash;
    flash.hwnd = handle;
    flash.dwFlags = FLASHW_TRAY;
    flash.uCount = 1;
    flash.dwTimeout = 250;
    FlashWindowEx(&flash);
}

// One pixel per key press: arrows move the frame, Ctrl+arrows move its bottom-right corner,
// Ctrl+Shift+arrows its top-left corner. Arrows held together step diagonally.
void rekko::move_or_size_by_keys() {
    const int dx = key_down(VK_RIGHT) - key_down(VK_LEFT);
    const int dy = key_down(VK_DOWN) - key_down(VK_UP);
    if (dx == 0 && dy == 0) {
        return;
    }
    const bool sizing = key_down(VK_CONTROL);
    // Every frame file of a capture has the size the capture started with, so the frame keeps
    // that size until the capture ends. Before it starts (a countdown) it can still change.
    if (sizing && (state == recorder_state::recording || state == recorder_state::profiling)) {
        return;
    }
    RECT outer{};
    GetWindowRect(handle, &outer);
    show_size = false;
    if (!sizing) {
        OffsetRect(&outer, dx, dy);
    } else if (!key_down(VK_SHIFT)) {
        show_size = true;
        outer.right += dx;
        outer.bottom += dy;
    } else {
        show_size = true;
        outer.left += dx;
        outer.top += dy;
    }
    MoveWindow(handle, outer.left, outer.top, outer.right - outer.left, outer.bottom - outer.top,
               TRUE);
    if (show_size) {
        update_status();
        SetTimer(handle, timer_show_size, 1000, nullptr);
    }
}
