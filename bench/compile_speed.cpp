// The compilation of this build against the baseline's (bench/build-baseline.sh builds it from
// the commit before the speed work) on real capture folders: whole rekko-gif processes, run in
// turns (baseline, new, baseline, new, ...) so that both see the same load, the best wall time
// of the rounds kept, and the peak memory the kernel counted for each process. Every new GIF
// must have the baseline's bytes, or the row says so and the program exits 1.
//
//   compile_speed [--rounds N] [--one-core] [--wine] [--modes default,dither,compact,...]
//                 BASELINE NEW FOLDER...
//
// --one-core pins both programs to the first processor, as `taskset -c 0` does; --wine runs
// the two programs (rekko-gif.exe) under wine, with the folders as Z: paths. Modes name the
// options: default (none), dither, compact, compact-dither. Times in seconds; MPix/s counts
// every frame the index lists; peak memory in MB (the largest of the rounds).
#include <sched.h>
#include <sys/resource.h>
#include <sys/wait.h>
#include <unistd.h>

#include <algorithm>
#include <chrono>
#include <cstdio>
#include <cstdlib>
#include <cstring>
#include <filesystem>
#include <fstream>
#include <iterator>
#include <sstream>
#include <string>
#include <vector>

#include "bench/bench_capture.h"
#include "bench/work_folder.h"
#include "text/text.h"

namespace {

namespace fs = std::filesystem;

struct options {
    int rounds = 3;
    bool one_core = false;
    bool wine = false;
    std::vector<std::string> modes = {"default", "dither", "compact"};
    std::string baseline, current;
    std::vector<fs::path> folders;
};

struct run_result {
    bool ok = false;
    double seconds = 0;
    double peak_mb = 0;
};

std::vector<std::string> split(const std::string& text, char separator) {
    std::vector<std::string> parts;
    std::stringstream in(text);
    for (std::string part; std::getline(in, part, separator);) {
        parts.push_back(part);
    }
    return parts;
}

// A path as the program sees it: under wine, on the Z: drive that maps the root.
std::string path_for(const options& o, const fs::path& path) {
    if (!o.wine) {
        return path.string();
    }
    std::string z = "Z:" + path.string();
    std::replace(z.begin(), z.end(), '/', '\\');
    return z;
}

std::vector<std::string> mode_arguments(const std::string& mode) {
    if (mode == "default") {
        return {};
    }
    std::vector<std::string> arguments;
    for (const std::string& option : split(mode, '-')) {
        arguments.push_back("--" + option);
    }
    return arguments;
}

// Runs the program to completion; standard error (the progress line) goes nowhere.
run_result run(const options& o, const std::string& program, const std::string& mode,
               const bench_capture& r, const fs::path& out) {
    std::vector<std::string> words;
    if (o.wine) {
        words.push_back("wine");
    }
    words.push_back(program);
    for (const std::string& a : mode_arguments(mode)) {
        words.push_back(a);
    }
    words.insert(words.end(), {"-o", path_for(o, out), path_for(o, r.folder)});
    std::vector<char*> argv;
    for (std::string& w : words) {
        argv.push_back(w.data());
    }
    argv.push_back(nullptr);

    const auto start = std::chrono::steady_clock::now();
    const pid_t child = fork();
    if (child == 0) {
        if (o.one_core) {
            cpu_set_t first;
            CPU_ZERO(&first);
            CPU_SET(0, &first);
            sched_setaffinity(0, sizeof first, &first);
        }
        std::freopen("/dev/null", "w", stderr);
        execvp(argv[0], argv.data());
        _exit(127);
    }
    run_result result;
    int status = 0;
    rusage usage{};
    if (child < 0 || wait4(child, &status, 0, &usage) != child) {
        return result;
    }
    const std::chrono::duration<double> wall = std::chrono::steady_clock::now() - start;
    result.ok = WIFEXITED(status) && WEXITSTATUS(status) == 0;
    result.seconds = wall.count();
    result.peak_mb = static_cast<double>(usage.ru_maxrss) / 1024.0;  // ru_maxrss is in KiB
    return result;
}

std::string file_bytes(const fs::path& path) {
    std::ifstream in(path, std::ios::binary);
    return std::string(std::istreambuf_iterator<char>(in), std::istreambuf_iterator<char>());
}

bool parse(int argc, char** argv, options& o) {
    std::vector<std::string> rest;
    for (int i = 1; i < argc; ++i) {
        const std::string a = argv[i];
        if (a == "--rounds" && i + 1 < argc) {
            o.rounds = std::max(1, std::atoi(argv[++i]));
        } else if (a == "--one-core") {
            o.one_core = true;
        } else if (a == "--wine") {
            o.wine = true;
        } else if (a == "--modes" && i + 1 < argc) {
            o.modes = split(argv[++i], ',');
        } else {
            rest.push_back(a);
        }
    }
    if (rest.size() < 3) {
        return false;
    }
    o.baseline = rest[0];
    o.current = rest[1];
    for (size_t i = 2; i < rest.size(); ++i) {
        fs::path folder = fs::absolute(rest[i]).lexically_normal();
        o.folders.push_back(folder.has_filename() ? folder : folder.parent_path());
    }
    return true;
}

}  // namespace

