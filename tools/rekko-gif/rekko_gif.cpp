#include "tools/rekko-gif/rekko_gif.h"

#include "fs/path.h"
#include "gif/capture_format.h"
#include "gif/compile.h"
#include "gif/failure_reason.h"
#include "gif/frame_file.h"
#include "rekko_version.h"
#include "text/text.h"
#include "tools/rekko-gif/arguments.h"

namespace {

constexpr char usage_text[] =
    "Usage: rekko-gif [--palette N] [--dither] [--compact] [--size WxH] [-o FILE] FOLDER\n"
    "\n"
    "Compiles a capture folder that \xCE\xBCRekko kept (its index.txt and frame-*.bmp files,\n"
    "see the lazy_cleanup setting) into an animated GIF: the same file the recorder\n"
    "writes for the same folder and settings (--compact for its compact setting).\n"
    "\n"
    "  --palette N  palette depth in bits, 1 to 8 (2 to 256 colours per frame); default 8\n"
    "  --dither     error-diffusion dithering; default off\n"
    "  --compact    a smaller GIF of the same frames: only pixels whose recorded colour\n"
    "               changed are coded, each image covers only the rectangle around them,\n"
    "               frames without a change lengthen the one before, and colour tables\n"
    "               have only the entries used; default off (the recorder's compact 0)\n"
    "  --size WxH   frame size in pixels; default: the size in the first listed frame\n"
    "  -o FILE      the GIF to write; default FOLDER/out.gif\n"
    "  -h, --help   this text\n"
    "  --version    the version of rekko-gif (that of the recorder it comes with)\n"
    "\n"
    "Progress goes to standard error. Exit status: 0 when the GIF was written, 1 when the\n"
    "compilation failed (the reason names the file; an earlier FILE keeps its bytes), 2 for\n"
    "a command line not understood.\n";

// The progress as one line on standard error, rewritten in place for every frame.
class progress_line final : public compile_progress {
  public:
    explicit progress_line(rekko_gif_host& host) : host_(host) {}

    void on_frame(uint32_t frame_number, uint32_t expected) override {
        host_.err(format_string("\rSaving... %lu / %lu", frame_number, expected));
        shown_ = true;
    }
    void end() {
        if (shown_) {
            host_.err("\n");
        }
    }

  private:
    rekko_gif_host& host_;
    bool shown_ = false;
};

// The first listed frame gives the default frame size from its header, and a size that it
// cannot fill is refused before the encoder takes memory for it.
bool check_first_frame(const std::wstring& path, rekko_gif_arguments& args, std::string& reason) {
    frame_file frame;
    if (!frame.open(path, &reason)) {
        return false;
    }
    if (args.width == 0) {
        std::string header;
        int32_t width = 0, height = 0;
        if (!frame.read_header(header, &reason)) {
            return false;
        }
        if (!frame_size_from_header(header, width, height)) {
            set_reason(&reason, path,
                       "no 32-bit bottom-up BMP header to take the frame size from; give it "
                       "with --size");
            return false;
        }
        args.width = width;
        args.height = height;
    }
    return frame.holds_pixels(static_cast<uint64_t>(args.width) * args.height * 4, &reason);
}

// A slip of -o must not overwrite the index or a frame file with the GIF. The name is the one
// Windows writes, without the dots and spaces that end it.
bool names_capture_file(const std::wstring& output) {
    const size_t slash = output.find_last_of(L"\\/");
    std::wstring name(trim_name_end(
        std::wstring_view(output).substr(slash == std::wstring::npos ? 0 : slash + 1)));
    for (wchar_t& c : name) {
        c = (c >= L'A' && c <= L'Z') ? static_cast<wchar_t>(c - L'A' + L'a') : c;
    }
    return name == index_file_name ||
           (name.size() >= 4 && name.compare(name.size() - 4, 4, L".bmp") == 0);
}

}  // namespace

int run_rekko_gif(const std::vector<std::wstring>& arg_list, rekko_gif_host& host) {
    rekko_gif_arguments args;
    std::string error;
    if (!parse_arguments(arg_list, args, error)) {
        host.err("rekko-gif: " + error + "\nTry 'rekko-gif --help'.\n");
        return rekko_gif_usage;
    }
    if (args.help) {
        host.out(usage_text);
        return rekko_gif_ok;
    }
    if (args.version) {
        host.out("rekko-gif " REKKO_VERSION_TEXT "\n");
        return rekko_gif_ok;
    }
    const auto fail = [&](const std::string& reason) {
        host.err("rekko-gif: " + reason + "\n");
        return rekko_gif_failed;
    };

    compile_options options;
    options.folder = host.folder_path(args.folder);
    options.output = args.output.empty() ? options.folder + default_output_name : args.output;
    if (names_capture_file(options.output)) {
        return fail(wide_to_utf8(options.output) +
                    ": would overwrite a capture file; choose another -o");
    }

    std::string index_text, reason;
    if (!read_capture_index(options.folder, index_text, &reason)) {
        return fail(reason);
    }
    index_reader lines(index_text);
    index_line line, first;
    while (lines.next(line)) {
        if (options.expected_frames++ == 0) {
            first = line;
        }
    }
    // An index without frames is refused by the compilation, which looks at it before the size.
    if (options.expected_frames > 0) {
        const std::wstring name = frame_file_in_folder(first.name);
        if (name.empty()) {
            return fail(wide_to_utf8(options.folder + index_file_name) +
                        ": line 1 names no frame file");
        }
        if (!check_first_frame(options.folder + name, args, reason)) {
            return fail(reason);
        }
    }

    options.width = args.width;
    options.height = args.height;
    options.depth = args.palette;
    options.dither = args.dither;
    options.compact = args.compact;
    progress_line progress(host);
    const bool written = compile_capture(options, &progress, &reason);
    progress.end();
    return written ? rekko_gif_ok : fail(reason);
}
