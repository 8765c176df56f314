// add_frame at depth 8, megapixels per second, one core. Sequences: (a) screen-like (flat UI
// and text, a small region changing per frame) and (b) photo-like (gradients and noise,
// every pixel changing), at 640 × 480 and 1920 × 1080, dithering off and on. Before timing,
// each benchmark checks on its first frames that the encoder writes the same bytes as the
// plain reference encoder of the tests, whose own speed is measured last, for the ratio.
//
//   build/native/bin/gif_bench
#include <benchmark/benchmark.h>

#include <cstdint>
#include <vector>

#include "gif/gif_encoder.h"
#include "tests/gif/encoding.h"
#include "tests/gif/memory_sink.h"
#include "tests/gif/reference_gif.h"
#include "tests/gif/test_frames.h"

namespace {

enum content { screen_like, photo_like };

// A ring of frames played over and over; consecutive frames differ as the content says (the
// step from the last back to the first only a little more for the screen).
std::vector<frame_pixels> frame_ring(content kind, uint32_t width_px, uint32_t height_px) {
    std::vector<frame_pixels> frames;
    const uint32_t count = kind == screen_like ? 12 : 6;
    for (uint32_t t = 0; t < count; ++t) {
        frames.push_back(kind == screen_like ? screen_frame(width_px, height_px, t)
                                             : photo_frame(width_px, height_px, t));
    }
    return frames;
}

void add_frame_throughput(benchmark::State& state, content kind) {
    const uint32_t width_px = static_cast<uint32_t>(state.range(0));
    const uint32_t height_px = static_cast<uint32_t>(state.range(1));
    const bool dither = state.range(2) != 0;
    const uint32_t depth = 8;
    const std::vector<frame_pixels> frames = frame_ring(kind, width_px, height_px);

    const std::vector<frame_pixels> first_two(frames.begin(), frames.begin() + 2);
    if (encode_frames(first_two, width_px, height_px, depth, dither).bytes !=
        encode_with_reference(first_two, width_px, height_px, depth, dither)) {
        state.SkipWithError("the output differs from the reference encoder's");
        return;
    }

    memory_sink sink;
    sink.keep_bytes = false;
    gif_encoder encoder;
    start_stream(encoder, sink, width_px, height_px);
    add_frame(encoder, frames.back().data(), 3, depth, dither);  // the ring's step into frame 0
    size_t next = 0;
    for (auto _ : state) {
        add_frame(encoder, frames[next].data(), 3, depth, dither);
        next = (next + 1) % frames.size();
    }
    const double pixels = static_cast<double>(width_px) * height_px;
    state.counters["MPix/s"] = benchmark::Counter(
        pixels * static_cast<double>(state.iterations()) / 1e6, benchmark::Counter::kIsRate);
    state.counters["bytes/frame"] =
        static_cast<double>(sink.written) / static_cast<double>(state.iterations() + 1);
}

// The plain reference encoder on the same frames, for the ratio.
void plain_reference_throughput(benchmark::State& state, content kind) {
    const uint32_t width_px = static_cast<uint32_t>(state.range(0));
    const uint32_t height_px = static_cast<uint32_t>(state.range(1));
    const bool dither = state.range(2) != 0;
    const std::vector<frame_pixels> frames = frame_ring(kind, width_px, height_px);
    reference_gif plain(width_px, height_px);
    plain.add_frame(frames.back().data(), 3, 8, dither);
    size_t next = 0;
    for (auto _ : state) {
        plain.add_frame(frames[next].data(), 3, 8, dither);
        next = (next + 1) % frames.size();
        plain.bytes.clear();
    }
    state.counters["MPix/s"] = benchmark::Counter(
        static_cast<double>(width_px) * height_px * static_cast<double>(state.iterations()) / 1e6,
        benchmark::Counter::kIsRate);
}

void sizes_and_modes(benchmark::internal::Benchmark* b) {
    b->ArgNames({"w", "h", "dither"});
    for (int64_t dither : {0, 1}) {
        b->Args({640, 480, dither});
        b->Args({1920, 1080, dither});
    }
}

}  // namespace

BENCHMARK_CAPTURE(add_frame_throughput, screen, screen_like)
    ->Apply(sizes_and_modes)
    ->Unit(benchmark::kMillisecond);
BENCHMARK_CAPTURE(add_frame_throughput, photo, photo_like)
    ->Apply(sizes_and_modes)
    ->Unit(benchmark::kMillisecond);

BENCHMARK_CAPTURE(plain_reference_throughput, screen, screen_like)
    ->ArgNames({"w", "h", "dither"})
    ->Args({640, 480, 0})
    ->Args({640, 480, 1})
    ->Unit(benchmark::kMillisecond);
BENCHMARK_CAPTURE(plain_reference_throughput, photo, photo_like)
    ->ArgNames({"w", "h", "dither"})
    ->Args({640, 480, 0})
    ->Args({640, 480, 1})
    ->Unit(benchmark::kMillisecond);

BENCHMARK_MAIN();
