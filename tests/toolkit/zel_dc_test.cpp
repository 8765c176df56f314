/*
 * Checks zel_memory_dc and zel_window_dc against the screen: which kind of bitmap create makes,
 * the extent and selection it leaves, the shared GDI counters each path moves, the fallback to a
 * DIB section when a compatible bitmap is refused, and the debug trace line written when a surface
 * that must succeed cannot be made. Counters are read before and after each call and compared as
 * differences, since the whole program shares them. debug_trace_catcher gathers OutputDebugStringA
 * text through a vectored exception handler.
 */
#include <gtest/gtest.h>

#include <string>
#include <vector>

#include "text/text.h"
#include "toolkit/zel_dc.h"

namespace {

// Too large for any surface: 40 GB of pixels.
constexpr int32_t refused_size = 100000;

// Seven counters in the order read_counters takes them: desktop found and missing, screen context
// taken and refused, compatible bitmap made and refused, DIB sections made.
struct counter_values {
    int32_t values[7];
};

counter_values read_counters() {
    const gdi_counters& c = shared_gdi_counters();
    // Each counter is loaded on its own, so the snapshot is not of one instant; the tests make no
    // other counted calls between snapshots.
    return {{c.desktop_found.load(), c.desktop_missing.load(), c.screen_dc_taken.load(),
             c.screen_dc_refused.load(), c.compatible_made.load(), c.compatible_refused.load(),
             c.dib_sections_made.load()}};
}

// How far each counter moved since `before`.
counter_values counted_since(const counter_values& before) {
    counter_values now = read_counters();
    for (int i = 0; i < 7; ++i) {
        now.values[i] -= before.values[i];
    }
    return now;
}

void expect_counted(const counter_values& moved, const counter_values& expected) {
    for (int i = 0; i < 7; ++i) {
        EXPECT_EQ(moved.values[i], expected.values[i]) << "counter " << i;
    }
}

void expect_extent(const zel_memory_dc& dc, LONG width, LONG height) {
    EXPECT_EQ(dc.extent.left, 0);
    EXPECT_EQ(dc.extent.top, 0);
    EXPECT_EQ(dc.extent.right, width);
    EXPECT_EQ(dc.extent.bottom, height);
}

// The seven counters as the diagnostic lines end.
std::string counters_line(const counter_values& c) {
    // Single spaces and a closing newline, the form a trace line ends with.
    return format_string("%ld %ld %ld %ld %ld %ld %ld\n", c.values[0], c.values[1], c.values[2],
                         c.values[3], c.values[4], c.values[5], c.values[6]);
}

// Lines sent to the debug trace while it lives: OutputDebugStringA raises
// DBG_PRINTEXCEPTION_C with the text, which a vectored handler sees first.
class debug_trace_catcher {
  public:
    // A first argument of 1 puts the handler at the head of the chain, before any other vectored
    // handler.
    debug_trace_catcher() { handler_ = AddVectoredExceptionHandler(1, catch_line); }
    ~debug_trace_catcher() {
        RemoveVectoredExceptionHandler(handler_);
        // The lines live in a function-local static shared by every catcher, so each catcher
        // empties it on the way out.
        lines().clear();
    }
    debug_trace_catcher(const debug_trace_catcher&) = delete;
    debug_trace_catcher& operator=(const debug_trace_catcher&) = delete;

    static std::vector<std::string>& lines() {
        // The handler is a plain function with no object, so it reaches the lines only through a
        // static.
        static std::vector<std::string> caught;
        return caught;
    }

