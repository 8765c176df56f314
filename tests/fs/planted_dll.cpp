// A DLL that stands beside the test program only, as a planted DLL would beside a downloaded
// program.
extern "C" __declspec(dllexport) int planted_dll_marker() {
    return 1;
}
