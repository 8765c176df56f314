// Compilation bench: rekko-gif (the recorder's stream and --compact) against ffmpeg (palettegen
// and paletteuse with a palette per frame, and its screencast recipe: one palette from the
// changed pixels, only changed rectangles coded) and ImageMagick (-layers Optimize) on the same
// capture folders, made from real X11 programs
// by make-captures.sh. Each tool runs as a whole process, as a user would run it; the time is
// wall time. Counters: the GIF's bytes, its frames, and the PSNR of what a viewer shows
// against the source frames (each source frame compared with the picture on screen at its
// midpoint in time, the mean squared error taken over all frames and channels).
//
//   compile_bench [benchmark flags] FOLDER...
#include <benchmark/benchmark.h>
#include <gif_lib.h>

#include <cmath>
#include <cstdio>
#include <cstdlib>
#include <filesystem>
#include <limits>
#include <string>
#include <vector>

#include "bench/bench_capture.h"
#include "bench/work_folder.h"
#include "gif/frame_delays.h"
#include "gif/frame_file.h"
#include "text/text.h"

namespace {

namespace fs = std::filesystem;

std::wstring wide(const fs::path& path) {
    return utf8_to_wide(path.string());
}

// A source frame as 0xRRGGBB per pixel, the top row first.
std::vector<uint32_t> source_pixels(const bench_capture& c, const source_frame& f) {
    std::vector<uint8_t> bgrx(static_cast<size_t>(c.width) * c.height * 4);
    frame_file file;
    if (!file.open(wide(c.folder / f.name), nullptr) ||
        !file.read_pixels(bgrx.data(), static_cast<uint32_t>(bgrx.size()), nullptr)) {
        return {};
    }
    std::vector<uint32_t> rgb(static_cast<size_t>(c.width) * c.height);
    for (int32_t y = 0; y < c.height; ++y) {
        const uint8_t* row = bgrx.data() + static_cast<size_t>(c.height - 1 - y) * c.width * 4;
        for (int32_t x = 0; x < c.width; ++x) {
            const uint8_t* p = row + x * 4;
            rgb[static_cast<size_t>(y) * c.width + x] = p[2] << 16 | p[1] << 8 | p[0];
        }
    }
    return rgb;
}

double squared_error(const std::vector<uint32_t>& a, const std::vector<uint32_t>& b) {
    if (a.size() != b.size() || a.empty()) {
        return 255.0 * 255.0;
    }
    double sum = 0;
    for (size_t i = 0; i < a.size(); ++i) {
        for (int shift = 0; shift < 24; shift += 8) {
            const double d = static_cast<double>((a[i] >> shift & 0xFF)) - (b[i] >> shift & 0xFF);
            sum += d * d;
        }
    }
    return sum / (a.size() * 3.0);
}

struct gif_result {
    size_t frames = 0;
    double psnr_db = 0;
};

// Plays the GIF as a viewer does (transparency and the three disposal methods) and compares
// every source frame with the screen shown at the middle of its time.
gif_result measure(const bench_capture& c, const fs::path& gif_path) {
    gif_result result;
    int error = 0;
    GifFileType* gif = DGifOpenFileName(gif_path.c_str(), &error);
    if (gif == nullptr || DGifSlurp(gif) != GIF_OK || gif->SWidth != c.width ||
        gif->SHeight != c.height) {
        std::fprintf(stderr, "cannot read %s\n", gif_path.c_str());
        return result;
    }
    result.frames = static_cast<size_t>(gif->ImageCount);
    std::vector<uint32_t> screen(static_cast<size_t>(c.width) * c.height, 0);
    double error_sum = 0;
    size_t next_source = 0;
    uint64_t shown_at_us = 0;
    for (int i = 0; i < gif->ImageCount; ++i) {
        const SavedImage& image = gif->SavedImages[i];
        const GifImageDesc& d = image.ImageDesc;
        GraphicsControlBlock control{};
        control.TransparentColor = NO_TRANSPARENT_COLOR;
        DGifSavedExtensionToGCB(gif, i, &control);
        const std::vector<uint32_t> before =
            control.DisposalMode == DISPOSE_PREVIOUS ? screen : std::vector<uint32_t>();
        const ColorMapObject* map = d.ColorMap ? d.ColorMap : gif->SColorMap;
        for (int y = 0; y < d.Height; ++y) {
            for (int x = 0; x < d.Width; ++x) {
                const int index = image.RasterBits[y * d.Width + x];
                if (index != control.TransparentColor && map != nullptr &&
                    index < map->ColorCount) {
                    const GifColorType colour = map->Colors[index];
                    screen[static_cast<size_t>(d.Top + y) * c.width + d.Left + x] =
                        colour.Red << 16 | colour.Green << 8 | colour.Blue;
                }
            }
        }
        const uint64_t ends_at_us = i + 1 == gif->ImageCount
                                        ? std::numeric_limits<uint64_t>::max()
                                        : shown_at_us + control.DelayTime * us_per_delay_unit;
        for (; next_source < c.frames.size(); ++next_source) {
            const source_frame& f = c.frames[next_source];
            if (f.start_us + f.duration_us / 2 >= ends_at_us) {
                break;
            }
            error_sum += squared_error(screen, source_pixels(c, f));
        }
        shown_at_us = ends_at_us;
        if (control.DisposalMode == DISPOSE_BACKGROUND) {
            for (int y = 0; y < d.Height; ++y) {
                for (int x = 0; x < d.Width; ++x) {
                    screen[static_cast<size_t>(d.Top + y) * c.width + d.Left + x] = 0;
                }
            }
        } else if (control.DisposalMode == DISPOSE_PREVIOUS) {
            screen = before;
        }
    }
    DGifCloseFile(gif, &error);
    const double mse = error_sum / c.frames.size();
    result.psnr_db =
        mse == 0 ? std::numeric_limits<double>::infinity() : 10 * std::log10(255.0 * 255.0 / mse);
    return result;
}

std::string quoted(const std::string& text) {
    std::string out = "'";
    for (const char ch : text) {
        out += ch == '\'' ? std::string("'\\''") : std::string(1, ch);
    }
    return out + "'";
}

fs::path built_program(const char* name) {
    return fs::read_symlink("/proc/self/exe").parent_path() / name;
}

void write_text(const fs::path& path, const std::string& text) {
    std::FILE* out = std::fopen(path.c_str(), "wb");
    std::fwrite(text.data(), 1, text.size(), out);
    std::fclose(out);
}

// The concat list that gives ffmpeg every frame with its own duration, or with
// rekko_gif_frames only the frames rekko-gif writes, with its delays: a frame shorter than 2
// hundredths, which browsers would show for 10, gives its time to the next.
std::string ffmpeg_list(const bench_capture& c, const fs::path& work, bool rekko_gif_frames) {
    const fs::path list = work / "frames.ffconcat";
    std::string text = "ffconcat version 1.0\n";
    frame_delays delays;
    for (size_t k = 0; k < c.frames.size(); ++k) {
        const source_frame& f = c.frames[k];
        uint64_t duration_us = f.duration_us;
        uint16_t delay_cs = 0;
        if (rekko_gif_frames) {
            if (!delays.take(f.duration_us, k + 1 == c.frames.size(), delay_cs)) {
                continue;
            }
            duration_us = delay_cs * us_per_delay_unit;
        }
        text += "file " + quoted((c.folder / f.name).string()) + "\n";
        text +=
            format_string("duration %I64u.%06I64u\n", duration_us / 1000000, duration_us % 1000000);
    }
    write_text(list, text);
    return quoted(list.string());
}

// Debian's ImageMagick policy caps its pixel cache at under 2 GiB, too little for a few hundred
// frames of 640 x 480; a policy file of the bench's own raises the cap for its runs.
std::string imagemagick_policy(const fs::path& work) {
    write_text(work / "policy.xml",
               "<policymap>\n"
               "  <policy domain=\"resource\" name=\"memory\" value=\"4GiB\"/>\n"
               "  <policy domain=\"resource\" name=\"map\" value=\"8GiB\"/>\n"
               "  <policy domain=\"resource\" name=\"disk\" value=\"16GiB\"/>\n"
               "</policymap>\n");
    return "MAGICK_CONFIGURE_PATH=" + quoted(work.string()) + " ";
}

// ImageMagick takes a delay before each frame; they come from the same running total (without
// leaving short frames out).
std::string imagemagick_frames(const bench_capture& c) {
    std::string args;
    uint64_t total_us = 0, carry_us = 0;
    for (const source_frame& f : c.frames) {
        total_us += f.duration_us;
        const uint64_t delay = (total_us - carry_us) / us_per_delay_unit;
        carry_us += delay * us_per_delay_unit;
        args += format_string(" -delay %I64u ", delay) + quoted((c.folder / f.name).string());
    }
    return args;
}

// ffmpeg_shown: ffmpeg given only the frames rekko-gif writes, with its delays.
enum class program { rekko_gif, ffmpeg, ffmpeg_shown, imagemagick };

struct tool {
    const char* name;
    program kind;
    const char* options;  // rekko-gif's options, ffmpeg's filter graph, ImageMagick's dither
};

// ffmpeg's filter graphs take the frames as [a] and [b]: a palette from [a], used on [b].
const tool tools[] = {
    {"rekko-gif", program::rekko_gif, ""},
    {"rekko-gif --dither", program::rekko_gif, " --dither"},
    {"rekko-gif --compact", program::rekko_gif, " --compact"},
    {"rekko-gif --compact --dither", program::rekko_gif, " --compact --dither"},
    {"ffmpeg dither=none", program::ffmpeg,
     "[a]palettegen=stats_mode=single[p];[b][p]paletteuse=new=1:dither=none"},
    {"ffmpeg dither=sierra2_4a", program::ffmpeg,
     "[a]palettegen=stats_mode=single[p];[b][p]paletteuse=new=1:dither=sierra2_4a"},
    {"ffmpeg screencast", program::ffmpeg,
     "[a]palettegen=stats_mode=diff[p];[b][p]paletteuse=diff_mode=rectangle"},
    {"ffmpeg screencast dither=none", program::ffmpeg,
     "[a]palettegen=stats_mode=diff[p];[b][p]paletteuse=diff_mode=rectangle:dither=none"},
    {"ffmpeg screencast, rekko-gif's frames", program::ffmpeg_shown,
     "[a]palettegen=stats_mode=diff[p];[b][p]paletteuse=diff_mode=rectangle"},
    {"imagemagick +dither", program::imagemagick, "+dither"},
    {"imagemagick -dither", program::imagemagick, "-dither FloydSteinberg"},
};

// The shell command by which the tool compiles the capture into out.
std::string command_for(const tool& t, const bench_capture& c, const fs::path& work,
                        const fs::path& out) {
    switch (t.kind) {
        case program::rekko_gif:
            return quoted(built_program("rekko-gif").string()) + t.options + " -o " +
                   quoted(out.string()) + " " + quoted(c.folder.string()) + " 2>/dev/null";
        case program::ffmpeg:
        case program::ffmpeg_shown:
            return "ffmpeg -nostdin -loglevel error -y -f concat -safe 0 -i " +
                   ffmpeg_list(c, work, t.kind == program::ffmpeg_shown) +
                   " -filter_complex \"split[a][b];" + t.options + "\" -fps_mode passthrough " +
                   quoted(out.string());
        case program::imagemagick:
            return imagemagick_policy(work) + "/usr/bin/convert" + imagemagick_frames(c) + " " +
                   t.options + " -layers Optimize " + quoted(out.string());
    }
    return {};
}

void run_tool(benchmark::State& state, const bench_capture& c, const tool& t,
              const fs::path& run_folder) {
    const fs::path work = run_folder / c.folder.filename();
    fs::create_directories(work);
    const fs::path out = work / "out.gif";
    const std::string command = command_for(t, c, work, out);
    for (auto _ : state) {
        if (std::system(command.c_str()) != 0) {
            state.SkipWithError("the tool failed");
            return;
        }
    }
    const gif_result gif = measure(c, out);
    state.counters["bytes"] = static_cast<double>(fs::file_size(out));
    state.counters["frames"] = static_cast<double>(gif.frames);
    state.counters["psnr_db"] = gif.psnr_db;
}

}  // namespace

