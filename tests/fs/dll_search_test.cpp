// Once the search is restricted, a DLL beside the program is no longer found by name, while
// the system's own still are. Its own program: the restriction holds for the whole process.
#include <gtest/gtest.h>
#include <windows.h>

#include "fs/dll_search.h"

TEST(dll_search, after_the_restriction_only_system32_is_searched) {
    // Before: found beside the program, so the check below can tell the difference.
    HMODULE planted = LoadLibraryW(PLANTED_DLL);
    ASSERT_NE(planted, nullptr) << "the planted DLL is not beside the test program";
    FreeLibrary(planted);

    ASSERT_TRUE(restrict_dll_search_to_system32());
    planted = LoadLibraryW(PLANTED_DLL);
    EXPECT_EQ(planted, nullptr);
    if (planted != nullptr) {
        FreeLibrary(planted);
    }
    HMODULE system = LoadLibraryW(L"version.dll");
    EXPECT_NE(system, nullptr);
    if (system != nullptr) {
        FreeLibrary(system);
    }
}