int main(int argc, char** argv) {
    options o;
    if (!parse(argc, argv, o)) {
        std::fputs(
            "usage: compile_speed [--rounds N] [--one-core] [--wine] [--modes LIST] BASELINE NEW "
            "FOLDER...\n",
            stderr);
        return 2;
    }
    const work_folder work_dir("compile-speed");
    const fs::path& work = work_dir.path();
    std::printf("%s, best of %d, %s\n\n", o.wine ? "under wine" : "native", o.rounds,
                o.one_core ? "one core" : "all cores");
    std::printf(
        "| recording | size | frames | mode | baseline s | new s | new/baseline | baseline "
        "MPix/s | new MPix/s | baseline MB | new MB | bytes |\n");
    std::printf("|---|---|---|---|---|---|---|---|---|---|---|---|\n");
    bool all_same = true;
    for (const fs::path& folder : o.folders) {
        bench_capture r;
        if (!load_bench_capture(folder, r)) {
            std::fprintf(stderr, "compile_speed: %s is no capture folder\n", folder.c_str());
            return 1;
        }
        const double megapixels =
            static_cast<double>(r.width) * r.height * static_cast<double>(r.frames.size()) / 1e6;
        for (const std::string& mode : o.modes) {
            const fs::path baseline_out = work / "baseline.gif";
            const fs::path current_out = work / "new.gif";
            run_result best[2];
            bool ok = true;
            for (int round = 0; round < o.rounds && ok; ++round) {
                for (int which = 0; which < 2 && ok; ++which) {
                    const run_result t = run(o, which == 0 ? o.baseline : o.current, mode, r,
                                             which == 0 ? baseline_out : current_out);
                    ok = t.ok;
                    if (round == 0 || t.seconds < best[which].seconds) {
                        best[which].seconds = t.seconds;
                    }
                    best[which].peak_mb = std::max(best[which].peak_mb, t.peak_mb);
                }
            }
            const bool same = ok && file_bytes(baseline_out) == file_bytes(current_out);
            all_same = all_same && same;
            std::printf(
                "| %s | %dx%d | %llu | %s | %.2f | %.2f | %.2f | %.1f | %.1f | %.0f | %.0f | %s "
                "|\n",
                folder.filename().c_str(), r.width, r.height,
                static_cast<unsigned long long>(r.frames.size()), mode.c_str(), best[0].seconds,
                best[1].seconds, best[1].seconds / best[0].seconds, megapixels / best[0].seconds,
                megapixels / best[1].seconds, best[0].peak_mb, best[1].peak_mb,
                !ok    ? "FAILED"
                : same ? "same"
                       : "DIFFER");
            std::fflush(stdout);
        }
    }
    return all_same ? 0 : 1;
}
