// Test support: finding the recorder's message boxes from outside the code that shows them,
// reading their text and closing them, as a user would.
#pragma once

#include <windows.h>

#include <string>

// A visible message box captioned "μRekko" of the given process (any process for 0), or null.
HWND find_rekko_message_box(DWORD process_id = 0);
// The box's message text.
std::wstring message_box_text(HWND box);
// Presses the box's OK button.
void close_message_box(HWND box);
