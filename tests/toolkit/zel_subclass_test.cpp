/*
 * Checks how existing controls are taken over by zel_window objects: attach and attach_dlg_item
 * route a control's messages through the object, which either handles them or leaves them to the
 * control's own procedure. Other tests read the program's own PE import directory to see how
 * comctl32 functions are imported. They also check what happens to an attached child when its
 * parent is destroyed, which id a child created with id 0 gets, and that a class mismatch in
 * attach_dlg_item ends the program.
 */
#include <gtest/gtest.h>

#include <cstdint>
#include <set>

#include "tests/toolkit/recording_window.h"
#include "toolkit/zel_window.h"

namespace {

// The id travels in the HMENU argument; widening it through INT_PTR gives a defined cast from int
// to a pointer.
HWND make_child(HWND parent, const wchar_t* window_class, int id) {
    return CreateWindowExW(0, window_class, L"", WS_CHILD | WS_VISIBLE, 0, 0, 80, 24, parent,
                           reinterpret_cast<HMENU>(static_cast<INT_PTR>(id)), nullptr, nullptr);
}

// A window object that names the platform class of the control it takes over.
class named_window : public recording_window {
  public:
    // Only the pointer is kept, so the name must outlive the object; null is allowed and is one of
    // the death cases below.
    explicit named_window(const wchar_t* name) : name_(name) {}
    const wchar_t* class_name() override { return name_; }

  private:
    const wchar_t* name_;
};

// The ordinals this program imports from comctl32.dll, read from its own import directory;
// a name import shows up as 0.
std::multiset<uint16_t> comctl32_imports() {
    // The executable's module handle is its load address, so header fields given as RVAs are added
    // to base.
    const auto* base = reinterpret_cast<const uint8_t*>(GetModuleHandleW(nullptr));
    const auto* dos = reinterpret_cast<const IMAGE_DOS_HEADER*>(base);
    // The headers are read in their 64-bit layout, so this walk fits only a 64-bit build.
    const auto* nt = reinterpret_cast<const IMAGE_NT_HEADERS64*>(base + dos->e_lfanew);
    const IMAGE_DATA_DIRECTORY& dir =
        nt->OptionalHeader.DataDirectory[IMAGE_DIRECTORY_ENTRY_IMPORT];
    std::multiset<uint16_t> ordinals;
    // The descriptor array ends at the first entry whose Name is 0.
    for (auto* d = reinterpret_cast<const IMAGE_IMPORT_DESCRIPTOR*>(base + dir.VirtualAddress);
         d->Name != 0; ++d) {
        // The comparison ignores case because a DLL name may be recorded in any case.
        if (lstrcmpiA(reinterpret_cast<const char*>(base + d->Name), "comctl32.dll") != 0) {
            continue;
        }
        // OriginalFirstThunk is the lookup table, which still holds ordinals and name offsets
        // after the loader fills the address table.
        for (auto* t = reinterpret_cast<const IMAGE_THUNK_DATA64*>(base + d->OriginalFirstThunk);
             t->u1.AddressOfData != 0; ++t) {
            // Ordinal imports keep their 16-bit ordinal. Any name import is counted as 0, so it
            // fails the comparison in the test below.
            ordinals.insert(IMAGE_SNAP_BY_ORDINAL64(t->u1.Ordinal)
                                ? static_cast<uint16_t>(IMAGE_ORDINAL64(t->u1.Ordinal))
                                : 0);
        }
    }
    return ordinals;
}

class zel_subclass_test : public testing::Test {
  protected:
    void SetUp() override { ASSERT_TRUE(create_test_window(parent, &test_rect)); }
    recording_window parent;
};

}  // namespace

TEST(zel_subclass, the_subclass_functions_are_imported_by_ordinal) {
    // Comparing multisets means a duplicate import or any extra one also fails the check.
    EXPECT_EQ(comctl32_imports(), (std::multiset<uint16_t>{410, 413}));
}