int main(int argc, char** argv) {
    benchmark::Initialize(&argc, argv);
    if (argc < 2) {
        std::fputs("usage: compile_bench [benchmark flags] FOLDER...\n", stderr);
        return 2;
    }
    static std::vector<bench_capture> captures(static_cast<size_t>(argc - 1));
    const work_folder work_dir("compile-bench");
    for (int i = 1; i < argc; ++i) {
        bench_capture& c = captures[static_cast<size_t>(i - 1)];
        fs::path folder = fs::absolute(argv[i]).lexically_normal();
        if (!folder.has_filename()) {
            folder = folder.parent_path();  // the name of "capture/" is "capture"
        }
        if (!load_bench_capture(folder, c)) {
            std::fprintf(stderr, "compile_bench: %s is no capture folder\n", argv[i]);
            return 1;
        }
        for (const tool& t : tools) {
            const std::string name = c.folder.filename().string() + "/" + t.name;
            benchmark::RegisterBenchmark(name.c_str(), run_tool, std::cref(c), std::cref(t),
                                         std::cref(work_dir.path()))
                ->Unit(benchmark::kMillisecond)
                ->UseRealTime()
                ->Iterations(1);
        }
    }
    benchmark::RunSpecifiedBenchmarks();
    benchmark::Shutdown();
    return 0;
}
