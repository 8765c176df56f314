// The compilation's frames spread over threads, with the bytes one thread would write. Each
// frame goes through four steps:
//
//   read    its index line taken (in order), the frame file read and its pixels converted
//   plan    what needs nothing of the frames before but their sources (gif_encoder.h): the
//           compact stream's changed rectangle and palette, a dithered frame's palette
//   encode  in order, on the caller's thread: the progress, then the rest of the frame (the
//           palette where it waits for what the frame before left on screen, the mapping or
//           dithering) into an index plane; a frame's mapping is shared by rows
//   write   in order, one frame at a time: the LZW coding and the image's bytes
//
// Worker threads (one fewer than the processors, at least one, at most three) take whatever
// step is ready, the mapping first, as the caller's thread waits for it; the caller's thread
// too takes reading and planning while it waits for its next frame, and writing while it
// waits for a plane. A worker writing a frame takes up shared mapping between sub-blocks.
//
// Between the steps are fixed rings, in the manner of a multithreaded compressor's jobs: three
// frame slots (the frame being encoded, one read ahead, and the one the compact stream compares
// with) and three index planes (the frame being encoded, the one the compact stream holds back,
// one being written); a step that finds its ring full waits, or helps empty it. Every slot,
// plane and worker's nearest-colour grid comes from the sink on the caller's thread before the
// threads start, so the memory is fixed whatever the number of frames, and running out of it
// is the caller's failure. Reading a frame file makes small path strings; were even those to
// fail, the exception reaches the caller as if its own thread had thrown it.
#pragma once

#include <string>

class compact_encoder;
class compile_progress;
class gif_encoder;
class writer;
struct compile_options;

// Encodes every frame the index lists into the stream started in `encoder` (or, with
// options.compact, in `compact`), which writes through `sink`; the caller writes the trailer.
// False, with a reason, when a frame cannot be read; false, with the reason left to the caller,
// when sink.ok turns false.
bool encode_frames(const compile_options& options, const std::string& index_text,
                   gif_encoder& encoder, compact_encoder& compact, writer& sink,
                   compile_progress* progress, std::string* reason);