  private:
    static LONG CALLBACK catch_line(EXCEPTION_POINTERS* info) {
        const EXCEPTION_RECORD* record = info->ExceptionRecord;
        // Any other exception goes on to the next handler.
        if (record->ExceptionCode != DBG_PRINTEXCEPTION_C || record->NumberParameters < 2) {
            return EXCEPTION_CONTINUE_SEARCH;
        }
        // The second parameter holds the address of the traced text.
        lines().emplace_back(reinterpret_cast<const char*>(record->ExceptionInformation[1]));
        // Execution resumes as though the exception had been handled, so OutputDebugStringA
        // returns normally.
        return EXCEPTION_CONTINUE_EXECUTION;
    }
    void* handler_;
};

class screen_dc_test : public testing::Test {
  protected:
    void SetUp() override {
        screen.handle = GetDC(nullptr);
        ASSERT_TRUE(screen.handle);
    }
    zel_window_dc screen;
};

}  // namespace

TEST_F(screen_dc_test, a_surface_is_selected_with_its_extent_whatever_the_kind_of_bitmap) {
    struct case_row {
        bool use_dib;
        counter_values counted;
    };
    // With a reference given, neither a desktop lookup nor a screen context is counted; only the
    // counter of the chosen bitmap kind moves: index 6 for a DIB section, index 4 for a compatible
    // bitmap.
    const case_row rows[] = {{true, {{0, 0, 0, 0, 0, 0, 1}}}, {false, {{0, 0, 0, 0, 1, 0, 0}}}};
    for (const case_row& row : rows) {
        SCOPED_TRACE(row.use_dib);
        const counter_values before = read_counters();
        zel_memory_dc dc;
        ASSERT_TRUE(dc.create(37, 23, screen.handle, row.use_dib, false));
        expect_counted(counted_since(before), row.counted);
        expect_extent(dc, 37, 23);
        // The new bitmap is the one selected into the memory context.
        EXPECT_EQ(GetCurrentObject(dc.handle, OBJ_BITMAP), dc.bitmap);
        const zel_hbitmap view(dc.bitmap);
        EXPECT_EQ(view.bits.bmWidth, 37);
        EXPECT_EQ(view.bits.bmHeight, 23);
    }
}

TEST_F(screen_dc_test, a_dib_section_is_32_bits_bottom_up_with_the_exact_masks) {
    zel_memory_dc dc;
    ASSERT_TRUE(dc.create(37, 23, screen.handle, true, false));
    EXPECT_EQ(zel_hbitmap(dc.bitmap).bits.bmBitsPixel, 32);
    DIBSECTION section{};
    ASSERT_EQ(GetObjectW(dc.bitmap, sizeof(section), &section), static_cast<int>(sizeof(section)));
    EXPECT_EQ(section.dsBmih.biHeight, 23);  // positive: rows bottom-up
    EXPECT_EQ(section.dsBmih.biCompression, static_cast<DWORD>(BI_BITFIELDS));
    // Red, green and blue masks in 8-bit fields, from the high byte down.
    EXPECT_EQ(section.dsBitfields[0], 0x00FF0000u);
    EXPECT_EQ(section.dsBitfields[1], 0x0000FF00u);
    EXPECT_EQ(section.dsBitfields[2], 0x000000FFu);
}

TEST(zel_memory_dc, without_a_reference_the_screen_context_is_borrowed_on_success_and_failure) {
    // Without a reference, size 8 succeeds and refused_size fails.
    for (const int32_t size : {8, refused_size}) {
        SCOPED_TRACE(size);
        const counter_values before = read_counters();
        zel_memory_dc dc;
        const bool fits = size != refused_size;
        EXPECT_EQ(dc.create(size, size, nullptr, true, false), fits);
        // The desktop lookup and the screen context are counted on both outcomes; a DIB section
        // only when it was made.
        expect_counted(counted_since(before), {{1, 0, 1, 0, 0, 0, fits ? 1 : 0}});
        EXPECT_EQ(dc.handle != nullptr, fits);
        EXPECT_EQ(dc.bitmap != nullptr, fits);
    }
}

