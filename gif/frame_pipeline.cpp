#include "gif/frame_pipeline.h"

#include <algorithm>
#include <atomic>
#include <condition_variable>
#include <cstdint>
#include <exception>
#include <mutex>
#include <span>
#include <system_error>
#include <thread>

#include "gif/bgrx_pixels.h"
#include "gif/capture_format.h"
#include "gif/compact_encoder.h"
#include "gif/compile.h"
#include "gif/failure_reason.h"
#include "gif/frame_delays.h"
#include "gif/frame_file.h"
#include "gif/gif_encoder.h"
#include "gif/gif_file_writer.h"
#include "gif/nearest_colour.h"
#include "gif/processors.h"
#include "gif/sink_block.h"
#include "text/require.h"
#include "text/text.h"

namespace {

constexpr size_t max_slots = 4;
constexpr int plane_count = 3;
// Frames put and not written yet: one per plane, and a compact stream's blank image, which has
// none.
constexpr int queue_size = plane_count + 1;
constexpr unsigned max_workers = 3;
// A frame's pixels are read into memory that starts on a page boundary. In the file they start
// 54 bytes into a page, and the system's copy out of its file cache took nearly three times as
// long when the memory started 1 to 12 bytes further into its page (Linux's copy on our bench's
// AMD processor, under Wine too): as a large block of Wine's heap does, 64 bytes in.
constexpr size_t page_bytes = 4096;

// A slot goes free → opening → opened (both on the caller's thread) → reading → read →
// planning → ready, or to failed; a frame that plans nothing ahead goes from reading to ready,
// one left out from opening to ready.
enum class slot_state { free, opening, opened, reading, read, planning, ready, failed };

// One frame of the index on its way.
struct frame_slot {
    slot_state state = slot_state::free;
    uint32_t frame_number = 0;  // from 1
    bool shown = false;         // false: too short to show, its time goes to the next frame
    uint16_t delay_cs = 0;
    index_line line;
    // The compact stream's frame shown before, which this one is compared with; the caller's
    // thread keeps it until it has encoded this one.
    const frame_slot* compared_with = nullptr;
    std::string reason;          // why it failed
    frame_file file;             // opened by the caller's thread, read by any
    sink_block<uint8_t> pixels;  // as read (blue, green, red, x), then red, green, blue, 0
    frame_plan plan;
    // A dithered frame's nearest colours, filled ahead for its pixels' colours by the plan
    // step; the default stream's dithering only.
    nearest_colour_grid grid;
};

struct queued_frame {
    encoded_frame frame;
    int plane = -1;  // the plane its indices are in; -1 for none
};

// Jobs of the frame being encoded (work_sharing.h) that other threads may take.
struct shared_jobs {
    shared_job job = nullptr;
    void* context = nullptr;
    const colour_tree* tree = nullptr;  // the grids are started on it, when given
    uint32_t count = 0;
    // Jobs front .. back - 1 are not taken yet. The caller's thread takes them from the front,
    // helpers from the back, so each thread works on a run of neighbouring jobs (neighbouring
    // rows have like colours, and each thread fills its own grid for them).
    uint32_t front = 0;
    uint32_t back = 0;
    uint32_t done = 0;
    uint32_t generation = 0;  // one per share call: a grid started on another must start again
};

enum task_kind : unsigned {
    no_task = 0,
    read_task = 1,
    plan_task = 2,
    write_task = 4,
    shared_task = 8,
};

struct task {
    task_kind kind = no_task;
    frame_slot* slot = nullptr;  // read, plan
    uint32_t job = 0;            // shared
};

// A thread's own nearest-colour answers, for the shared jobs it takes up.
struct helper_grid {
    nearest_colour_grid grid;
    uint32_t generation = 0;  // the share call it was started for
};

class frame_pipeline final : public frame_outlet {
  public:
    frame_pipeline(const compile_options& options, const std::string& index_text,
                   gif_encoder& encoder, compact_encoder& compact, writer& sink);
    // Stops and joins the workers, also when the caller's thread leaves by an exception.
    ~frame_pipeline();
    frame_pipeline(const frame_pipeline&) = delete;
    frame_pipeline& operator=(const frame_pipeline&) = delete;

