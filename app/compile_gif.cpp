// Turning the finished recording into "out.gif": the compilation itself lives in gif/; here it
// gets the recording's frame size and settings, shows its progress in the caption, and the
// finished file is handed to the shell for viewing.
#include <windows.h>
// After windows.h, which it builds on.
#include <shellapi.h>

#include "app/rekko.h"
#include "gif/compile.h"
#include "text/text.h"

namespace {

// The caption is set with SendMessageW: the compilation runs on the window thread, whose
// message loop is not running meanwhile, and SendMessageW on the own thread calls the window
// procedure directly.
class caption_progress : public compile_progress {
  public:
    explicit caption_progress(HWND window) : window_(window) {}
    void on_frame(uint32_t frame_number, uint32_t expected) override {
        const std::wstring text = format_wstring(L"Saving... %u / %u", frame_number, expected);
        SendMessageW(window_, WM_SETTEXT, 0, reinterpret_cast<LPARAM>(text.c_str()));
    }

  private:
    HWND window_;
};

}  // namespace

bool rekko::compile_gif() {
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
    caption_progress progress(handle);
    if (!compile_capture(options, &progress, nullptr)) {
        return false;
    }
    // Opened with the file type's default program; nothing is shown when there is none.
    SHELLEXECUTEINFOW open{};
    open.cbSize = sizeof open;
    open.fMask = SEE_MASK_FLAG_NO_UI;
    open.lpFile = options.output.c_str();
    open.nShow = SW_SHOWNORMAL;
    ShellExecuteExW(&open);
    return true;
}