// A compatible bitmap refuses more than 0x7FFFFFF rows; a DIB section of one column does not.
TEST_F(screen_dc_test, a_refused_compatible_bitmap_falls_back_to_a_32_bit_dib_section) {
    // One row more than 0x7FFFFFF.
    const int32_t rows = 0x8000000;
    const counter_values before = read_counters();
    zel_memory_dc dc;
    ASSERT_TRUE(dc.create(1, rows, screen.handle, false, false));
    // The compatible bitmap is counted refused, then the DIB section made.
    expect_counted(counted_since(before), {{0, 0, 0, 0, 0, 1, 1}});
    expect_extent(dc, 1, rows);
    EXPECT_EQ(zel_hbitmap(dc.bitmap).bits.bmBitsPixel, 32);
}

// The chosen reaction to a refused surface that must succeed: one line to the debug trace, then
// an empty holder and false, so the caller paints nothing. Each line holds the error code(s),
// the size, the reference given, the desktop window, the reference used and the counters.
TEST_F(screen_dc_test, a_refused_surface_that_must_succeed_writes_a_line_and_stays_empty) {
    // A context that was created and deleted, so create gets a reference it cannot use.
    HDC gone = CreateCompatibleDC(screen.handle);
    DeleteDC(gone);
    struct case_row {
        HDC reference;
        int32_t size;
        int fields_before_size;  // one error code, or the error and the compatible-bitmap error
    };
    // The lost reference gives one error code; the oversized surface gives the error and the
    // compatible-bitmap error.
    const case_row rows[] = {{gone, 6, 1}, {screen.handle, refused_size, 2}};
    for (const case_row& row : rows) {
        debug_trace_catcher trace;
        zel_memory_dc dc;
        EXPECT_FALSE(dc.create(row.size, row.size, row.reference, false, true));
        EXPECT_FALSE(dc.handle);
        EXPECT_FALSE(dc.bitmap);
        ASSERT_EQ(debug_trace_catcher::lines().size(), 1u);
        const std::string& line = debug_trace_catcher::lines()[0];
        unsigned long codes[2] = {};
        int used = 0;
        // %n marks where the codes and the comma after them end, so the rest is compared whole.
        const int scanned =
            row.fields_before_size == 1
                ? scan_string(line.c_str(), "%lu, %n", &codes[0], &used)
                : scan_string(line.c_str(), "%lu %lu, %n", &codes[0], &codes[1], &used);
        ASSERT_EQ(scanned, row.fields_before_size) << line;
        EXPECT_NE(codes[row.fields_before_size - 1], 0u) << line;
        // For the first row the rest reads "6 x 6, ", then the deleted context, a null desktop
        // window and the deleted context again, then the counters as read just after the failure.
        EXPECT_EQ(line.substr(static_cast<size_t>(used)),
                  format_string("%ld x %ld, %p %p %p, ", row.size, row.size, row.reference, nullptr,
                                row.reference) +
                      counters_line(read_counters()));
    }
}

TEST_F(screen_dc_test, release_deletes_context_and_bitmap_once_and_keeps_the_extent) {
    zel_memory_dc dc;
    ASSERT_TRUE(dc.create(5, 3, screen.handle, true, false));
    const HDC context = dc.handle;
    const HBITMAP bitmap = dc.bitmap;
    dc.release();
    // An object type of 0 means the handle no longer names a GDI object.
    EXPECT_EQ(GetObjectType(context), 0u);
    EXPECT_EQ(GetObjectType(bitmap), 0u);
    EXPECT_FALSE(dc.handle);
    EXPECT_FALSE(dc.bitmap);
    // A second release finds null handles and deletes nothing.
    dc.release();
    expect_extent(dc, 5, 3);
}

TEST(zel_window_dc, release_gives_the_screen_context_back_once) {
    zel_window_dc screen;
    screen.handle = GetDC(nullptr);
    ASSERT_TRUE(screen.handle);
    screen.release();
    EXPECT_FALSE(screen.handle);
    EXPECT_FALSE(screen.window);
    // Called again with a null handle.
    screen.release();
}
