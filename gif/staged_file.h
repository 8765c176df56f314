// The output of a compilation, written so that a failure never costs an earlier file: the bytes
// go to a temporary file beside the target, which is moved over the target in one step once it
// is complete. Until then the target keeps its bytes, and a temporary file that is not moved is
// removed again.
//
//   out.gif          the target, untouched until the move
//   out.gif.1.tmp    the bytes being written; ".2.tmp" and on when another compilation writes
//                    beside the same target at the same time
//
// The temporary name never matches "frame-*.bmp" or "index.txt", so a capture folder's clean-up
// and its index reader pass it by.
#pragma once

#include <string>

#include "diag/file_handle.h"

class staged_file {
  public:
    // file is the handle the bytes are written through; it must outlive this holder.
    explicit staged_file(file_handle& file) : file_(file) {}
    // Closes the file and removes the temporary file unless it was moved over the target.
    ~staged_file();
    staged_file(const staged_file&) = delete;
    staged_file& operator=(const staged_file&) = delete;

    // Creates a temporary file of a name nobody else holds, opened for writing without sharing.
    // False, with a reason naming the target, when none can be created.
    bool create(const std::wstring& target, std::string* reason);
    // Flushes and closes the file, then moves it over the target. False, with a reason naming
    // the target, when any step fails; the temporary file is then removed by the destructor.
    bool commit(std::string* reason);

  private:
    file_handle& file_;  // borrowed from the caller of the constructor
    std::wstring target_;
    std::wstring temporary_;  // empty until created, and again once moved
};