    bool run(compile_progress* progress, std::string* reason);

    uint8_t* next_plane() override;
    void share(uint32_t count, shared_job job, void* context, const colour_tree* tree) override;
    bool has_helpers() const override { return workers_started_ > 0; }
    void put(const encoded_frame& frame) override;

    // Runs shared jobs while any is left; the lock is held on entry and exit.
    void help_share(std::unique_lock<std::mutex>& lock, helper_grid& helper);
    std::atomic<bool> jobs_offered{false};
    std::mutex mutex;  // guards the state of slots, planes, queue, shared jobs and the flags below

  private:
    void work(helper_grid& helper);
    task claim(unsigned kinds);
    task claim_ready(unsigned kinds);
    // `helper` is the grid of a worker, for shared jobs; the caller's thread takes none here.
    void run_task(std::unique_lock<std::mutex>& lock, const task& t, helper_grid* helper);
    bool open_frames(std::unique_lock<std::mutex>& lock);
    bool read_frame(frame_slot& slot);
    void plan(frame_slot& slot);
    void write_next(helper_grid* helper);
    void write_or_wait(std::unique_lock<std::mutex>& lock);
    frame_slot* frame_ready(uint32_t number);
    void release(frame_slot* slot);
    void stop();
    // True once the pipeline stops (a worker failed) and no step runs any more: the caller's
    // thread then goes on without waiting and leaves. The lock is held.
    bool idle_stopped() const { return stopping_ && busy_ == 0; }

    const compile_options& options_;
    gif_encoder& encoder_;  // the stream's: compact_.work for the compact one
    compact_encoder& compact_;
    writer& sink_;
    const bool plans_ahead_;  // the palette is made in the plan step
    // On one processor everything runs on the caller's thread: a worker would only take turns
    // with it.
    const unsigned workers_wanted_;
    // Only while another thread can do it as the caller's thread dithers: on one processor,
    // filling the cells of every pixel ahead is a pass that the dithering's lookups do not need.
    bool fills_grids_ahead() const {
        return options_.dither && !options_.compact && workers_wanted_ > 0;
    }

    frame_slot slot_store_[max_slots];
    // The slots in use: two (one encoded, one read ahead), or four for the compact stream,
    // which keeps the frame before and reads two ahead: its frames take so little encoding
    // that with one read ahead the threads mostly wait for each other. A third slot gains
    // nothing measurable for the other streams and costs 8 MB at 1920 × 1080.
    std::span<frame_slot> slots_;
    sink_block<uint8_t> planes_[plane_count];
    bool plane_used_[plane_count] = {};
    queued_frame queue_[queue_size];
    int queue_first_ = 0;
    int queue_count_ = 0;
    shared_jobs shared_;
    helper_grid helpers_[max_workers];

    index_reader lines_;
    frame_delays delays_;
    uint32_t frames_claimed_ = 0;
    bool lines_done_ = false;
    bool reading_failed_ = false;
    const frame_slot* last_shown_ = nullptr;
    bool planning_ = false;  // one plan at a time: they share the scratch buffer
    bool writing_ = false;   // one write at a time, in order
    bool stopping_ = false;
    int busy_ = 0;  // steps claimed and not done
    std::exception_ptr thread_failure_;
    std::atomic<bool> write_failed_{false};

    std::condition_variable changed_;
    std::thread workers_[max_workers];
    unsigned workers_started_ = 0;
};

// Bytes for the frame being written, passed on to the encoder's output; in between, its
// thread takes up any shared jobs offered, so the caller's thread does not wait for them while
// a long frame is written.
class lending_sink final : public GifWriterCb {
  public:
    lending_sink(GifWriterCb& out, frame_pipeline& pipeline, helper_grid& helper)
        : out_(out), pipeline_(pipeline), helper_(helper) {}
    void write(const void* bytes, size_t count) override {
        if (pipeline_.jobs_offered.load(std::memory_order_relaxed)) {
            std::unique_lock<std::mutex> lock(pipeline_.mutex);
            pipeline_.help_share(lock, helper_);
        }
        out_.write(bytes, count);
    }
    void* allocate(size_t bytes) override { return out_.allocate(bytes); }
    void deallocate(void* block) override { out_.deallocate(block); }

