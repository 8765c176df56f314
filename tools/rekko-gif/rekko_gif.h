// rekko-gif: compiles a capture folder that the recorder kept (lazy_cleanup) into an animated
// GIF, with the recorder's own compilation, so the file is byte for byte the one the recorder
// would write for the same folder and settings; --compact gives the smaller stream of
// compact_encoder.h, which the recorder writes with its setting compact. For another palette or
// dithering without recording again, for smaller files, and for batch work.
#pragma once

#include <string>
#include <vector>

// What the command needs of its platform: standard output and standard error (texts in
// UTF-8), and folder paths ending in the platform's separator.
class rekko_gif_host {
  public:
    virtual void out(const std::string& text) = 0;
    virtual void err(const std::string& text) = 0;
    virtual std::wstring folder_path(const std::wstring& folder) const = 0;

  protected:
    ~rekko_gif_host() = default;
};

// Exit codes.
inline constexpr int rekko_gif_ok = 0;
inline constexpr int rekko_gif_failed = 1;
inline constexpr int rekko_gif_usage = 2;

// Runs the command with the arguments after the program name.
int run_rekko_gif(const std::vector<std::wstring>& args, rekko_gif_host& host);
