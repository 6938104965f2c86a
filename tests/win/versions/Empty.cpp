// A program that does nothing: only its version record, or the lack of one,
// matters to the tests that read it.
#include <windows.h>

int WINAPI WinMain(HINSTANCE, HINSTANCE, LPSTR, int) {
    return 0;
}