  private:
    GifWriterCb& out_;
    frame_pipeline& pipeline_;
    helper_grid& helper_;
};

frame_pipeline::frame_pipeline(const compile_options& options, const std::string& index_text,
                               gif_encoder& encoder, compact_encoder& compact, writer& sink)
    : options_(options),
      encoder_(options.compact ? compact.work : encoder),
      compact_(compact),
      sink_(sink),
      plans_ahead_(options.compact || options.dither),
      workers_wanted_(std::min(usable_processors() - 1, max_workers)),
      slots_(slot_store_, options.compact ? 4 : 2),
      lines_(index_text) {
    for (frame_slot& slot : slots_) {
        slot.pixels.obtain(sink, encoder_.byte_count, page_bytes);
        if (fills_grids_ahead()) {
            slot.grid.obtain(sink);
        }
    }
    for (sink_block<uint8_t>& plane : planes_) {
        plane.obtain(sink, encoder_.pixel_count);
    }
    for (unsigned w = 0; w < workers_wanted_; ++w) {
        helpers_[w].grid.obtain(sink);
    }
    try {
        for (; workers_started_ < workers_wanted_; ++workers_started_) {
            const unsigned w = workers_started_;
            workers_[w] = std::thread([this, w] { work(helpers_[w]); });
        }
    } catch (const std::system_error&) {
        // Fewer workers, or none: the caller's thread takes every step it waits for.
    }
}

frame_pipeline::~frame_pipeline() {
    stop();
    for (std::thread& worker : workers_) {
        if (worker.joinable()) {
            worker.join();
        }
    }
}

void frame_pipeline::stop() {
    std::lock_guard<std::mutex> lock(mutex);
    stopping_ = true;
    changed_.notify_all();
}

// The most useful step that is ready, of the kinds asked for: a job the caller's thread has
// shared out, then the next plan, then reading on, then writing.
task frame_pipeline::claim(unsigned kinds) {
    task t = claim_ready(kinds);
    busy_ += t.kind != no_task;
    return t;
}

task frame_pipeline::claim_ready(unsigned kinds) {
    task t;
    if (stopping_) {
        return t;
    }
    if ((kinds & shared_task) && shared_.front < shared_.back) {
        t.kind = shared_task;
        t.job = --shared_.back;
        return t;
    }
    if ((kinds & plan_task) && !planning_) {
        frame_slot* first = nullptr;
        for (frame_slot& slot : slots_) {
            // The frame compared with is put in order by its own plan.
            const bool compared_ready =
                slot.compared_with == nullptr || slot.compared_with->state == slot_state::ready;
            if (slot.state == slot_state::read && compared_ready &&
                (first == nullptr || slot.frame_number < first->frame_number)) {
                first = &slot;
            }
        }
        if (first != nullptr) {
            first->state = slot_state::planning;
            planning_ = true;
            t.kind = plan_task;
            t.slot = first;
            return t;
        }
    }
    if (kinds & read_task) {
        for (frame_slot& slot : slots_) {
            if (slot.state == slot_state::opened) {
                slot.state = slot_state::reading;
                t.kind = read_task;
                t.slot = &slot;
                return t;
            }
        }
    }
    if ((kinds & write_task) && !writing_ && queue_count_ > 0) {
        writing_ = true;
        t.kind = write_task;
    }
    return t;
}

// Takes the next index lines into the free slots and opens their frame files. Only the
// caller's thread does it: opening a file makes strings of its path, and the other threads
// take nothing from the heap. The lock is held on entry and exit; true when it was let go
// meanwhile (and so anything may have changed).
bool frame_pipeline::open_frames(std::unique_lock<std::mutex>& lock) {
    bool unlocked = false;
    for (frame_slot& slot : slots_) {
        if (lines_done_ || reading_failed_ || stopping_) {
            break;
        }
        if (slot.state != slot_state::free) {
            continue;
        }
        if (!lines_.next(slot.line)) {
            lines_done_ = true;
            break;
        }
        slot.frame_number = ++frames_claimed_;
        slot.shown = delays_.take(slot.line.duration_us, lines_.at_end(), slot.delay_cs);
        slot.compared_with = options_.compact && slot.shown ? last_shown_ : nullptr;
        if (slot.shown) {
            last_shown_ = &slot;
        }
        slot.state = slot_state::opening;
        lock.unlock();
        const std::wstring name = frame_file_in_folder(slot.line.name);
        bool opened = !name.empty();
        if (!opened) {
            set_reason(&slot.reason, options_.folder + index_file_name,
                       format_string("line %lu names no frame file", slot.frame_number));
        } else {
            slot.file.close();  // a slot's file is closed once read; this is for the failed one
            opened = slot.file.open(options_.folder + name, &slot.reason);
        }
        // A frame left out is never shown: it must be there and hold a frame, but its pixels
        // are not read (often a quarter of a fast recording's frames).
        const bool checked_only = opened && !slot.shown;
        if (checked_only) {
            opened = slot.file.holds_pixels(encoder_.byte_count, &slot.reason);
            slot.file.close();
        }
        lock.lock();
        unlocked = true;
        slot.state = !opened        ? slot_state::failed
                     : checked_only ? slot_state::ready
                                    : slot_state::opened;
        reading_failed_ = reading_failed_ || !opened;  // no frame after a failed one is needed
        changed_.notify_all();
    }
    return unlocked;
}

// Runs a claimed step without the lock and marks it done.
void frame_pipeline::run_task(std::unique_lock<std::mutex>& lock, const task& t,
                              helper_grid* helper) {
    switch (t.kind) {
        case read_task: {
            lock.unlock();
            const bool read = read_frame(*t.slot);
            lock.lock();
            t.slot->state = !read          ? slot_state::failed
                            : plans_ahead_ ? slot_state::read
                                           : slot_state::ready;
            reading_failed_ = reading_failed_ || !read;  // no frame after a failed one is needed
            break;
        }
        case plan_task:
            lock.unlock();
            plan(*t.slot);
            lock.lock();
            t.slot->state = slot_state::ready;
            planning_ = false;
            break;
        case write_task:
            lock.unlock();
            write_next(helper);
            lock.lock();
            if (queue_[queue_first_].plane >= 0) {
                plane_used_[queue_[queue_first_].plane] = false;
            }
            queue_first_ = (queue_first_ + 1) % queue_size;
            --queue_count_;
            writing_ = false;
            break;
        case shared_task: {
            const shared_jobs jobs = shared_;
            REQUIRE(helper != nullptr);  // shared jobs are the workers' to take
            if (jobs.tree != nullptr && helper->generation != jobs.generation) {
                helper->grid.start_frame(*jobs.tree);
                helper->generation = jobs.generation;
            }
            lock.unlock();
            jobs.job(jobs.context, t.job, helper->grid);
            lock.lock();
            ++shared_.done;
            break;
        }
        case no_task:
            return;
    }
    --busy_;
    changed_.notify_all();
}

void frame_pipeline::work(helper_grid& helper) {
    std::unique_lock<std::mutex> lock(mutex);
    try {
        for (;;) {
            task t;
            changed_.wait(lock, [&] {
                t = claim(read_task | plan_task | write_task | shared_task);
                return stopping_ || t.kind != no_task;
            });
            if (t.kind == no_task) {
                return;  // stopping
            }
            run_task(lock, t, &helper);
        }
    } catch (...) {
        if (!lock.owns_lock()) {
            lock.lock();
        }
        thread_failure_ = std::current_exception();
        stopping_ = true;
        --busy_;  // the step it was running is given up
        changed_.notify_all();
    }
}

void frame_pipeline::help_share(std::unique_lock<std::mutex>& lock, helper_grid& helper) {
    for (task t = claim(shared_task); t.kind != no_task; t = claim(shared_task)) {
        run_task(lock, t, &helper);
    }
}

bool frame_pipeline::read_frame(frame_slot& slot) {
    const bool read = slot.file.read_pixels(
        slot.pixels.get(), static_cast<uint32_t>(encoder_.byte_count), &slot.reason);
    slot.file.close();
    if (!read) {
        return false;
    }
    if (!options_.compact) {
        bgrx_to_rgb0(slot.pixels.get(), encoder_.byte_count);  // the compact plan turns its own
    }
    if (!plans_ahead_) {
        plan(slot);  // nothing to make ahead: the plan only says so
    }
    return true;
}

// The scratch buffer is the plans' in the modes that make them; the default stream without
// dithering makes its palette when it encodes, on the caller's thread.
void frame_pipeline::plan(frame_slot& slot) {
    uint8_t* const scratch = encoder_.scratch.get();
    if (options_.compact) {
        const uint8_t* before =
            slot.compared_with != nullptr ? slot.compared_with->pixels.get() : nullptr;
        plan_compact_file_frame(compact_, scratch, before, slot.pixels.get(), options_.depth,
                                slot.plan);
    } else {
        plan_frame(encoder_, scratch, slot.pixels.get(), options_.depth, options_.dither,
                   slot.plan);
    }
    // The dithering's serial loop on the caller's thread then finds most lists made: its
    // levels stay near the source colours, or stray where the frame before's did.
    if (fills_grids_ahead() && slot.plan.palette_made) {
        slot.grid.start_frame(slot.plan.tree);
        slot.grid.fill_cells(slot.pixels.get(), encoder_.pixel_count);
        slot.grid.fill_cells_used_before();
        slot.plan.grid = &slot.grid;
    }
}

// A worker writes through a lending_sink; the caller's thread, which shares the jobs, writes
// only while it has none out.
void frame_pipeline::write_next(helper_grid* helper) {
    const encoded_frame& frame = queue_[queue_first_].frame;
    if (helper != nullptr) {
        lending_sink lending(encoder_.output, *this, *helper);
        write_image(lending, encoder_.dictionary, encoder_.transparent_index, frame);
    } else {
        write_image(encoder_.output, encoder_.dictionary, encoder_.transparent_index, frame);
    }
    encoder_.output.flush();
    if (!sink_.ok) {
        write_failed_ = true;
    }
}

// While the caller's thread waits for the writing to go on: writes the next frame itself when
// no other thread is writing, else waits for a change. The lock is held on entry and exit.
void frame_pipeline::write_or_wait(std::unique_lock<std::mutex>& lock) {
    const task t = claim(write_task);
    if (t.kind != no_task) {
        run_task(lock, t, nullptr);
    } else {
        changed_.wait(lock);
    }
}

uint8_t* frame_pipeline::next_plane() {
    std::unique_lock<std::mutex> lock(mutex);
    for (;;) {
        for (int p = 0; p < plane_count; ++p) {
            if (!plane_used_[p]) {
                plane_used_[p] = true;
                return planes_[p].get();
            }
        }
        if (idle_stopped()) {
            return planes_[0].get();  // nothing is written any more
        }
        write_or_wait(lock);
    }
}

void frame_pipeline::share(uint32_t count, shared_job job, void* context, const colour_tree* tree) {
    nearest_colour_grid& grid = encoder_.nearest;  // the caller's thread's
    if (tree != nullptr) {
        grid.start_frame(*tree);
    }
    if (count < 2 || workers_started_ == 0) {
        for (uint32_t k = 0; k < count; ++k) {
            job(context, k, grid);
        }
        return;
    }
    std::unique_lock<std::mutex> lock(mutex);
    shared_.job = job;
    shared_.context = context;
    shared_.tree = tree;
    shared_.count = count;
    shared_.front = 0;
    shared_.back = count;
    shared_.done = 0;
    ++shared_.generation;
    jobs_offered.store(true, std::memory_order_relaxed);
    changed_.notify_all();
    while (shared_.front < shared_.back) {
        const uint32_t k = shared_.front++;
        lock.unlock();
        job(context, k, grid);
        lock.lock();
        ++shared_.done;
    }
    jobs_offered.store(false, std::memory_order_relaxed);
    changed_.wait(lock, [&] { return shared_.done == shared_.count || idle_stopped(); });
    shared_.count = 0;
    shared_.front = 0;
    shared_.back = 0;
}

void frame_pipeline::put(const encoded_frame& frame) {
    int plane = -1;
    for (int p = 0; p < plane_count; ++p) {
        const uint8_t* first = planes_[p].get();
        if (frame.indices >= first && frame.indices < first + encoder_.pixel_count) {
            plane = p;
        }
    }
    std::unique_lock<std::mutex> lock(mutex);
    while (queue_count_ == queue_size && !idle_stopped()) {
        write_or_wait(lock);
    }
    if (stopping_) {
        return;
    }
    queued_frame& queued = queue_[(queue_first_ + queue_count_) % queue_size];
    queued.frame = frame;
    queued.plane = plane;
    ++queue_count_;
    changed_.notify_all();
}

// The slot of frame `number` once it can be encoded (or has failed); null when the index has
// no such frame, or a worker failed. Reads and plans while it waits.
frame_slot* frame_pipeline::frame_ready(uint32_t number) {
    std::unique_lock<std::mutex> lock(mutex);
    for (;;) {
        if (idle_stopped()) {
            return nullptr;
        }
        // The slot freed by the frame before is opened first, even when this frame is ready:
        // the other threads read ahead into it while this one encodes.
        if (open_frames(lock)) {
            continue;  // look again: a frame may have become ready meanwhile
        }
        for (frame_slot& slot : slots_) {
            if (slot.frame_number == number &&
                (slot.state == slot_state::ready || slot.state == slot_state::failed)) {
                return &slot;
            }
        }
        if (lines_done_ && frames_claimed_ < number) {
            return nullptr;
        }
        const task t = claim(read_task | plan_task);
        if (t.kind != no_task) {
            run_task(lock, t, nullptr);
        } else {
            changed_.wait(lock);
        }
    }
}

void frame_pipeline::release(frame_slot* slot) {
    if (slot != nullptr) {
        std::lock_guard<std::mutex> lock(mutex);
        slot->state = slot_state::free;
        slot->frame_number = 0;
        changed_.notify_all();
    }
}

bool frame_pipeline::run(compile_progress* progress, std::string* reason) {
    frame_slot* shown_before = nullptr;  // the compact stream's source before
    for (uint32_t number = 1; !write_failed_; ++number) {
        frame_slot* slot = frame_ready(number);
        if (slot == nullptr) {
            break;  // the index is used up, or a worker failed
        }
        if (slot->state == slot_state::failed) {
            if (reason != nullptr) {
                *reason = slot->reason;
            }
            return false;
        }
        if (progress != nullptr) {
            progress->on_frame(number, options_.expected_frames);
        }
        if (!slot->shown) {
            release(slot);
        } else if (options_.compact) {
            encode_planned_compact_frame(
                compact_, shown_before != nullptr ? shown_before->pixels.get() : nullptr,
                slot->pixels.get(), slot->delay_cs, options_.dither, slot->plan, *this);
            release(shown_before);
            shown_before = slot;
        } else {
            encode_planned_frame(encoder_, slot->pixels.get(), slot->delay_cs, options_.depth,
                                 options_.dither, slot->plan, *this);
            release(slot);
        }
    }
    if (options_.compact && !write_failed_) {
        put_held_frame(compact_, *this);
    }
    // Every frame written before the caller writes the trailer.
    std::unique_lock<std::mutex> lock(mutex);
    while (!idle_stopped() && (queue_count_ > 0 || writing_)) {
        write_or_wait(lock);
    }
    if (thread_failure_) {
        std::rethrow_exception(thread_failure_);
    }
    return !write_failed_;
}

}  // namespace

bool encode_frames(const compile_options& options, const std::string& index_text,
                   gif_encoder& encoder, compact_encoder& compact, writer& sink,
                   compile_progress* progress, std::string* reason) {
    frame_pipeline pipeline(options, index_text, encoder, compact, sink);
    return pipeline.run(progress, reason);
}
