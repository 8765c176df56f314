// A frame's work cut into jobs that may run on several threads at once: the mapping in bands
// of rows, the splits of the palette's larger boxes, the means of its leaves. The encoders run
// the jobs one after another; the compilation's pipeline lets its idle threads take some.
#pragma once

#include <cstdint>

class nearest_colour_grid;
struct colour_tree;

// One job: context as given to share, the job's number, and the nearest-colour answers of the
// thread that runs it.
using shared_job = void (*)(void* context, uint32_t job, nearest_colour_grid& grid);

class work_sharing {
  public:
    // Runs job(context, k, grid) for every k below count, in any order and on any threads, and
    // returns once all have run. When `tree` is given, each thread's grid is started on it
    // before its first job of this call.
    virtual void share(uint32_t count, shared_job job, void* context, const colour_tree* tree) = 0;
    // Whether any other thread may take jobs: work cut into jobs only to be shared (and some of
    // it, done ahead, perhaps in vain) is not worth cutting for one thread.
    virtual bool has_helpers() const = 0;

  protected:
    ~work_sharing() = default;
};
