// Turning the finished recording into "out.gif": the compilation itself lives in gif/ and runs
// on the save job's thread; here it gets the recording's frame size and settings, and back on
// the window thread the finished file is handed to the shell for viewing, the frames are
// cleaned away, or, when the GIF could not be made, kept for rekko-gif and the user told where.
#include <windows.h>
// After windows.h, which it builds on.
#include <shellapi.h>

#include "app/rekko.h"
#include "text/text.h"

namespace {

void open_in_shell(const std::wstring& file) {
    // Opened with the file type's default program; nothing is shown when there is none.
    SHELLEXECUTEINFOW open{};
    open.cbSize = sizeof open;
    open.fMask = SEE_MASK_FLAG_NO_UI;
    open.lpFile = file.c_str();
    open.nShow = SW_SHOWNORMAL;
    ShellExecuteExW(&open);
}

}  // namespace

bool rekko::start_save() {
    compile_options options;
    options.folder = capture_folder;
    // The size the frames were taken with, which a resize during the recording doesn't change.
    options.width = capture_width;
    options.height = capture_height;
    options.depth = settings.palette;
    options.dither = settings.dither;
    options.compact = settings.compact;
    options.expected_frames = static_cast<uint32_t>(frames_written);
    options.output = capture_folder + L"out.gif";
    return save.start(options);
}

void rekko::finish_save(bool interactive) {
    save.finish();
    KillTimer(handle, timer_capture);
    const bool made = save.succeeded;
    if (made) {
        if (interactive) {
            open_in_shell(save.options().output);
        }
        if (!settings.lazy_cleanup) {
            cleanup_capture_folder();
        }
    }
    // Taken now: a message box lets the user start the next recording, and its save, before
    // it is closed.
    const bool capture_failed_too = tell_capture_failed;
    const bool close = close_after_save;
    tell_capture_failed = false;
    close_after_save = false;
    std::wstring gif_failed = text_gif_failed;
    if (!save.reason.empty()) {
        gif_failed += L"\n" + utf8_to_wide(save.reason);
    }
    gif_failed += L"\nThe frames are kept in " + capture_folder;

    state = recorder_state::idle;
    update_status();
    ShutdownBlockReasonDestroy(handle);
    // Told once the recorder is Idle again, so no box stands in front of a capture.
    if (interactive && capture_failed_too) {
        show_error_message(text_capture_failed);
    }
    if (interactive && !made) {
        show_error_message(gif_failed.c_str());
    }
    if (close && !destroyed) {
        DestroyWindow(handle);
    }
}