TEST_F(zel_subclass_test, an_attached_control_sends_its_messages_through_the_object) {
    HWND control = make_child(parent.handle, L"STATIC", 5);
    ASSERT_TRUE(control);
    recording_window child;
    child.attach(control);
    // attach on an existing control subclasses it rather than creating a window, and counts one
    // attachment.
    EXPECT_TRUE(child.subclassed);
    EXPECT_FALSE(child.created);
    EXPECT_EQ(child.attached_count, 1);

    // Unhandled: the control's own procedure stores the text.
    SendMessageW(control, WM_SETTEXT, 0, reinterpret_cast<LPARAM>(L"hello"));
    // The object saw WM_SETTEXT but left it unhandled, so the control's procedure stored the five
    // characters.
    EXPECT_EQ(child.count_of(WM_SETTEXT), 1u);
    EXPECT_EQ(GetWindowTextLengthW(control), 5);
    // Handled: the control never sees it.
    child.answers[WM_SETTEXT] = {true, TRUE, true};
    SendMessageW(control, WM_SETTEXT, 0, reinterpret_cast<LPARAM>(L"ignored"));
    // The text length is still 5, which shows the handled message never reached the control's
    // procedure.
    EXPECT_EQ(GetWindowTextLengthW(control), 5);

    // Destroying the object destroys only the control; the parent lives on.
    child.destroy();
    EXPECT_TRUE(child.destroyed);
    EXPECT_FALSE(IsWindow(control));
    EXPECT_TRUE(IsWindow(parent.handle));
}

TEST_F(zel_subclass_test, a_dialog_item_is_taken_over_by_its_id_and_class) {
    HWND control = make_child(parent.handle, L"BUTTON", 9);
    ASSERT_TRUE(control);
    // The object names "Button" and the control was created as "BUTTON", so the class match
    // ignores case.
    named_window button(L"Button");
    button.attach_dlg_item(parent.handle, 9);
    EXPECT_EQ(button.handle, control);
    EXPECT_TRUE(button.subclassed);
    EXPECT_EQ(button.attached_count, 1);
    // A button-specific message reaches the object, which shows the subclass is in place.
    SendMessageW(control, BM_SETSTATE, TRUE, 0);
    EXPECT_EQ(button.count_of(BM_SETSTATE), 1u);
}

// Destroying the parent takes the attached child along; the child's object then has nothing
// left to destroy.
TEST_F(zel_subclass_test, a_child_destroyed_with_its_parent_is_marked_destroyed) {
    recording_window child;
    child.attach(make_child(parent.handle, L"STATIC", 5));
    // Destroying the parent also destroys its children, so the child's object gets WM_DESTROY once
    // and marks itself destroyed.
    parent.destroy();
    EXPECT_TRUE(child.destroyed);
    EXPECT_EQ(child.count_of(WM_DESTROY), 1u);
}

TEST_F(zel_subclass_test, a_child_created_without_an_id_gets_its_handle_as_id) {
    // Created with id 0. The check below expects its id to be the low 32 bits of its handle.
    HWND without_id = make_child(parent.handle, L"STATIC", 0);
    HWND with_id = make_child(parent.handle, L"STATIC", 12);
    ASSERT_TRUE(without_id && with_id);
    EXPECT_EQ(GetWindowLongW(without_id, GWL_ID),
              static_cast<LONG>(static_cast<uint32_t>(reinterpret_cast<uintptr_t>(without_id))));
    EXPECT_EQ(GetWindowLongW(with_id, GWL_ID), 12);
}

// Taking over a control of another class, or without naming one, is a programming error.
TEST_F(zel_subclass_test, a_dialog_item_of_another_class_stops_the_program) {
    // Case alone is not a mismatch (see the test above), but a shorter name, a longer name, or no
    // name must all fail the requirement.
    make_child(parent.handle, L"BUTTON", 9);
    for (const wchar_t* expected :
         {L"BUTTON", L"Butto", L"Button2", static_cast<const wchar_t*>(nullptr)}) {
        named_window control(expected);
        EXPECT_DEATH(control.attach_dlg_item(parent.handle, 9), "requirement failed");
    }
}
