// The encoder's only way out: where its bytes go and where its working memory comes from.
//
// write appends bytes to the output. A sink whose write fails remembers it in a flag of its own
// (`ok`, true until the first failure, then false for good) and skips every later write; the
// encoder never looks at that flag, its caller does, once per frame and after the trailer.
// allocate returns a zero-filled block that the caller owns until it hands it to deallocate.
// It never returns null: a sink that cannot get memory stops the program, or throws
// std::bad_alloc as operator new does (the encoder keeps every block in a sink_block, so the
// blocks go back as the exception passes).
#pragma once

#include <cstddef>
#include <cstdint>

class GifWriterCb {
  public:
    virtual void write(const void* bytes, size_t count) = 0;
    virtual void* allocate(size_t bytes) = 0;
    virtual void deallocate(void* block) = 0;

  protected:
    ~GifWriterCb() = default;  // the encoder borrows its sink and never deletes it
};

// One byte: most fields of the stream go out one write call each.
inline void write_byte(GifWriterCb& sink, uint8_t value) {
    sink.write(&value, 1);
}
