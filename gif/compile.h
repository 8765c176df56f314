// Compilation of a capture folder into an animated GIF: reads "index.txt", loads each listed
// frame file, turns the durations into delays (frame_delays) and feeds the frames to the GIF
// encoder, which writes through the file sink `writer` into a staged file. Platform-free: the
// recorder adds its caption update and the shell open around it, rekko-gif its progress line.
#pragma once

#include <cstdint>
#include <string>

// Called once per index line, in order and on the compilation's caller's thread, after its
// frame file was read and before it is encoded (a frame too short to show is read and counted,
// but not encoded); frames before it may still be on their way to the file (frame_pipeline.h).
// frame_number counts from 1.
class compile_progress {
  public:
    virtual void on_frame(uint32_t frame_number, uint32_t expected) = 0;

  protected:
    ~compile_progress() = default;
};

struct compile_options {
    std::wstring folder;            // ends in a separator
    int64_t width = 0, height = 0;  // frame size in pixels, 1 to 65535 each
    uint32_t depth = 8;             // palette depth, 1 to 8
    bool dither = false;
    bool compact = false;  // the compact stream (compact_encoder.h) in place of the recorder's
    uint32_t expected_frames = 0;  // the total shown with the progress
    std::wstring output;           // empty: folder + L"out.gif"
};

inline constexpr uint64_t index_size_limit = 8388608;  // 8 MiB
inline constexpr wchar_t default_output_name[] = L"out.gif";

// Reads the folder's "index.txt" whole, refusing one larger than index_size_limit.
bool read_capture_index(const std::wstring& folder, std::string& text, std::string* reason);

// True when every listed frame was encoded and the whole GIF was written and moved over the
// output (staged_file.h). On any failure, running out of memory included, the output keeps the
// bytes it had before, or stays absent, and no temporary file is left; an index that lists no
// frame is a failure too. reason, when given, receives one line naming the file and what was
// wrong.
bool compile_capture(const compile_options& options, compile_progress* progress,
                     std::string* reason = nullptr);
