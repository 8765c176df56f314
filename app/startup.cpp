// Start-up and shutdown of the recorder: ini folder, settings, capture folder, the decorated
// window and the message loop. The recorder object lives on the heap for the whole run, because
// the window keeps its address.
#include "app/startup.h"

#include <cstdint>
#include <cwchar>
#include <memory>

#include "app/paint.h"
#include "app/program_file.h"
#include "app/rekko.h"
#include "fs/folder.h"
#include "fs/path.h"
#include "text/require.h"

namespace {

bool is_existing_folder(const std::wstring& path) {
    uint32_t attributes = 0;
    return query_attributes(path, attributes) && (attributes & FILE_ATTRIBUTE_DIRECTORY) != 0;
}

// "uRekko" in the user's temporary folder, created with its missing levels; empty when there is
// no temporary folder or it cannot be made.
std::wstring ini_folder_in_temp() {
    wchar_t buffer[MAX_PATH];
    const DWORD length = GetTempPathW(MAX_PATH, buffer);
    // A longer path does not fit, and the buffer then holds nothing usable.
    if (length == 0 || length >= MAX_PATH) {
        return {};
    }
    std::wstring temp(buffer, length);
    if (temp.back() != L'\\') {
        temp += L'\\';
    }
    if (!create_folder(temp)) {
        return {};
    }
    return with_trailing_slash(temp) + L"uRekko";
}

// "uRekko" beside the program file; empty when the program's path is unknown.
std::wstring ini_folder_beside_program() {
    std::wstring path;
    if (!module_file_name(path)) {
        return {};
    }
    const size_t last = path.rfind(L'\\');
    if (last == std::wstring::npos) {
        return {};
    }
    path.resize(last);
    return with_trailing_slash(path) + L"uRekko";
}

// The program icon at the size of two system metrics, picked from the pictures drawn for each
// size. Not LR_SHARED: that hands back the size loaded first, whatever size is asked.
HICON program_icon(int width_metric, int height_metric) {
    return static_cast<HICON>(LoadImageW(GetModuleHandleW(nullptr), MAKEINTRESOURCEW(icon_program),
                                         IMAGE_ICON, GetSystemMetrics(width_metric),
                                         GetSystemMetrics(height_metric), 0));
}

void run_message_loop(const zel_window& window) {
    // The flag is tested before every wait, so the loop ends right after WM_DESTROY; no quit
    // message is needed.
    while (!window.destroyed) {
        MSG msg;
        const BOOL got = GetMessageW(&msg, nullptr, 0, 0);
        if (got == 0 || got == -1) {
            break;
        }
        TranslateMessage(&msg);
        DispatchMessageW(&msg);
    }
}

}  // namespace

std::wstring choose_ini_folder(int argc, wchar_t** argv) {
    if (argc >= 3 && std::wcscmp(argv[1], L"-c") == 0) {
        return argv[2];
    }
    std::wstring folder = ini_folder_in_temp();
    if (folder.empty()) {
        folder = ini_folder_beside_program();
    }
    return folder;
}

int run_recorder(const std::wstring& ini_folder) {
    auto recorder = std::make_unique<rekko>();
    if (!recorder->init(ini_folder)) {
        return 1;
    }
    // The window is not expected to fail once the settings are loaded; if it does there is
    // nothing to show, and the exit code says start-up failed.
    if (!recorder->create_recorder_window()) {
        return 1;
    }
    run_message_loop(*recorder);
    return 0;
}

rekko::~rekko() {
    // WM_DESTROY ends every capture; a grabber still running here would outlive what it uses.
    REQUIRE(grabber_thread == nullptr);
}

bool rekko::init(const std::wstring& ini_folder) {
    // Names ending in dots or spaces are trimmed as the platform trims them from a plain path, so
    // the folders made are those that Explorer finds under the names the user typed.
    settings.ini_folder = with_trailing_slash(trim_name_ends(ini_folder));
    settings.ini_path = settings.ini_folder + L"uRekko.ini";
    if (!settings.ini_folder.empty() && !is_existing_folder(settings.ini_folder) &&
        !create_folder(settings.ini_folder)) {
        show_error_message(L"Failed to create temporary ini folder.");
        return false;
    }
    settings.load_settings();
    if (!prepare_capture_folder()) {
        show_error_message(L"Failed to create temporary work folder.");
        return false;
    }
    return true;
}

bool rekko::prepare_capture_folder() {
    const std::wstring work = trim_name_ends(settings.work_folder);
    const std::wstring folder = work.empty() ? settings.ini_folder + L"Capture" : work;
    capture_folder = with_trailing_slash(folder);
    return is_existing_folder(capture_folder) || create_folder(capture_folder);
}

bool rekko::create_recorder_window() {
    const rect32& r = settings.window_rect;
    RECT outer{r.left, r.top, r.right, r.bottom};
    // Layered for the colour key; topmost so the frame stays above what it records.
    if (!create(&outer, rekko_title, WS_VISIBLE | WS_CAPTION | WS_SYSMENU | WS_THICKFRAME,
                WS_EX_LAYERED | WS_EX_TOPMOST)) {
        return false;
    }
    SetLayeredWindowAttributes(handle, colour_key, 0, LWA_COLORKEY);

    // Each icon at the size the system shows it (which grows with the display scaling), where
    // LoadIconW would scale the 32-pixel picture. Loaded once and kept for the life of the
    // process, as shared icons are: the metrics stay as they were at start-up.
    static const HICON small_icon = program_icon(SM_CXSMICON, SM_CYSMICON);
    static const HICON big_icon = program_icon(SM_CXICON, SM_CYICON);
    SendMessageW(handle, WM_SETICON, ICON_SMALL, reinterpret_cast<LPARAM>(small_icon));
    SendMessageW(handle, WM_SETICON, ICON_BIG, reinterpret_cast<LPARAM>(big_icon));

    HMENU menu = GetSystemMenu(handle, FALSE);
    AppendMenuW(menu, MF_SEPARATOR, 0, nullptr);
    AppendMenuW(menu, MF_STRING, command_about, L"About...");
    // The window has no minimize box; its menu item gets an id of ours, so choosing it comes to
    // on_command, which also flashes the taskbar button.
    MENUITEMINFOW item{};
    item.cbSize = sizeof item;
    item.fMask = MIIM_ID;
    item.wID = command_minimize;
    SetMenuItemInfoW(menu, SC_MINIMIZE, FALSE, &item);
    return true;
}
