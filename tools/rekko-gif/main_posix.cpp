// Entry of rekko-gif on POSIX systems: arguments arrive as UTF-8.
#include <cstdio>

#include "text/text.h"
#include "tools/rekko-gif/rekko_gif.h"

namespace {

class posix_host final : public rekko_gif_host {
  public:
    void out(const std::string& text) override { std::fputs(text.c_str(), stdout); }
    void err(const std::string& text) override {
        std::fputs(text.c_str(), stderr);
        std::fflush(stderr);
    }
    std::wstring folder_path(const std::wstring& folder) const override {
        return folder.empty() || folder.back() == L'/' ? folder : folder + L'/';
    }
};

}  // namespace

int main(int argc, char** argv) {
    std::vector<std::wstring> args;
    for (int i = 1; i < argc; ++i) {
        args.push_back(utf8_to_wide(argv[i]));
    }
    posix_host host;
    return run_rekko_gif(args, host);
}
