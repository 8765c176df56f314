// A window object for tests: it keeps every message its handler sees and answers the messages
// it is told to, leaving the rest to zel_window's own handler.
#pragma once

#include <map>
#include <vector>

#include "toolkit/zel_window.h"

inline constexpr wchar_t test_title[] = L"zel \u00e9t\u00e9";

struct canned_answer {
    bool handled = true;
    LRESULT result = 0;
    bool set_result = true;
};

class recording_window : public zel_window {
  public:
    bool on_message(msg_record& m) override {
        seen.push_back(m);
        const auto found = answers.find(m.message);
        if (found == answers.end()) {
            return zel_window::on_message(m);
        }
        if (found->second.set_result) {
            m.result = found->second.result;
        }
        return found->second.handled;
    }
    void on_attached() override { ++attached_count; }

    size_t count_of(UINT message) const {
        size_t n = 0;
        for (const msg_record& m : seen) {
            n += m.message == message ? 1 : 0;
        }
        return n;
    }

    std::vector<msg_record> seen;
    std::map<UINT, canned_answer> answers;
    int attached_count = 0;
};

// A rectangle on the Xvfb screen for the top-level test windows.
inline constexpr RECT test_rect{120, 90, 520, 390};

// Creates the window with the recorder's styles, titled test_title.
inline bool create_test_window(zel_window& window, const RECT* rect) {
    return window.create(rect, test_title, WS_VISIBLE | WS_CAPTION | WS_SYSMENU | WS_THICKFRAME,
                         WS_EX_LAYERED | WS_EX_TOPMOST);
}
