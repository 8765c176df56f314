// The compilation's frames spread over threads, with the bytes one thread would write. Each
// frame goes through four steps:
//
//   read    in order, on the caller's thread: its index line taken and its frame file opened;
//           then, on any thread, the file read and its pixels converted
//   plan    what needs nothing of the frames before but their sources (gif_encoder.h): the
//           compact stream's changed rectangle and palette, a dithered frame's palette and,
//           where there are other threads, its nearest-colour lists
//   encode  in order, on the caller's thread: the progress, then the rest of the frame (the
//           palette where it waits for what the frame before left on screen, the mapping or
//           dithering) into an index plane; its larger palette splits, its leaves' means and
//           its mapping's bands of rows are shared out as jobs (work_sharing.h)
//   write   in order, one frame at a time: the LZW coding and the image's bytes
//
// Worker threads (one fewer than the processors, at most three; none on one) take whatever
// step is ready, shared jobs first, as the caller's thread waits for them; the caller's thread
// too reads and plans while it waits for its next frame, and writes while it waits for a plane.
// A worker writing a frame takes up shared jobs between sub-blocks.
//
// Between the steps are fixed rings: two frame slots (the frame being encoded and one read ahead;
// four for the compact stream, whose frames are compared with the one before) and three index
// planes (the frame being encoded, the one the compact stream holds back, one being written); a
// step that finds its ring full waits, or helps empty it. Every slot, plane and nearest-colour grid
// comes from the sink on the caller's thread before the threads start, so the memory is fixed
// whatever the number of frames, and running out of it is the caller's failure. The workers take
// nothing from the heap (opening a file, which makes path strings, is the caller's thread's);
// should one still fail with an exception (recording why a read or a write failed takes memory),
// the caller's thread throws it again.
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
